/*
 * Sends JSON requests to an integration API, loading its address and credentials by id, and
 * answers "OK" or an error JSON instead of throwing. Once the id is known to be a number, success
 * and failure both end in a log attempt. The resource lookups and the log share one connection,
 * opened on first use and closed with the object.
 */
#include "integrations/CheckoutConexao.h"

#include "integrations/Consultas.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/net/Http.h"

namespace integrations {

namespace {

// Shared tail of the lookups, which put their own select list in front. Names match without regard
// to case, and the lowest id wins when several rows fit. An API without a URL yields no row, so
// its resources count as not found.
const char* const kRecursoDaApi = R"(
  FROM xelpa_mat.integracao_recurso ir
  JOIN xelpa_mat.integracao_api ia ON ia.id_integracao_api = ir.id_integracao_api
 WHERE upper(ir.nome_recurso) = upper(:RECURSO) AND ia.id_integracao_api = :API AND ia.url IS NOT NULL
 ORDER BY ir.id_integracao_recurso
 LIMIT 1)";

// Surrounding spaces are accepted, so " 12 " gives 12, while "" or "12a" throws. Callers must be
// ready for the exception.
qint64 idDaApi(const QString& idApi) {
    bool ok = false;
    const qint64 id = idApi.trimmed().toLongLong(&ok);
    if (!ok)
        throw core::EConvertError(core::TextoNaoInteiro(idApi));
    return id;
}

} // namespace

// Builds the answer from the inside out: the payment goes into the order and the order into the
// root, so each object must be complete before it is attached. One timestamp serves all three
// creation dates.
QString RespostaExpirada(const QDateTime& agora) {
    const std::string data = agora.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ")).toStdString();
    Json pagamento;
    pagamento["$id"] = "3";
    pagamento["price"] = "0";
    pagamento["numberOfPayments"] = "1";
    pagamento["createdDate"] = data;
    pagamento["status"] = "EXPIRED";
    Json pedido;
    pedido["$id"] = "2";
    pedido["orderNumber"] = "";
    pedido["createdDate"] = data;
    pedido["payment"] = pagamento;
    Json r;
    r["$id"] = "1";
    r["productId"] = "";
    r["createdDate"] = data;
    r["orders"] = Json::array({pedido});
    return QString::fromStdString(r.dump());
}

TTramonelCheckoutConn::TTramonelCheckoutConn(db::Connection* sessao)
    : m_sessao(sessao) {}

TTramonelCheckoutConn::~TTramonelCheckoutConn() {
    if (m_conexao)
        m_conexao->Close();
}

// The connection stays owned by this object, so the reference must not outlive it.
db::Connection& TTramonelCheckoutConn::FDConnection() {
    if (!m_conexao)
        m_conexao = AbreConexaoPropria(m_sessao, true);
    return *m_conexao;
}

bool TTramonelCheckoutConn::RecursoHabilitado(const QString& idApi, const QString& nomeRecurso) {
    bool ok = false;
    const qint64 id = idApi.trimmed().toLongLong(&ok);
    // A malformed id means "not enabled" here, unlike in RetornaNomeServico, where it throws.
    if (!ok)
        return false;
    auto q = Consulta(FDConnection(), QStringLiteral("SELECT 1") + QLatin1String(kRecursoDaApi),
                      {{QStringLiteral("RECURSO"), nomeRecurso}, {QStringLiteral("API"), id}});
    q->Open();
    return !q->IsEmpty();
}

QString TTramonelCheckoutConn::RetornaNomeServico(const QString& idApi, const QString& nomeRecurso) {
    auto q =
        Consulta(FDConnection(), QStringLiteral("SELECT ir.stored_procedure") + QLatin1String(kRecursoDaApi),
                 {{QStringLiteral("RECURSO"), nomeRecurso}, {QStringLiteral("API"), idDaApi(idApi)}});
    q->Open();
    // The resource name stands in only when no row is found; a row with an empty procedure does
    // not trigger the fallback.
    return q->IsEmpty() ? nomeRecurso : q->Fields(0).AsString();
}

void TTramonelCheckoutConn::gravaLog(qint64 idApi, const QString& recurso, int status, const QString& chave,
                                     const QString& envio, const QString& retorno, const QString& metodoLog,
                                     const DadosAPI& api) {
    // A failure of the log changes nothing of the call's outcome.
    try {
        if (recurso.isEmpty())
            return;
        // This lookup does not ask for a URL, unlike the shared one, so a call that failed because
        // the API has no URL can still be logged. A resource that is not registered leaves no log,
        // as the record needs its id.
        auto q = Consulta(
            FDConnection(),
            QStringLiteral("SELECT ir.id_integracao_recurso FROM xelpa_mat.integracao_recurso ir "
                           "WHERE upper(ir.nome_recurso) = upper(:RECURSO) AND ir.id_integracao_api = :API "
                           "ORDER BY ir.id_integracao_recurso LIMIT 1"),
            {{QStringLiteral("RECURSO"), recurso}, {QStringLiteral("API"), idApi}});
        q->Open();
        if (q->IsEmpty())
            return;
        RegistroIntegracao r =
            RegistroMascarado(q->Fields(0).AsVariant().toLongLong(), CodigoOperacao(metodoLog), chave, status,
                              envio, retorno, {}, {api.senha, api.token});
        r.resolveSerie = false;
        GravaLog(FDConnection(), r);
    } catch (const std::exception&) {
    }
}

QString TTramonelCheckoutConn::RequestJson(const QString& idApi, const QString& operacao,
                                           const QString& servico, const QString& recurso,
                                           const QString& idIntegracao, const Json& json,
                                           const QString& parametro, int& statusCode, QString& jsonRetorno,
                                           const QString& metodoLog, TAutenticacao autenticacao,
                                           bool verificaVigencia, bool dataVigente) {
    // Cleared first because the error text below is built from it, and a body left from an earlier
    // call would be reported as this one's. statusCode is not reset: if no answer arrives, the
    // caller's initial value is what gets logged.
    jsonRetorno.clear();
    QString envio;
    qint64 id = 0;
    DadosAPI api;
    try {
        envio = QString::fromStdString(json.dump());
        id = idDaApi(idApi);
    } catch (const std::exception& e) {
        // Returns without logging, since there may be no numeric id to log under.
        return RetornaJsonErro(QString::fromUtf8(e.what()));
    }
    QString falha;
    try {
        api = TDadosAPI(id);
        if (!api.encontrada || api.url.isEmpty()) {
            statusCode = 500;
            jsonRetorno = RetornaJsonErro(QStringLiteral("URL API não informado."));
            throw core::Exception(QStringLiteral("URL API não informado."));
        }
        net::HttpRequest pedido;
        pedido.method = VerboDaOperacao(operacao);
        QString caminho = servico;
        // With servico "pedidos" and parametro "15" the path becomes "pedidos/15"; an empty
        // parametro adds no trailing slash.
        if (!parametro.isEmpty())
            caminho += QLatin1Char('/') + parametro;
        pedido.url = api.url + QLatin1Char('/') + caminho;
        // Error statuses must come back as ordinary responses, because the code below reads their
        // body and treats one 404 as a valid outcome.
        pedido.statusIsError = false;
        pedido.followRedirects = true;
        pedido.timeout = TempoLimite;
        pedido.onWait = AoEsperar;
        pedido.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
        pedido.headers.append({"Authorization", autenticacao == TAutenticacao::BASIC
                                                    ? AutorizacaoBasica(api.usuario, api.senha)
                                                    : "Bearer " + api.token.toUtf8()});
        // A GET carries no body, yet the JSON still goes to the log as what was sent.
        if (pedido.method != "GET")
            pedido.body = envio.toUtf8();
        try {
            const net::HttpResponse resposta = net::Send(pedido);
            jsonRetorno = QString::fromUtf8(resposta.body);
            statusCode = resposta.status;
            if (resposta.status > 299) {
                // An empty 404 counts as an expired order when the caller asked for the validity
                // check and the date is no longer valid: the call then returns "OK" with the built
                // answer, and statusCode stays 404. With a body, or with dataVigente true, the
                // same 404 is a failure.
                if (verificaVigencia && jsonRetorno.isEmpty() && resposta.status == 404 && !dataVigente)
                    jsonRetorno = RespostaExpirada();
                else
                    throw core::Exception(jsonRetorno);
            }
        } catch (const std::exception&) {
            // The message is rebuilt from the response body, not from the caught exception. A
            // status 500 with body "x" gives "Erro ao executar x"; a send that throws before any
            // answer gives the prefix alone.
            throw core::Exception(QStringLiteral("Erro ao executar ") + jsonRetorno);
        }
        gravaLog(id, recurso, statusCode, idIntegracao, envio, jsonRetorno, metodoLog, api);
        return QStringLiteral("OK");
    } catch (const std::exception& e) {
        falha = QString::fromUtf8(e.what());
    }
    // The wrapped error is both logged and returned, while jsonRetorno keeps the raw body for the
    // caller.
    const QString resultado = RetornaJsonErro(falha);
    gravaLog(id, recurso, statusCode, idIntegracao, envio, resultado, metodoLog, api);
    return resultado;
}

} // namespace integrations
