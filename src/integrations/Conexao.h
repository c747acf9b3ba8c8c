#pragma once
// The integration connection: a database session of its own for one posting to an outside API
// configured in XELPA_MAT.INTEGRACAO_API / INTEGRACAO_RECURSO, JSON requests with Basic
// authentication over HTTP(S) (net::Send), the family's reply convention ("status" and
// "message") and the integration log of every exchange (IntegracaoLog.h).
//
// The API's password never leaves the request's Authorization header: no result, exception text
// or log row holds it, and the logged JSON texts have their secrets masked.

#include "integrations/IntegracaoLog.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

namespace db {
class Connection;
}

namespace integrations {

using Json = nlohmann::ordered_json;

// The API row a request is sent with (TDadosAPI): the name must match exactly, ignoring case.
struct DadosAPI {
    bool encontrada = false;
    qint64 id = 0;
    QString nome;
    QString url; // without one trailing "/"
    QString usuario;
    QString senha;
    QString token;
    QDateTime validadeToken;
};

// The API row with its credentials, by its name (exact, ignoring case) or by its key; read through
// the database's own routines (the role cannot read the secret columns).
DadosAPI DadosAPIPorNome(db::Connection& conexao, const QString& nomeApi);
DadosAPI DadosAPIPorId(db::Connection& conexao, qint64 idApi);

// The HTTP verb of an operation letter: I POST, U PUT, D DELETE, G GET, any other PATCH.
QByteArray VerboDaOperacao(const QString& operacao);

// The value of a Basic Authorization header.
QByteArray AutorizacaoBasica(const QString& usuario, const QString& senha);

// A database session of its own with the login of the session's shared connection (`sessao`, the
// default one when null), with the application role enabled by membership. Raises when it cannot
// connect or enable the role. `formatosNacionais` also sets the session's national formats
// (xelpa.set_nls_parameters).
std::unique_ptr<db::Connection> AbreConexaoPropria(db::Connection* sessao = nullptr,
                                                   bool formatosNacionais = false);

// A key given as text read as a whole number: 0 when it is not one.
qint64 NumeroOuZero(const QString& texto);

// A JSON value as text: a string's own text, anything else as compact JSON.
QString TextoJson(const Json& v);

// The first non-empty plain value of the key `chave` (trimmed names, ignoring case) in a JSON
// object, searched depth-first in the order of its pairs: objects recursively, arrays in their
// first element, which must be an object. The text is reduced to 7-bit ASCII first (any other
// character becomes "?"). An unparsable text, an empty array or a first element that is not an
// object on the way give "".
QString getCamposJsonString(const QString& json, const QString& chave);

// The error object: {"errorCode": "404", "status": "Erro", "message": texto}, as compact text.
QString RetornaJsonErro(const QString& texto);

// The operation word of the log from the first letter: I "INCLUSÃO", U "ALTERAÇÃO", D "EXCLUSÃO",
// G "CONSULTA", any other "PATCH".
QString CodigoOperacao(const QString& operacao);

// "delete" for D, "insert" for I, "update" for anything else.
QString RetornaOperacao(const QString& operacao);

// {"documento": ..., "operacao": ..., "id_integracao": <number>}: the head of the webhook documents.
// A key that is not a number is written as 0.
Json RetornaHeadJson(const QString& documento, const QString& operacao, const QString& idIntegracao);

class TConexao {
public:
    // Opens the connection of its own (AbreConexaoPropria).
    explicit TConexao(db::Connection* sessao = nullptr);
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // A resource named `nomeRecurso` (ignoring case) of an API whose name contains `nomeApi`
    // (ignoring case) and that has an address.
    bool RecursoHabilitado(const QString& nomeApi, const QString& nomeRecurso);
    // The service path of that resource; `nomeRecurso` itself when there is none.
    QString RetornaNomeServico(const QString& nomeApi, const QString& nomeRecurso);

    // Sends `json` to the API named `nomeApi` at `servico` with the verb of `operacao`, and logs the
    // exchange under the word of `metodoLog` and the key `idIntegracao`. `statusCode` receives the
    // HTTP status when a reply arrived. With `jsonRetorno` "N" the result is "OK" on success,
    // otherwise the reply text. A reply with an HTTP error status is returned, not raised; any other
    // failure is logged and raised (core::Exception) with its own text.
    QString RequestJson(const QString& nomeApi, const QString& operacao, const QString& servico,
                        const QString& idIntegracao, const Json& json, int& statusCode,
                        const QString& metodoLog, const QString& jsonRetorno);

    // The API row (TDadosAPI), read on the own connection.
    DadosAPI TDadosAPI(const QString& nomeApi);

    // The session's shared connection and the connection of its own.
    db::Connection& Sessao() const { return *m_sessao; }
    db::Connection& Conexao() const { return *m_conexao; }

    // Limits of each request; `AoEsperar` runs now and then while a reply is awaited (a screen
    // repaints from it).
    std::chrono::milliseconds TempoConexao{10000};
    std::chrono::milliseconds TempoLimite{30000};
    std::function<void()> AoEsperar;

private:
    QString colunaDoRecurso(const QString& nomeApi, const char* procurada, const char* dada,
                            const QString& valor);
    QString retornaNomeRecurso(const QString& nomeApi, const QString& servico);
    void gravaLog(const QString& nomeApi, const QString& servico, const QString& metodoLog, int status,
                  const QString& chave, const QString& envio, const QString& retorno, const QString& mensagem,
                  const DadosAPI& api);

    db::Connection* m_sessao;
    std::unique_ptr<db::Connection> m_conexao;
};

} // namespace integrations
