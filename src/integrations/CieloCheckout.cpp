/*
 * Runs card-payment link operations for an order against the checkout API: create, update, query
 * and delete a link, query its payment, capture and void. Each public method only describes its
 * operation in an Operacao row; executa does the work, reading the order with one large query,
 * checking it, renewing the bearer token if it has expired, sending the request and handing the
 * reply to the matching grava function. Those functions update the order and add a row to the card
 * history, and later calls read that history back to learn the amount sent and the authorisation's
 * validity. Problems are raised as exceptions inside and leave executa as the returned text, with
 * "OK" meaning success.
 */
#include "integrations/CieloCheckout.h"

#include "integrations/Consultas.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace integrations {

namespace {

const QString kRetornoVazio = QStringLiteral("Retorno da API vazio. Por favor verifique.");
// Used wherever no expiry comes from the API: for a link without an expiration date, and for a
// payment, counted from its finish date or from now.
constexpr qint64 kValidadePadrao = 360 * 3600; // 15 days, in seconds

// Parametro picks the path suffix and also decides which checks executa makes before sending;
// Registro picks the function that stores the reply.
enum class Parametro { Nenhum, IdLink, PagamentosDoLink, OrderNumber, Captura, Cancelamento };
enum class Registro { Link, Exclusao, Captura, Cancelamento, PagamentoPedido, PagamentoLink };

// The order as the operations read it (TPedido).
struct Pedido {
    // Money is held in whole cents and peso in thousandths of the query's weight total, so 123.45
    // is 12345 and 2.5 is 2500. This keeps comparisons between amounts exact.
    qint64 sequencial = 0;
    QString numero, idLink, orderNumber, cartaoSituacao;
    int tipoIntegracao = 0;
    QString idApi;
    qint64 valorTotal = 0, valorEnviado = 0, valorTotalNota = 0, peso = 0;
    QString descricao;
};

// Being noreturn, it lets helpers such as campo end a branch without a value to return. The text
// reaches the user through the catch in executa, except during token renewal, where atualizaToken
// replaces it.
[[noreturn]] void recusa(const QString& texto) {
    throw core::Exception(texto);
}

// The reply as a JSON object; an empty reply or one that is not an object is refused.
Json respostaJson(const QString& retorno) {
    if (retorno.trimmed().isEmpty())
        recusa(kRetornoVazio);
    // The last argument turns off parse exceptions: malformed text gives a discarded value, so it
    // gets the same message as valid JSON that is not an object.
    Json j = Json::parse(retorno.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        recusa(QStringLiteral("Resposta da API não é um objeto JSON."));
    return j;
}

// Returns a reference into `objeto`, so the caller must keep the parsed reply alive while using
// it. The contains test has to come first because operator[] on a const object requires the key to
// exist. A key holding null passes.
const Json& campo(const Json& objeto, const char* chave) {
    if (!objeto.is_object() || !objeto.contains(chave))
        recusa(QStringLiteral("Campo %1 não encontrado na resposta da API.").arg(QLatin1String(chave)));
    return objeto[chave];
}

// Absent key, null value and non-object all give an empty text, which nuloSeVazio later turns into
// a database Null.
QString textoOpcional(const Json& objeto, const char* chave) {
    return objeto.is_object() && objeto.contains(chave) && !objeto[chave].is_null() ? TextoJson(objeto[chave])
                                                                                    : QString();
}

// A whole number, written as a number or as a text of digits.
qint64 inteiro(const Json& v, const char* chave) {
    // A JSON number with a fraction part, such as 10.0, is neither an integer nor a string here,
    // so `ok` stays false and it is refused; the text "100" gives 100.
    if (v.is_number_integer())
        return v.get<qint64>();
    bool ok = false;
    const qint64 n =
        v.is_string() ? QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok) : 0;
    if (!ok)
        recusa(QStringLiteral("%1 (%2)").arg(core::TextoNaoInteiro(TextoJson(v)), QLatin1String(chave)));
    return n;
}

// An ISO 8601 moment of the API, read as UTC, as the database's timestamp text.
QString momentoIso(const QString& texto) {
    QDateTime d = QDateTime::fromString(texto.trimmed(), Qt::ISODateWithMs);
    if (!d.isValid())
        recusa(core::TextoNaoDataHora(texto));
    // A text with "Z" or an offset is converted: "2024-05-01T10:00:00-03:00" becomes "2024-05-01
    // 13:00:00". One without either parses as local time and keeps its clock reading unchanged.
    // Milliseconds are dropped by the output format.
    if (d.timeSpec() != Qt::LocalTime)
        d = d.toUTC();
    return d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Counts from this machine's local clock and writes the same text layout as momentoIso, so both
// can be bound to the timestamp casts in the SQL.
QString agoraMais(qint64 segundos) {
    return QDateTime::currentDateTime().addSecs(segundos).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString texto(qint64 n) {
    return QString::number(n);
}

// A row of the card-transaction history: DATA now; DATA_EVENTO now unless given; VALOR in cents
// (Null when `centavos` is empty).
struct Historico {
    // Callers fill this struct by position, so swapping two text fields would still compile and
    // put values in the wrong columns. Operation letters written here are A for a link, V for a
    // capture, F or P for a paid order found by order number or by link, and C for a cancellation,
    // denial or expiry.
    QString operacao;
    QString evento;
    QString vigencia;
    QString centavos;
    int status = 0;
    QString link, bandeira, autorizacao;
};

// An invalid QVariant is bound as Null. An empty text would instead make the timestamp and numeric
// casts of the history insert fail.
QVariant nuloSeVazio(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Opens no transaction itself; each caller wraps it in a UnitOfWork together with the order's
// update. Casting the cents to numeric before dividing keeps the decimals, so "1999" is stored as
// 19.99.
void insereHistorico(db::Connection& c, qint64 pedido, const Historico& h) {
    Consulta(c, QStringLiteral(R"(
INSERT INTO xelpa_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, data,
       data_evento, vigencia_autorizacao, valor, status, link_preautorizacao, bandeira, codigo_autorizacao)
VALUES (nextval('xelpa_ven.sq_historico_transacao_cartao'), :PEDIDO, :OPERACAO, localtimestamp(0),
        coalesce(CAST(:EVENTO AS timestamp(0)), localtimestamp(0)), CAST(:VIGENCIA AS timestamp(0)),
        CAST(:CENTAVOS AS numeric) / 100, :STATUS, :LINK, :BANDEIRA, :AUTORIZACAO))"),
             {{QStringLiteral("PEDIDO"), pedido},
              {QStringLiteral("OPERACAO"), h.operacao},
              {QStringLiteral("EVENTO"), nuloSeVazio(h.evento)},
              {QStringLiteral("VIGENCIA"), nuloSeVazio(h.vigencia)},
              {QStringLiteral("CENTAVOS"), nuloSeVazio(h.centavos)},
              {QStringLiteral("STATUS"), h.status},
              {QStringLiteral("LINK"), nuloSeVazio(h.link)},
              {QStringLiteral("BANDEIRA"), nuloSeVazio(h.bandeira)},
              {QStringLiteral("AUTORIZACAO"), nuloSeVazio(h.autorizacao)}})
        ->ExecSQL();
}

void executaSql(db::Connection& c, const QString& sql, const QVariantMap& valores) {
    Consulta(c, sql, valores)->ExecSQL();
}

Pedido lePedido(db::Connection& c, qint64 sequencial) {
    // The query has one row per order at most, because its item and title figures are aggregated
    // in subqueries; an empty result therefore means the order does not exist.
    auto q = Consulta(c, TCieloCheckout::SqlPedido(), {{QStringLiteral("SEQUENCIAL_PEDIDO"), sequencial}});
    q->Open();
    if (q->IsEmpty())
        recusa(QStringLiteral("Pedido não foi encontrado, Verifique."));
    auto s = [&](const char* n) {
        return q->FieldByName(QString::fromLatin1(n)).AsString();
    };
    auto i = [&](const char* n) {
        return q->FieldByName(QString::fromLatin1(n)).AsVariant().toLongLong();
    };
    Pedido p;
    p.sequencial = sequencial;
    p.numero = s("NUMERO_PEDIDO");
    p.idLink = s("ID_LINK");
    p.orderNumber = s("ORDER_NUMBER_LINK");
    p.cartaoSituacao = s("CARTAO_SITUACAO");
    p.tipoIntegracao = int(i("TIPO_INTEGRACAO_API"));
    p.idApi = s("ID_INTEGRACAO_API");
    p.valorTotal = i("VALOR_TOTAL");
    p.valorEnviado = i("VALOR_ENVIADO");
    p.valorTotalNota = i("VALOR_TOTAL_NOTA");
    p.peso = i("PESO");
    p.descricao = s("DESCRICAO_PRODUTOS");
    return p;
}

// Needs at least one 'A' history row, which gravaLink writes, and takes the latest validity among
// them. If none of those rows has a validity the delivery date stands in; if that is Null too, the
// comparison is Null and the answer is false. An authorisation ending in the current second still
// counts.
bool autorizacaoVigente(db::Connection& c, qint64 pedido) {
    auto q = Consulta(c, QStringLiteral(R"(
SELECT 1 FROM xelpa_ven.pedido p
 WHERE p.sequencial_pedido = :PEDIDO
   AND EXISTS (SELECT 1 FROM xelpa_ven.historico_transacao_cartao h
                WHERE h.sequencial_pedido = p.sequencial_pedido AND h.operacao = 'A')
   AND coalesce((SELECT max(h.vigencia_autorizacao) FROM xelpa_ven.historico_transacao_cartao h
                  WHERE h.sequencial_pedido = p.sequencial_pedido AND h.operacao = 'A'),
                p.data_entrega) >= localtimestamp(0))"),
                      {{QStringLiteral("PEDIDO"), pedido}});
    q->Open();
    return !q->IsEmpty();
}

// A new bearer token from the API's "Token" resource (Basic authentication, not logged).
void geraToken(TTramonelCheckoutConn& conn, const QString& idApi) {
    const QString falha = QStringLiteral("Falha ao gerar o Token de Autenticação.");
    const QString recurso = QStringLiteral("Token");
    if (!conn.RecursoHabilitado(idApi, recurso))
        recusa(falha);
    int status = 0;
    QString retorno;
    // Basic authentication is used because there may be no usable token yet. The empty resource
    // name keeps this exchange out of the log, and the last two arguments switch off the
    // expired-authorisation handling, so a 404 stays a failure.
    const QString r = conn.RequestJson(idApi, QStringLiteral("I"), conn.RetornaNomeServico(idApi, recurso),
                                       QString(), QString(), Json::object(), QString(), status, retorno,
                                       QStringLiteral("I"), TAutenticacao::BASIC, false, true);
    if (r != QLatin1String("OK") || status < 200 || status > 299)
        recusa(falha);
    const Json j = respostaJson(retorno);
    const QString token = TextoJson(campo(j, "access_token"));
    const qint64 segundos = inteiro(campo(j, "expires_in"), "expires_in");
    // Token and validity are written by one statement after the reply has been fully read, so a
    // reply lacking either field leaves the stored pair untouched. An expires_in of 1200 sets the
    // validity 20 minutes from now.
    db::UnitOfWork unit(conn.FDConnection());
    executaSql(
        conn.FDConnection(),
        QStringLiteral("UPDATE xelpa_mat.integracao_api SET token = :TOKEN, "
                       "validade_token = CAST(:VALIDADE AS timestamp(0)) WHERE id_integracao_api = :API"),
        {{QStringLiteral("TOKEN"), token},
         {QStringLiteral("VALIDADE"), agoraMais(segundos)},
         {QStringLiteral("API"), NumeroOuZero(idApi)}});
    unit.Commit();
}

// Renews the token once it has expired (an empty validity counts as expired).
void atualizaToken(TTramonelCheckoutConn& conn, const QString& idApi) {
    try {
        const DadosAPI api = conn.TDadosAPI(NumeroOuZero(idApi));
        // The comparison is strict, so a token is renewed from the very moment of its validity. It
        // uses the same local clock as agoraMais, which wrote that validity.
        if (api.validadeToken.isValid() && QDateTime::currentDateTime() < api.validadeToken)
            return;
        geraToken(conn, idApi);
    } catch (const std::exception&) {
        // Replaces any cause, whether reading the API's data, the request or the update, with one
        // general message; the new exception goes on to executa.
        recusa(QStringLiteral("Falha ao gerar novo token."));
    }
}

// Amount and weight go out as text in the units of Pedido, so 123.45 is sent as "12345". Only
// creation asks for showDescription, and that flag is the text "true", not a JSON boolean.
Json corpoDoLink(const Pedido& p, bool mostraDescricao) {
    Json j;
    j["Type"] = "Asset";
    j["name"] = ("Pedido (" + p.numero + ")").toStdString();
    j["description"] = p.descricao.toStdString();
    if (mostraDescricao)
        j["showDescription"] = "true";
    j["price"] = texto(p.valorTotal).toStdString();
    j["weight"] = texto(p.peso).toStdString();
    // The double braces make an object, {"type": "Free"}; with single braces the library would
    // build the array ["type", "Free"].
    j["shipping"] = {{"type", "Free"}};
    j["SoftDescriptor"] = ("Pedido" + p.numero).toStdString();
    return j;
}

// Stores the reply of creating, updating or querying a link. All fields are read before the unit
// of work begins, so a reply missing id, shortUrl or price raises without touching the database.
void gravaLink(db::Connection& c, const Pedido& p, const QString& retorno) {
    const Json j = respostaJson(retorno);
    const QString id = TextoJson(campo(j, "id"));
    const QString url = TextoJson(campo(j, "shortUrl"));
    const qint64 preco = inteiro(campo(j, "price"), "price");
    const QString expira = textoOpcional(j, "expirationDate");
    const QString vigencia = expira.isEmpty() ? agoraMais(kValidadePadrao) : momentoIso(expira);
    db::UnitOfWork unit(c);
    executaSql(
        c,
        QStringLiteral("UPDATE xelpa_ven.pedido SET id_link = :ID, url_link = :URL, situacao = 'E', "
                       "cartao_situacao = 'P' WHERE sequencial_pedido = :PEDIDO"),
        {{QStringLiteral("ID"), id}, {QStringLiteral("URL"), url}, {QStringLiteral("PEDIDO"), p.sequencial}});
    // The price comes from the reply, not from the order. As the newest history row it becomes
    // valorEnviado on the next lePedido, and its validity is what autorizacaoVigente later
    // examines.
    insereHistorico(c, p.sequencial, {QStringLiteral("A"), {}, vigencia, texto(preco), 1, url, {}, {}});
    executaSql(c, QStringLiteral("SELECT xelpa_ven_pkg_pedido.inserir_notificacao_link_pgto(:PEDIDO)"),
               {{QStringLiteral("PEDIDO"), p.sequencial}});
    unit.Commit();
}

// The reply is not needed here. Clearing id_link makes executa refuse later operations that
// address the link until a new one is stored.
void gravaExclusao(db::Connection& c, const Pedido& p) {
    db::UnitOfWork unit(c);
    executaSql(
        c,
        QStringLiteral("UPDATE xelpa_ven.pedido SET id_link = NULL, url_link = NULL, cartao_situacao = 'C' "
                       "WHERE sequencial_pedido = :PEDIDO"),
        {{QStringLiteral("PEDIDO"), p.sequencial}});
    // The empty cents field stores a Null value, and the order query reads a newest row without
    // value as 0 sent. While that row is the newest, a capture for an order with a positive note
    // total is refused.
    insereHistorico(c, p.sequencial, {QStringLiteral("C"), {}, {}, {}, 5, {}, {}, {}});
    unit.Commit();
}

void gravaTransacao(db::Connection& c, const Pedido& p, const QString& retorno, bool captura) {
    const Json j = respostaJson(retorno);
    const int status = int(inteiro(campo(j, "status"), "status"));
    // The refusals apply to a capture only. Of the statuses 1 to 8, just 2 and 7 get past this
    // block; the others raise before anything is written, and their reason becomes the operation's
    // result.
    if (captura) {
        QString motivo;
        switch (status) {
        case 1:
        case 6:
            motivo = QStringLiteral("Transação em processamento");
            break;
        case 3:
            motivo = QStringLiteral("Transação não autorizada");
            break;
        case 4:
            motivo = QStringLiteral("Transação expirada");
            break;
        case 5:
            motivo = QStringLiteral("Transação cancelada pelo logista");
            break;
        case 8:
            motivo = QStringLiteral("Transação cancelada pelo cliente");
            break;
        default:
            break;
        }
        if (!motivo.isEmpty())
            recusa(QStringLiteral("Erro ao capturar a transação: ") + motivo);
    }
    // A status outside 1 to 8 leaves order and history as they were, and executa still answers
    // "OK".
    if (status < 1 || status > 8)
        return;
    // This is the order's letter. A capture sets the order to 'A' but writes 'V' in the history,
    // so it does not count as an authorisation row in autorizacaoVigente.
    const QString letra = captura ? QStringLiteral("A") : QStringLiteral("C");
    db::UnitOfWork unit(c);
    executaSql(
        c,
        QStringLiteral(
            "UPDATE xelpa_ven.pedido SET cartao_situacao = :SITUACAO WHERE sequencial_pedido = :PEDIDO"),
        {{QStringLiteral("SITUACAO"), letra}, {QStringLiteral("PEDIDO"), p.sequencial}});
    insereHistorico(c, p.sequencial,
                    {captura ? QStringLiteral("V") : QStringLiteral("C"),
                     {},
                     {},
                     texto(p.valorTotalNota),
                     status,
                     {},
                     {},
                     {}});
    unit.Commit();
}

// The card situation and history operation a payment's code records; empty for a code that
// records nothing.
struct LetrasPagamento {
    // An empty `cartao` is the sign that nothing is to be recorded. Only gravaPagamentoLink uses
    // `situacaoPedido`; the query by order number leaves the order's own situation alone.
    QString situacaoPedido, cartao, operacao;
};

// Takes the codes of RetornaCodigoStatus. "PAID" gives 2, hence A, A and the caller's letter;
// "DENIED" gives 3, hence C, R, C. Pending (1), not finished (6) and unknown (0) give empty
// letters.
LetrasPagamento letrasDoPagamento(int codigo, const QString& operacaoPaga) {
    switch (codigo) {
    case 3:
        return {QStringLiteral("C"), QStringLiteral("R"), QStringLiteral("C")};
    case 4:
    case 5:
    case 8:
        return {QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("C")};
    case 2:
    case 7:
        return {QStringLiteral("A"), QStringLiteral("A"), operacaoPaga};
    default:
        return {};
    }
}

void gravaPagamentoPedido(db::Connection& c, const Pedido& p, const QString& retorno) {
    const Json j = respostaJson(retorno);
    qint64 preco = 0;
    // Only the first cart item's unitPrice is taken. Each level is tested because the cart is
    // optional here: without it the recorded amount is 0 rather than an error.
    if (j.contains("cart") && j["cart"].is_object() && j["cart"].contains("items") &&
        j["cart"]["items"].is_array() && !j["cart"]["items"].empty())
        if (const Json& item = j["cart"]["items"][0]; item.is_object() && item.contains("unitPrice"))
            preco = inteiro(item["unitPrice"], "unitPrice");
    const Json& pagamento = campo(j, "payment");
    const QString criado = momentoIso(TextoJson(campo(pagamento, "createdDate")));
    const QString finalizado = textoOpcional(pagamento, "finishedDate");
    const int codigo = TCieloCheckout::RetornaCodigoStatus(TextoJson(campo(pagamento, "status")));
    const LetrasPagamento letras = letrasDoPagamento(codigo, QStringLiteral("F"));
    // The creation date and status have already been required by now, so a pending payment lacking
    // either still raises instead of returning quietly.
    if (letras.cartao.isEmpty())
        return;
    // The finish date is normalised by momentoIso, parsed back and extended by 360 hours:
    // "2024-01-01T12:00:00Z" gives "2024-01-16 12:00:00". With no finish date the validity is
    // stored as Null.
    const QString vigencia =
        finalizado.isEmpty()
            ? QString()
            : QDateTime::fromString(momentoIso(finalizado), QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                  .addSecs(kValidadePadrao)
                  .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    db::UnitOfWork unit(c);
    // IS DISTINCT FROM skips an order that already has the letter yet still updates one whose
    // situation is Null, which a plain <> would miss. The history row below is inserted either
    // way.
    executaSql(
        c,
        QStringLiteral(
            "UPDATE xelpa_ven.pedido SET cartao_situacao = :SITUACAO WHERE sequencial_pedido = :PEDIDO "
            "AND cartao_situacao IS DISTINCT FROM :SITUACAO"),
        {{QStringLiteral("SITUACAO"), letras.cartao}, {QStringLiteral("PEDIDO"), p.sequencial}});
    insereHistorico(c, p.sequencial,
                    {letras.operacao,
                     criado,
                     vigencia,
                     texto(preco),
                     codigo,
                     {},
                     textoOpcional(pagamento, "brand"),
                     textoOpcional(pagamento, "authorizationCode")});
    unit.Commit();
}

void gravaPagamentoLink(db::Connection& c, const Pedido& p, const QString& retorno) {
    const Json j = respostaJson(retorno);
    // A link without orders has no payment to record yet, so this ends normally. The "expired"
    // reply that RequestJson substitutes for an empty 404 also arrives here and is handled like
    // any other.
    if (!j.contains("orders") || !j["orders"].is_array() || j["orders"].empty())
        return;
    // Only the first order of the reply is considered.
    const Json& pedido = j["orders"][0];
    const QString orderNumber = textoOpcional(pedido, "orderNumber");
    const Json& pagamento = campo(pedido, "payment");
    const QString criado = momentoIso(TextoJson(campo(pagamento, "createdDate")));
    const int codigo = TCieloCheckout::RetornaCodigoStatus(TextoJson(campo(pagamento, "status")));
    const qint64 preco = inteiro(campo(pagamento, "price"), "price");
    const LetrasPagamento letras = letrasDoPagamento(codigo, QStringLiteral("P"));
    if (letras.cartao.isEmpty())
        return;
    db::UnitOfWork unit(c);
    // This call and its counterpart below bracket the update and the history insert on the same
    // connection and inside the same unit; a new write to the order belongs between them.
    executaSql(c, QStringLiteral("SELECT xelpa_pkg_rpl.enable_replication_mode()"), {});
    // This is the one place that stores the order number, which the query by order number, the
    // capture and the void put in their paths. The coalesce keeps the stored number when the reply
    // has none.
    executaSql(
        c,
        QStringLiteral(
            "UPDATE xelpa_ven.pedido SET order_number_link = coalesce(:ORDER_NUMBER, order_number_link), "
            "situacao = :SITUACAO, cartao_situacao = :CARTAO, data_alteracao = localtimestamp(0) "
            "WHERE sequencial_pedido = :PEDIDO"),
        {{QStringLiteral("ORDER_NUMBER"), nuloSeVazio(orderNumber)},
         {QStringLiteral("SITUACAO"), letras.situacaoPedido},
         {QStringLiteral("CARTAO"), letras.cartao},
         {QStringLiteral("PEDIDO"), p.sequencial}});
    // Unlike the query by order number, the validity here runs from now, not from the payment's
    // finish date.
    insereHistorico(c, p.sequencial,
                    {letras.operacao, criado, agoraMais(kValidadePadrao), texto(preco), codigo, {}, {}, {}});
    executaSql(c, QStringLiteral("SELECT xelpa_pkg_rpl.disable_replication_mode()"), {});
    unit.Commit();
}

// What sets one operation apart: its resource, letter, path parameter, recorder and body.
struct Operacao {
    // The rows are filled by position. `recurso` serves as the key that enables the operation, as
    // the service lookup and as the log name; `letra` serves as the operation sent and as the
    // log's method.
    const char* recurso;
    char letra;
    Parametro parametro;
    Registro registro;
    bool corpoLink;
    bool mostraDescricao;
};

// The path parameter of a capture or void: the amount only when it differs from what was sent.
QString parametroDeValor(const Pedido& p, const char* acao) {
    QString s = p.orderNumber + QLatin1Char('/') + QLatin1String(acao);
    // With 10000 cents sent and a note total of 8000, a capture gives "<order
    // number>/capture?amount=8000"; with equal amounts the suffix is left off.
    if (p.valorTotalNota != p.valorEnviado)
        s += QStringLiteral("?amount=") + texto(p.valorTotalNota);
    return s;
}

} // namespace

// Gathers in one row all that executa needs to know of an order. The amount sent is the value of
// the newest history row, or 0. The note total sums the order's receivable titles and falls back
// to the amount sent when there are none, so such an order passes the amount check and needs no
// amount parameter. The left joins keep an order without a collection type in the result, so it is
// not reported as missing.
const QString& TCieloCheckout::SqlPedido() {
    // An item's weight depends on its state: shipped, its weighed quantity, or its plain quantity
    // if that is zero; unshipped and sold by unit, quantity times average weight; otherwise the
    // quantity. Three unshipped units averaging 1.5 weigh 4.5, and at 10.00 per KG are worth
    // 45.00. The description pads each product name to 20 characters and is cut to 512 before the
    // commas between items are removed.
    static const QString sql = QStringLiteral(R"(
WITH itens AS (
  SELECT ip.sequencial_item_pedido, pr.descricao, ip.valor_unitario, ip.quantidade, ip.quantidade_peso,
         ip.quantidade_expedido, coalesce(ip.expedido, 0) = 1 AS expedido, ip.embalagem, pr.tipo_unidade,
         coalesce(nullif(ip.peso_medio_estoque, 0), pr.peso_liquido, 0) AS peso_medio,
         upper(coalesce(pr.unidade_peso, pr.codigo_unidade_medida)) = 'KG' AS por_quilo
    FROM xelpa_ven.item_pedido ip
    JOIN xelpa_ven.produto pr ON pr.sequencial_produto = ip.sequencial_produto
   WHERE ip.sequencial_pedido = :SEQUENCIAL_PEDIDO),
pesos AS (
  SELECT i.sequencial_item_pedido, i.descricao,
         CASE WHEN i.expedido THEN coalesce(nullif(i.quantidade_peso, 0), i.quantidade)
              WHEN i.tipo_unidade = 'U' THEN i.quantidade * i.peso_medio
              ELSE i.quantidade END AS peso,
         CASE WHEN i.expedido AND CAST(i.embalagem AS varchar) = 'L' THEN coalesce(nullif(i.quantidade_peso, 0), i.quantidade)
              WHEN i.tipo_unidade = 'U' THEN i.quantidade * i.peso_medio
              ELSE i.quantidade END AS quilos,
         round(coalesce(i.valor_unitario, 0) *
               CASE WHEN i.expedido AND i.tipo_unidade = 'U' AND i.por_quilo
                      THEN coalesce(nullif(i.quantidade_peso, 0), i.quantidade * i.peso_medio)
                    WHEN i.expedido AND i.tipo_unidade = 'U' THEN coalesce(nullif(i.quantidade_expedido, 0), i.quantidade)
                    WHEN i.expedido THEN coalesce(nullif(i.quantidade_peso, 0), i.quantidade)
                    WHEN i.tipo_unidade = 'U' AND i.por_quilo THEN i.quantidade * i.peso_medio
                    ELSE i.quantidade END, 2) AS valor
    FROM itens i)
SELECT p.numero_pedido, p.sequencial_pedido, p.id_link, p.order_number_link, p.cartao_situacao,
       ec.tipo_integracao_api, ec.id_integracao_api,
       CAST(round(coalesce(xelpa_ven_pkg_pedido.busca_valor_pre_autorizacao(p.sequencial_pedido), 0), 2) * 100
            AS bigint) AS valor_total,
       h.valor_enviado,
       coalesce(t.valor_nota, h.valor_enviado) AS valor_total_nota,
       CAST(round(coalesce((SELECT sum(x.peso) FROM pesos x), 0), 3) * 1000 AS bigint) AS peso,
       replace(left((SELECT string_agg(rpad(coalesce(left(x.descricao, 20), ''), 20) || ' - ' ||
                                       to_char(x.quilos, '9G999D000') || '(KG) - ' ||
                                       to_char(x.valor, 'L999G999D00') || '|', ',' ORDER BY x.sequencial_item_pedido)
                       FROM pesos x), 512), '|,', '|') AS descricao_produtos
  FROM xelpa_ven.pedido p
  LEFT JOIN xelpa_fin.especie_cobranca ec ON ec.id_especie_cobranca = p.id_especie_cobranca
 CROSS JOIN LATERAL (
       SELECT coalesce((SELECT CAST(round(hc.valor, 2) * 100 AS bigint)
                          FROM xelpa_ven.historico_transacao_cartao hc
                         WHERE hc.sequencial_pedido = p.sequencial_pedido
                         ORDER BY hc.id_historico_transacao_cartao DESC LIMIT 1), 0) AS valor_enviado) h
  LEFT JOIN LATERAL (
       SELECT CAST(round(sum(tr.valor), 2) * 100 AS bigint) AS valor_nota
         FROM xelpa_fin.relacionamento_titulo_receber r
         JOIN xelpa_fin.titulo_receber tr ON tr.sequencial_titulo_receber = r.sequencial_titulo_receber
        WHERE r.sequencial_pedido = p.sequencial_pedido) t ON true
 WHERE p.sequencial_pedido = :SEQUENCIAL_PEDIDO)");
    return sql;
}

// Accepts the Portuguese and English wordings in either case, but only as whole texts: "voided"
// gives 5. Anything unlisted gives 0, which letrasDoPagamento treats as nothing to record.
int TCieloCheckout::RetornaCodigoStatus(const QString& status) {
    static const struct {
        int codigo;
        const char16_t* textos[4];
    } tabela[] = {
        {1, {u"PENDENTE", u"PENDING"}},
        {2, {u"PAGO", u"PAID"}},
        {3, {u"NEGADO", u"DENIED"}},
        {4, {u"EXPIRADO", u"EXPIRED"}},
        {5, {u"CANCELADO", u"CANCELED", u"ANULADO", u"VOIDED"}},
        {6, {u"NÃO FINALIZADO", u"NOT FINISHED"}},
        {7, {u"AUTORIZADO", u"AUTHORIZED"}},
        {8, {u"CHARGEBACK"}},
    };
    const QString s = status.toUpper();
    for (const auto& linha : tabela)
        for (const char16_t* t : linha.textos)
            if (t && s == QString::fromUtf16(t))
                return linha.codigo;
    return 0;
}

QString TCieloCheckout::getCamposJsonString(const QString& json, const QString& value) {
    // The namespace qualifier is needed: unqualified, the name would find this member first and
    // call itself.
    return integrations::getCamposJsonString(json, value);
}

namespace {

// The common frame of every operation: the order read and checked, the token renewed, the request
// sent and its reply recorded.
QString executa(const TCieloCheckout& checkout, const Operacao& op, const QString& idPedido,
                QString& jsonRetorno) {
    // Everything runs inside this try, so a refusal, a database error and a bad reply all come
    // back as text. A failure while recording is reported the same way although the API has
    // already carried out the request; jsonRetorno then holds its reply.
    try {
        TTramonelCheckoutConn conn(checkout.Sessao());
        conn.TempoLimite = checkout.TempoLimite;
        conn.AoEsperar = checkout.AoEsperar;
        // The connection belongs to `conn`, so `c` is valid only within this call.
        db::Connection& c = conn.FDConnection();
        const qint64 sequencial = NumeroOuZero(idPedido);
        // Only creation does this, not an update or query of the link. It must be committed before
        // lePedido, so that the order is read with whatever the function changed.
        if (op.registro == Registro::Link && op.letra == 'I' && !idPedido.isEmpty() && idPedido != u"0") {
            db::UnitOfWork unit(c);
            executaSql(c,
                       QStringLiteral("SELECT xelpa_ven_pkg_pedido.atualiza_perc_pre_autorizacao(:PEDIDO)"),
                       {{QStringLiteral("PEDIDO"), sequencial}});
            unit.Commit();
        }
        const Pedido p = lePedido(c, sequencial);
        if (p.tipoIntegracao != 1)
            recusa(QStringLiteral("Espécie de Cobrança não configurada para Checkout Cielo, Verifique."));
        const bool porLink = op.parametro == Parametro::IdLink || op.parametro == Parametro::PagamentosDoLink;
        if (porLink && p.idLink.trimmed().isEmpty())
            recusa(QStringLiteral("ID Link Checkout Cielo não localizado, Verifique."));
        if (op.parametro == Parametro::OrderNumber && p.orderNumber.isEmpty())
            recusa(QStringLiteral("Order Number Link não gerado para o pedido, Verifique."));
        if (op.parametro == Parametro::Cancelamento && p.cartaoSituacao == u"C")
            recusa(QStringLiteral("A Transação já está cancelado no sistema Cielo, Verifique."));
        // A capture or void may cover less than was sent but never more: 10000 cents sent with a
        // note total of 12000 is refused, 8000 is accepted.
        if ((op.parametro == Parametro::Captura || op.parametro == Parametro::Cancelamento) &&
            p.valorEnviado < p.valorTotalNota)
            recusa(QStringLiteral(
                "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de "
                "Crédito, Verifique."));

        const QString recurso = QString::fromLatin1(op.recurso);
        // This comes before the token renewal, so a disabled resource causes no traffic at all and
        // leaves jsonRetorno as the caller passed it.
        if (!conn.RecursoHabilitado(p.idApi, recurso))
            return QStringLiteral("OK"); // nothing is sent, nothing recorded
        // Must precede the request below, which authenticates with the API's bearer token.
        atualizaToken(conn, p.idApi);
        const QString servico = conn.RetornaNomeServico(p.idApi, recurso);
        QString parametro;
        switch (op.parametro) {
        case Parametro::Nenhum:
            break;
        case Parametro::IdLink:
            parametro = p.idLink;
            break;
        case Parametro::PagamentosDoLink:
            parametro = p.idLink + QStringLiteral("/payments");
            break;
        case Parametro::OrderNumber:
            parametro = p.orderNumber;
            break;
        case Parametro::Captura:
            parametro = parametroDeValor(p, "capture");
            break;
        case Parametro::Cancelamento:
            parametro = parametroDeValor(p, "void");
            break;
        }
        const bool verificaVigencia = op.registro == Registro::PagamentoLink;
        // The database is asked only for a query of a link's payments; for the rest `vigente` is
        // simply true. When the authorisation has lapsed, an empty 404 counts as success and its
        // substitute reply is recorded below.
        const bool vigente = !verificaVigencia || autorizacaoVigente(c, sequencial);
        const QString letra(QLatin1Char(op.letra));
        int status = 0;
        const QString resultado =
            conn.RequestJson(p.idApi, letra, servico, recurso, idPedido,
                             op.corpoLink ? corpoDoLink(p, op.mostraDescricao) : Json::object(), parametro,
                             status, jsonRetorno, letra, TAutenticacao::OAUTH2, verificaVigencia, vigente);
        // The error object is returned as it came and nothing is recorded, so order and history
        // keep their previous state.
        if (resultado != QLatin1String("OK"))
            return resultado;
        switch (op.registro) {
        case Registro::Link:
            gravaLink(c, p, jsonRetorno);
            break;
        case Registro::Exclusao:
            gravaExclusao(c, p);
            break;
        case Registro::Captura:
        case Registro::Cancelamento:
            gravaTransacao(c, p, jsonRetorno, op.registro == Registro::Captura);
            break;
        case Registro::PagamentoPedido:
            gravaPagamentoPedido(c, p, jsonRetorno);
            break;
        case Registro::PagamentoLink:
            gravaPagamentoLink(c, p, jsonRetorno);
            break;
        }
        return QStringLiteral("OK");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

QString TCieloCheckout::CriarLinkPagamento(const QString& idPedido, QString& jsonRetorno) {
    // The only operation without a path parameter, since no link exists yet, and the only one that
    // shows the description.
    return executa(*this, {"CriarLinkPagamento", 'I', Parametro::Nenhum, Registro::Link, true, true},
                   idPedido, jsonRetorno);
}

QString TCieloCheckout::AtualizarLinkPagamento(const QString& idPedido, QString& jsonRetorno) {
    // Sends the same body as creation, minus showDescription, to the existing link, and stores the
    // reply as a further 'A' history row.
    return executa(*this, {"AtualizarLinkPagamento", 'U', Parametro::IdLink, Registro::Link, true, false},
                   idPedido, jsonRetorno);
}

QString TCieloCheckout::ConsultarLinkPagamento(const QString& idPedido, QString& jsonRetorno) {
    // Although only a query, it writes: the reply goes through gravaLink, which refreshes the
    // stored link and adds a history row.
    return executa(*this, {"ConsultarLinkPagamento", 'G', Parametro::IdLink, Registro::Link, false, false},
                   idPedido, jsonRetorno);
}

QString TCieloCheckout::ExcluirLinkPagamento(const QString& idPedido, QString& jsonRetorno) {
    return executa(*this, {"ExcluirLinkPagamento", 'D', Parametro::IdLink, Registro::Exclusao, false, false},
                   idPedido, jsonRetorno);
}

QString TCieloCheckout::ConsultarPagamentoIDLink(const QString& idPedido, QString& jsonRetorno) {
    // Has to succeed with an order in the reply before the operations that rely on the order
    // number can address the payment.
    return executa(
        *this,
        {"ConsultarPagamentoIDLink", 'G', Parametro::PagamentosDoLink, Registro::PagamentoLink, false, false},
        idPedido, jsonRetorno);
}

QString TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const QString& idPedido, QString& jsonRetorno) {
    return executa(*this,
                   {"ConsultarPagamentoCheckoutOrderNumber", 'G', Parametro::OrderNumber,
                    Registro::PagamentoPedido, false, false},
                   idPedido, jsonRetorno);
}

QString TCieloCheckout::CapturarTransacao(const QString& idPedido, QString& jsonRetorno) {
    // The void below differs in its path suffix, in being refused when the order is already
    // cancelled, and in not rejecting any reply status; both record through gravaTransacao.
    return executa(*this, {"CapturarTransacao", 'U', Parametro::Captura, Registro::Captura, false, false},
                   idPedido, jsonRetorno);
}

QString TCieloCheckout::CancelarTransacao(const QString& idPedido, QString& jsonRetorno) {
    return executa(*this,
                   {"CancelarTransacao", 'U', Parametro::Cancelamento, Registro::Cancelamento, false, false},
                   idPedido, jsonRetorno);
}

} // namespace integrations
