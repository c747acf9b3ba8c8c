/*
 * Sends JSON requests to the APIs configured in the database and logs the exchanges. A TConexao
 * copies the login of a shared session into a database session of its own; RequestJson reads the
 * API row there, sends the request, judges the reply and hands the texts to gravaLog, which finds
 * the configured resource and writes the row through GravaLog. The translation between resource
 * names and service paths runs on the shared session instead. The free functions turn operation
 * letters into verbs and log words, and read or build small JSON texts.
 */
#include "integrations/Conexao.h"

#include "framework/U_XELPA_Banco.h"
#include "integrations/Consultas.h"
#include "platform/core/ConnInfo.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/net/Http.h"

#include <QAtomicInt>
#include <functional>
#include <libpq-fe.h>

namespace integrations {

namespace {

// Raised by RequestJson when a 2xx reply lacks the words "status" or "message".
const QString kForaDoPadrao = QStringLiteral("Atenção Json fora do padrão esperado pelo Tramonel ERP! Campos "
                                             "esperados: status e message, por favor verifique!");

// The login and address of a live session, as connection options (password included: it never
// leaves this process).
QString opcoesDaSessao(PGconn* handle) {
    QStringList partes;
    // PQconninfo allocates the list, so it has to be released with PQconninfoFree once the texts
    // are copied; it is null when memory runs out, which the loop condition covers.
    PQconninfoOption* lista = PQconninfo(handle);
    // Options without a value are left out, so the new session falls back on the libpq defaults
    // for them.
    for (const PQconninfoOption* o = lista; o && o->keyword; ++o)
        if (o->val && *o->val)
            partes << QString::fromUtf8(o->keyword) + QLatin1Char('=') +
                          core::ConnInfoValue(QString::fromUtf8(o->val));
    PQconninfoFree(lista);
    return partes.join(QLatin1Char(' '));
}

// The counter is shared by the whole process and atomic, so connections opened from several
// threads get different names. fetchAndAddRelaxed returns the value before the addition: the first
// name ends in 1, the second in 2.
QString nomeDaConexao() {
    static QAtomicInt seguinte;
    return QStringLiteral("Conexao_Integracao_%1").arg(seguinte.fetchAndAddRelaxed(1) + 1);
}

// The operation's first letter in upper case (0 for an empty text).
char16_t letra(const QString& operacao) {
    // The test for an empty text must come first, because at(0) needs a character to read. The 0
    // matches no letter, so callers end in their default branch.
    return operacao.isEmpty() ? u'\0' : operacao.at(0).toUpper().unicode();
}

} // namespace

// Takes the live session's options from its libpq handle, so a closed session cannot serve as the
// model and raises here. The caller owns the returned connection.
std::unique_ptr<db::Connection> AbreConexaoPropria(db::Connection* sessao, bool formatosNacionais) {
    if (!sessao)
        sessao = db::Connection::Default();
    if (!sessao || !sessao->Handle())
        throw core::Exception(QStringLiteral("Não foi possível conectar ao banco de dados."));
    auto conexao = std::make_unique<db::Connection>(nullptr, nomeDaConexao());
    // Membership of the application role stands in for a role password.
    conexao->AfterConnect = [formatosNacionais](db::Connection& c) {
        c.Exec(QStringLiteral("SET ROLE xelpa_user"));
        if (formatosNacionais)
            c.Exec(QStringLiteral("SELECT xelpa.set_nls_parameters()"));
    };
    // The AfterConnect hook has to be in place before Open, since it enables the role that later
    // statements run under.
    conexao->Open(opcoesDaSessao(sessao->Handle()));
    return conexao;
}

// Only the first letter counts, in either case: "i" and "INSERT" both give POST, while an empty
// text gives PATCH.
QByteArray VerboDaOperacao(const QString& operacao) {
    switch (letra(operacao)) {
    case 'I':
        return "POST";
    case 'U':
        return "PUT";
    case 'D':
        return "DELETE";
    case 'G':
        return "GET";
    default:
        return "PATCH";
    }
}

// The pair is encoded as UTF-8 before Base64: user "a" with password "b" gives "a:b" and so "Basic
// YTpi". The user name must hold no colon, because the first one ends it for the receiver.
QByteArray AutorizacaoBasica(const QString& usuario, const QString& senha) {
    return "Basic " + (usuario + QLatin1Char(':') + senha).toUtf8().toBase64();
}

// Blanks around the number are accepted, but fractions and values beyond 64 bits are not: " 42 "
// gives 42, "4.5" and "" give 0.
qint64 NumeroOuZero(const QString& texto) {
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// dump would keep the quotes and escapes of a string, hence the separate branch. The number 12
// gives "12" and a JSON null gives "null".
QString TextoJson(const Json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
}

// Example: searching "b" in {"a":{"b":""},"c":[{"B":7}]} passes the empty value under "a", enters
// the first element of "c" and returns "7".
QString getCamposJsonString(const QString& json, const QString& chave) {
    QByteArray ascii;
    ascii.reserve(json.size());
    for (const QChar c : json)
        ascii.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    // With exceptions switched off, a syntax error yields a discarded value, which the next test
    // turns into an empty result.
    const Json j = Json::parse(ascii.constData(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return {};
    // The walk ends at the first value found, or at a dead end (an empty array, an array whose
    // first element is not an object): nothing is searched after it.
    struct FimDaBusca {};
    // A std::function is used because the search calls itself for nested objects.
    std::function<QString(const Json&)> procura = [&](const Json& objeto) -> QString {
        for (auto it = objeto.begin(); it != objeto.end(); ++it) {
            QString achado;
            if (it->is_object()) {
                achado = procura(*it);
            } else if (it->is_array()) {
                // The throw leaves every level of the recursion at once; returning an empty text
                // would only make the level above go on with its next pair.
                if (it->empty() || !it->front().is_object())
                    throw FimDaBusca{};
                achado = procura(it->front());
            } else if (QString::fromStdString(it.key()).trimmed().compare(chave, Qt::CaseInsensitive) == 0) {
                // A null counts as empty, so the search continues past it instead of returning the
                // text "null".
                achado = it->is_null() ? QString() : TextoJson(*it);
            }
            if (!achado.isEmpty())
                return achado;
        }
        return {};
    };
    try {
        return procura(j);
    } catch (const FimDaBusca&) {
        return {};
    }
}

// The object carries "status" and "message" like a service reply, so callers can read both alike.
// The errorCode is "404" whatever the failure was; the real cause is in the message.
QString RetornaJsonErro(const QString& texto) {
    Json erro;
    erro["errorCode"] = "404";
    erro["status"] = "Erro";
    erro["message"] = texto.toStdString();
    return QString::fromStdString(erro.dump());
}

// The word is stored as the log's identificador, which is part of what ties a series of rows
// together. Changing a word would leave pending rows written under the old one unresolved by later
// calls.
QString CodigoOperacao(const QString& operacao) {
    switch (letra(operacao)) {
    case 'I':
        return QStringLiteral("INCLUSÃO");
    case 'U':
        return QStringLiteral("ALTERAÇÃO");
    case 'D':
        return QStringLiteral("EXCLUSÃO");
    case 'G':
        return QStringLiteral("CONSULTA");
    default:
        return QStringLiteral("PATCH");
    }
}

QString RetornaOperacao(const QString& operacao) {
    const char16_t c = letra(operacao);
    if (c == u'D')
        return QStringLiteral("delete");
    if (c == u'I')
        return QStringLiteral("insert");
    return QStringLiteral("update");
}

// A whole number is tried first so that long keys stay exact, which a double cannot promise above
// 2^53. "12" is written as 12, "12.5" as 12.5 and "abc" as 0.
Json RetornaHeadJson(const QString& documento, const QString& operacao, const QString& idIntegracao) {
    Json head;
    head["documento"] = documento.toStdString();
    head["operacao"] = operacao.toStdString();
    bool ok = false;
    const qint64 inteiro = idIntegracao.trimmed().toLongLong(&ok);
    if (ok) {
        head["id_integracao"] = inteiro;
    } else {
        const double real = idIntegracao.trimmed().toDouble(&ok);
        head["id_integracao"] = ok ? Json(real) : Json(0);
    }
    return head;
}

// m_conexao is opened from m_sessao, so m_sessao must stay declared before it in the class:
// members are initialised in declaration order.
TConexao::TConexao(db::Connection* sessao)
    : m_sessao(sessao ? sessao : db::Connection::Default())
    , m_conexao(AbreConexaoPropria(m_sessao)) {}

TConexao::~TConexao() {
    m_conexao->Close();
}

bool TConexao::RecursoHabilitado(const QString& nomeApi, const QString& nomeRecurso) {
    return xelpa::RecursoIntegracaoHabilitado(nomeApi, nomeRecurso);
}

// One column of the first resource whose other column equals `valor` (ignoring case), under an API
// whose name contains `nomeApi` and that has an address; `valor` itself when there is none. The
// columns are the code's own names.
QString TConexao::colunaDoRecurso(const QString& nomeApi, const char* procurada, const char* dada,
                                  const QString& valor) {
    // Only the column names are put into the SQL text, so they must remain literals of this code;
    // the values are bound. strpos looks for the API name literally, so "%" and "_" in it are no
    // wildcards.
    auto q = Consulta(
        *m_sessao,
        QStringLiteral("SELECT ir.%1 FROM xelpa_mat.integracao_recurso ir "
                       "JOIN xelpa_mat.integracao_api ia ON ia.id_integracao_api = ir.id_integracao_api "
                       "WHERE upper(ir.%2) = upper(:VALOR) AND strpos(upper(ia.nome), upper(:API)) > 0 "
                       "AND ia.url IS NOT NULL LIMIT 1")
            .arg(QLatin1String(procurada), QLatin1String(dada)),
        {{QStringLiteral("VALOR"), valor}, {QStringLiteral("API"), nomeApi}});
    q->Open();
    return q->IsEmpty() ? valor : q->Fields(0).AsString();
}

QString TConexao::RetornaNomeServico(const QString& nomeApi, const QString& nomeRecurso) {
    return colunaDoRecurso(nomeApi, "stored_procedure", "nome_recurso", nomeRecurso);
}

// The inverse of RetornaNomeServico, used by gravaLog to get from the path of a request back to
// its resource.
QString TConexao::retornaNomeRecurso(const QString& nomeApi, const QString& servico) {
    return colunaDoRecurso(nomeApi, "nome_recurso", "stored_procedure", servico);
}

namespace {

// `funcao` becomes part of the statement's text and must be one of the fixed routine names passed
// below. The key is a QVariant so that the same code serves a name and a numeric id.
DadosAPI leDadosAPI(db::Connection& conexao, const QString& funcao, const QVariant& chave) {
    auto q =
        Consulta(conexao,
                 QStringLiteral("SELECT id_integracao_api, nome, url, usuario, senha, token, validade_token "
                                "FROM xelpa_mat.%1(:CHAVE)")
                     .arg(funcao),
                 {{QStringLiteral("CHAVE"), chave}});
    q->Open();
    DadosAPI api;
    // With no row, `encontrada` stays false; callers have to test it before using the other
    // fields.
    if (q->IsEmpty())
        return api;
    api.encontrada = true;
    api.id = q->FieldByName(QStringLiteral("ID_INTEGRACAO_API")).AsVariant().toLongLong();
    api.nome = q->FieldByName(QStringLiteral("NOME")).AsString();
    api.url = q->FieldByName(QStringLiteral("URL")).AsString();
    api.usuario = q->FieldByName(QStringLiteral("USUARIO")).AsString();
    api.senha = q->FieldByName(QStringLiteral("SENHA")).AsString();
    api.token = q->FieldByName(QStringLiteral("TOKEN")).AsString();
    api.validadeToken = q->FieldByName(QStringLiteral("VALIDADE_TOKEN")).AsDateTime();
    return api;
}

} // namespace

DadosAPI DadosAPIPorNome(db::Connection& conexao, const QString& nomeApi) {
    return leDadosAPI(conexao, QStringLiteral("dados_integracao_api"), nomeApi);
}

DadosAPI DadosAPIPorId(db::Connection& conexao, qint64 idApi) {
    return leDadosAPI(conexao, QStringLiteral("dados_integracao_api_por_id"), idApi);
}

DadosAPI TConexao::TDadosAPI(const QString& nomeApi) {
    return DadosAPIPorNome(*m_conexao, nomeApi);
}

void TConexao::gravaLog(const QString& nomeApi, const QString& servico, const QString& metodoLog, int status,
                        const QString& chave, const QString& envio, const QString& retorno,
                        const QString& mensagem, const DadosAPI& api) {
    // The resource of the service path, under the API asked for.
    const QString nomeRecurso = retornaNomeRecurso(nomeApi, servico);
    auto q = Consulta(*m_conexao, QStringLiteral(R"(
SELECT ir.id_integracao_recurso
  FROM xelpa_mat.integracao_recurso ir
  JOIN xelpa_mat.integracao_api ia ON ia.id_integracao_api = ir.id_integracao_api
 WHERE upper(ir.nome_recurso) = upper(:RECURSO) AND strpos(upper(ir.stored_procedure), upper(:SERVICO)) > 0
   AND strpos(upper(ia.nome), upper(:API)) > 0
 ORDER BY ir.id_integracao_recurso
 LIMIT 1)"),
                      {{QStringLiteral("RECURSO"), nomeRecurso},
                       {QStringLiteral("SERVICO"), servico},
                       {QStringLiteral("API"), nomeApi}});
    q->Open();
    // A service path that matches no configured resource leaves no log row, and the request's
    // outcome is unaffected.
    if (q->IsEmpty())
        return;
    // The password and token are also passed as literal texts, so they are masked where no JSON
    // key gives them away, such as inside an error message.
    GravaLog(*m_conexao, RegistroMascarado(q->Fields(0).AsVariant().toLongLong(), CodigoOperacao(metodoLog),
                                           chave, status, envio, retorno, mensagem, {api.senha, api.token}));
}

QString TConexao::RequestJson(const QString& nomeApi, const QString& operacao, const QString& servico,
                              const QString& idIntegracao, const Json& json, int& statusCode,
                              const QString& metodoLog, const QString& jsonRetorno) {
    const QString envio = QString::fromStdString(json.dump());
    const QByteArray verbo = VerboDaOperacao(operacao);
    const DadosAPI api = TDadosAPI(nomeApi);
    // This exit returns the error object without logging or raising, and `statusCode` keeps the
    // caller's value.
    if (!api.encontrada || api.url.isEmpty())
        return RetornaJsonErro(QStringLiteral("URL API não informado."));
    auto loga = [&](int status, const QString& retorno, const QString& mensagem) {
        gravaLog(nomeApi, servico, metodoLog, status, idIntegracao, envio, retorno, mensagem, api);
    };

    // Set when a reply arrived but broke the convention, so that the handler below logs the reply
    // itself with the failure as its message.
    bool guardou = false;
    QString retornoGuardado;
    try {
        net::HttpRequest pedido;
        pedido.method = verbo;
        pedido.url = api.url + QLatin1Char('/') + servico;
        // An error status has to come back as a response, since the branch for statuses outside
        // 200 to 299 reads its body.
        pedido.statusIsError = false;
        pedido.connectTimeout = TempoConexao;
        pedido.timeout = TempoLimite;
        pedido.onWait = AoEsperar;
        pedido.headers = {
            {"Content-Type", "application/json"},
            {"Content-Encoding", "UTF-8"},
            {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
            {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
            {"Authorization", AutorizacaoBasica(api.usuario, api.senha)},
        };
        // A GET goes out without a body, although the log still records the JSON that was given.
        if (verbo != "GET")
            pedido.body = envio.toUtf8();
        const net::HttpResponse resposta = net::Send(pedido);
        statusCode = resposta.status;
        QString retorno = QString::fromUtf8(resposta.body);

        if (resposta.status < 200 || resposta.status > 299) {
            // An error status is the caller's answer, not a failure.
            QString resultado = retorno;
            // A blank body is replaced by an error object, so the caller gets a reason: status 500
            // gives "500 : Erro HTTP".
            if (retorno.trimmed().isEmpty())
                resultado = RetornaJsonErro(resposta.status == 403
                                                ? QStringLiteral("403 : Permissão negada")
                                                : QStringLiteral("%1 : Erro HTTP").arg(resposta.status));
            loga(resposta.status, resultado, {});
            return resultado;
        }

        // The rename comes before the convention check, so a reply that says "mensagem" passes it.
        // The 10 is the length of the key with its two quotes; only the first occurrence is
        // changed.
        const qsizetype mensagem = retorno.indexOf(QLatin1String("\"mensagem\""));
        if (mensagem >= 0)
            retorno.replace(mensagem, 10, QStringLiteral("\"message\""));
        // Both words are looked for in the raw text, at any depth and with exact case, before
        // anything is parsed.
        if (!retorno.contains(QLatin1String("status")) || !retorno.contains(QLatin1String("message"))) {
            guardou = true;
            retornoGuardado = retorno;
            throw core::Exception(kForaDoPadrao);
        }
        // Logged before the reply's own status is read. A throw further down reaches the handler,
        // which adds a row with status 404.
        loga(resposta.status, retorno, {});
        if (jsonRetorno != QLatin1String("N"))
            return retorno;
        const Json lido = Json::parse(retorno.toStdString(), nullptr, false);
        if (lido.is_discarded() || !lido.is_object())
            throw core::Exception(QStringLiteral("Resposta inválida do serviço: não é um objeto JSON."));
        // A reply whose "status" is only in a nested object cannot be judged here and goes back as
        // text.
        if (!lido.contains("status"))
            return retorno;
        if (TextoJson(lido["status"]) == QLatin1String("OK"))
            return QStringLiteral("OK");
        // A refusal of the service: its reason is the failure's text.
        throw core::Exception(lido.contains("message") ? TextoJson(lido["message"]) : QString());
    } catch (const std::exception& e) {
        const QString texto = QString::fromUtf8(e.what());
        // The cast gives null for failures that are not HTTP errors, including those thrown above,
        // and they are logged as 404.
        const auto* http = dynamic_cast<const net::HttpError*>(&e);
        const bool recusada = http && http->Kind() == net::HttpErrorKind::Refused;
        const QString resultado = guardou ? retornoGuardado : RetornaJsonErro(texto);
        loga(recusada ? kStatusConexaoRecusada : 404, resultado, guardou ? texto : QString());
        // Whatever was caught leaves as a core::Exception with the same text, so callers have one
        // type to handle.
        throw core::Exception(texto);
    }
}

} // namespace integrations
