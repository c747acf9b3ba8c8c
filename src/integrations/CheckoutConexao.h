#pragma once
// The checkout connection: the sibling of the integration connection for the card-payment API. The
// API is chosen by its key, a request authenticates with Basic or with the API's bearer token,
// takes an optional path parameter, never raises (every failure becomes the error object) and is
// logged under a resource named by the caller, without resolving earlier rows.

#include "integrations/Conexao.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace integrations {

enum class TAutenticacao { BASIC, OAUTH2 };

// The reply that stands in for a lapsed authorisation's empty 404: a link without payment whose
// order expired, every "createdDate" `agora` in ISO 8601 with a "Z".
QString RespostaExpirada(const QDateTime& agora = QDateTime::currentDateTime());

class TTramonelCheckoutConn {
public:
    explicit TTramonelCheckoutConn(db::Connection* sessao = nullptr);
    ~TTramonelCheckoutConn();
    TTramonelCheckoutConn(const TTramonelCheckoutConn&) = delete;
    TTramonelCheckoutConn& operator=(const TTramonelCheckoutConn&) = delete;

    // The connection of its own, opened on first use with the session's national formats; raises
    // "Não foi possível conectar ao banco de dados." without a session.
    db::Connection& FDConnection();

    // A resource named `nomeRecurso` (ignoring case) of the API `idApi` that has an address.
    bool RecursoHabilitado(const QString& idApi, const QString& nomeRecurso);
    // Its service path, or `nomeRecurso` when there is none; raises when `idApi` is no integer.
    QString RetornaNomeServico(const QString& idApi, const QString& nomeRecurso);
    DadosAPI TDadosAPI(qint64 idApi) { return DadosAPIPorId(FDConnection(), idApi); }

    // Sends `json` to the API `idApi` at `servico` (and "/" `parametro` when given) with the verb of
    // `operacao`. "OK" on success, otherwise the error object carrying the failure's text;
    // `jsonRetorno` gets the reply body (or the "expired" reply), `statusCode` the HTTP status. A
    // 404 with an empty body while `verificaVigencia` and not `dataVigente` is a success with the
    // expired reply. Logged under `recurso` (empty: not logged). Never raises.
    QString RequestJson(const QString& idApi, const QString& operacao, const QString& servico,
                        const QString& recurso, const QString& idIntegracao, const Json& json,
                        const QString& parametro, int& statusCode, QString& jsonRetorno,
                        const QString& metodoLog, TAutenticacao autenticacao, bool verificaVigencia,
                        bool dataVigente);

    std::chrono::milliseconds TempoLimite{30000};
    std::function<void()> AoEsperar;

private:
    void gravaLog(qint64 idApi, const QString& recurso, int status, const QString& chave,
                  const QString& envio, const QString& retorno, const QString& metodoLog,
                  const DadosAPI& api);

    db::Connection* m_sessao;
    std::unique_ptr<db::Connection> m_conexao;
};

} // namespace integrations
