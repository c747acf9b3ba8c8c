// Card payment links of a sales order through the checkout connection, against a loopback peer.
#include "integrations/CheckoutConexao.h"
#include "integrations/CieloCheckout.h"

#include "support/DbFixture.h"
#include "support/LoopbackHttp.h"

#include <QHash>
#include <gtest/gtest.h>
#include <mutex>

using namespace integrations;
using testsupport::PeerReply;
using testsupport::PeerRequest;

namespace {

// Each test starts from one order, 9961, with a payment link, one authorisation row and two
// receivables. Replies are registered with Responde, the checkout is called, and the result is
// read from the peer's requests, the history and the order's columns.
class CieloCheckoutTest : public testsupport::DbTest {
protected:
    // The seed uses fixed ids and several tests update whole tables without a WHERE, so the
    // database must not be shared.
    CieloCheckoutTest() { UseOwnDatabase(); }

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // The amounts and dates steer the tests. The order is worth 1300.00, but its receivables
        // add up to 1000.00 + 234.50 = 1234.50, so a capture is for less than was authorised. The
        // authorisation ran out five days ago, which the expiry test needs. The token is valid for
        // another hour, so no request to the token resource comes first unless a test ages it.
        testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_fis.empresa (codigo_empresa) VALUES (9971) ON CONFLICT DO NOTHING;
INSERT INTO xelpa_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, token, validade_token)
VALUES (902, 'CieloCheckout', '%1/', 'loja', 'segredo-da-loja', 'tok-valido', localtimestamp(0) + interval '1 hour');
INSERT INTO xelpa_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
VALUES (921, 902, 'CriarLinkPagamento', 'links'), (922, 902, 'ConsultarPagamentoIDLink', 'links'),
       (923, 902, 'CapturarTransacao', 'orders'), (924, 902, 'CancelarTransacao', 'orders'),
       (925, 902, 'ConsultarPagamentoCheckoutOrderNumber', 'orders'), (926, 902, 'Token', 'token'),
       (927, 902, 'ExcluirLinkPagamento', 'links');
INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, tipo_integracao_api, id_integracao_api) VALUES (9951, 1, 902);
INSERT INTO xelpa_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, id_especie_cobranca, valor,
                              id_link, order_number_link, cartao_situacao, data_entrega)
VALUES (9961, 12345, 9971, 9951, 1300.00, 'lnk-1', 'ord-1', 'P', localtimestamp(0) - interval '1 day');
INSERT INTO xelpa_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, data,
                                                   vigencia_autorizacao, valor, status)
VALUES (nextval('xelpa_ven.sq_historico_transacao_cartao'), 9961, 'A', localtimestamp(0) - interval '20 days', localtimestamp(0) - interval '5 days', 1300.00, 1);
INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, valor) VALUES (99101, 9971, 1000.00),
       (99102, 9971, 234.50);
INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_pedido)
VALUES (99101, 9961), (99102, 9961);
)")
                                 .arg(peer.Url()));
        // Targets are matched by prefix, so "/orders/ord-1/capture" also answers
        // "/orders/ord-1/capture?amount=123450". QHash has no fixed order: do not register two
        // paths in one test where one begins with the other, or either reply may be chosen.
        peer.Handle([this](const PeerRequest& r) {
            std::lock_guard<std::mutex> trava(m_respostas);
            for (auto it = respostas.cbegin(); it != respostas.cend(); ++it)
                if (r.target.startsWith(it.key()))
                    return it.value();
            // A path without a registered reply gets a 404 with an empty body; the expiry test
            // depends on exactly this.
            return PeerReply{404, "", {}, {}, false};
        });
    }

    void Responde(const QByteArray& caminho, int status, const QByteArray& corpo) {
        // The lock keeps a change to the table apart from a lookup made while the peer answers a
        // request.
        std::lock_guard<std::mutex> trava(m_respostas);
        // Registering a path again replaces its earlier reply, which lets one test change the
        // answer for the same link halfway through.
        respostas.insert(caminho, PeerReply{status, corpo, {}, {}, false});
    }

    // Gives the order's history as "operation:value:status" entries in id order, for example
    // "A:1300.00:1 V:1234.50:2". A NULL value shows as "-". A NULL status would make its whole
    // entry NULL, and string_agg would drop it without notice.
    QString Historico() {
        return Scalar(
            QStringLiteral("SELECT string_agg(operacao || ':' || coalesce(CAST(valor AS text), '-') || ':' "
                           "|| status, ' ' ORDER BY id_historico_transacao_cartao) "
                           "FROM xelpa_ven.historico_transacao_cartao WHERE sequencial_pedido = 9961"));
    }
    // NULL reads as an empty string, so tests can join several columns and compare them at once.
    // The column name goes into the SQL unquoted and must be a literal.
    QString Pedido(const char* coluna) {
        return Scalar(QStringLiteral("SELECT coalesce(CAST(%1 AS text), '') FROM xelpa_ven.pedido "
                                     "WHERE sequencial_pedido = 9961")
                          .arg(QLatin1String(coluna)));
    }

    testsupport::LoopbackHttpServer peer;
    TCieloCheckout checkout;
    // Output argument of the checkout calls, shared by all calls of a test: it may still hold the
    // text of an earlier one.
    QString retorno;

private:
    std::mutex m_respostas;
    QHash<QByteArray, PeerReply> respostas;
};

} // namespace

TEST(CieloCheckoutTextos, CodigosDeStatusEBuscaDeCampo) {
    const struct {
        const char16_t* texto;
        int codigo;
    } casos[] = {{u"Paid", 2},       {u"pending", 1},    {u"NEGADO", 3},         {u"expired", 4},
                 {u"Voided", 5},     {u"anulado", 5},    {u"não finalizado", 6}, {u"Not Finished", 6},
                 {u"autorizado", 7}, {u"CHARGEBACK", 8}, {u"pago ", 0},          {u"", 0}};
    for (const auto& c : casos)
        EXPECT_EQ(TCieloCheckout::RetornaCodigoStatus(QString::fromUtf16(c.texto)), c.codigo)
            << QString::fromUtf16(c.texto).toStdString();
    // The search goes down through objects and arrays, ignores the case of the key and stops at
    // the first match, so "PAID" wins over the later "X". The whole key has to match: "status2" is
    // not taken for "status".
    const QString json = QStringLiteral(R"({"a":{"b":[{"Status":"PAID"},{"status":"X"}]},"status2":1})");
    EXPECT_EQ(TCieloCheckout::getCamposJsonString(json, QStringLiteral("status")), u"PAID");
    // A number comes back as its text.
    EXPECT_EQ(TCieloCheckout::getCamposJsonString(json, QStringLiteral("STATUS2")), u"1");
    // A missing key and a document whose root is an array without objects both give an empty
    // string, not a failure.
    EXPECT_EQ(TCieloCheckout::getCamposJsonString(json, QStringLiteral("falta")), u"");
    EXPECT_EQ(TCieloCheckout::getCamposJsonString(QStringLiteral("[1]"), QStringLiteral("a")), u"");
}

TEST(CieloCheckoutTextos, RespostaExpirada) {
    // Minute and second have one digit, so the expected text also proves the zero padding. The
    // same moment appears in all three createdDate fields, and since the whole string is compared,
    // the order of the keys counts too.
    const QDateTime agora(QDate(2026, 12, 20), QTime(10, 5, 7));
    EXPECT_EQ(RespostaExpirada(agora).toStdString(),
              R"({"$id":"1","productId":"","createdDate":"2026-12-20T10:05:07.000Z","orders":[{"$id":"2",)"
              R"("orderNumber":"","createdDate":"2026-12-20T10:05:07.000Z","payment":{"$id":"3","price":"0",)"
              R"("numberOfPayments":"1","createdDate":"2026-12-20T10:05:07.000Z","status":"EXPIRED"}}]})");
}

TEST_F(CieloCheckoutTest, LinkCriadoComOValorEmCentavosEGravado) {
    // The price is in cents: 1300.00 becomes 130000.
    Responde("/links", 201, R"({"id":"lnk-novo","shortUrl":"https://pague/abc","price":130000})");
    EXPECT_EQ(checkout.CriarLinkPagamento(QStringLiteral("9961"), retorno), u"OK");
    ASSERT_EQ(peer.RequestCount(), 1);
    const PeerRequest r = peer.Requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.Header("Authorization"), "Bearer tok-valido");
    const Json corpo = Json::parse(r.body.toStdString());
    // The comparison is with a JSON string, so a price sent as the number 130000 would fail here.
    // The same holds for showDescription, which is the text "true" and not a boolean.
    EXPECT_EQ(corpo["price"], "130000");
    EXPECT_EQ(corpo["name"], "Pedido (12345)");
    EXPECT_EQ(corpo["showDescription"], "true");
    EXPECT_EQ(corpo["SoftDescriptor"], "Pedido12345");
    EXPECT_EQ(Pedido("id_link"), u"lnk-novo");
    // Two one-letter columns joined: situacao is E and cartao_situacao is P.
    EXPECT_EQ(Pedido("situacao") + Pedido("cartao_situacao"), u"EP");
    // The first entry is the seeded row, the second the one written for the new link.
    EXPECT_EQ(Historico(), u"A:1300.00:1 A:1300.00:1");
    // Without an expiration date the link holds for 360 hours.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.historico_transacao_cartao "
                                   "WHERE sequencial_pedido = 9961 AND vigencia_autorizacao "
                                   "BETWEEN localtimestamp(0) + interval '359 hours 58 minutes' "
                                   "AND localtimestamp(0) + interval '360 hours 2 minutes'")),
              1);
    // The log row carries the word for an insertion and, as its key, the order's id and not its
    // visible number 12345.
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_mat.integracao_log WHERE id_integracao_recurso = 921 "
                  "AND identificador = 'INCLUSÃO' AND chave = '9961'")),
              1);
}

TEST_F(CieloCheckoutTest, CapturaComValorDaNotaOuSemValorQuandoIgual) {
    Responde("/orders/ord-1/capture", 200, R"({"status":2})");
    EXPECT_EQ(checkout.CapturarTransacao(QStringLiteral("9961"), retorno), u"OK");
    ASSERT_EQ(peer.RequestCount(), 1);
    EXPECT_EQ(peer.Requests()[0].method, "PUT");
    // The receivables add up to 1234.50 while the newest history row holds 1300.00. As they
    // differ, the amount is sent, in cents: 123450.
    EXPECT_EQ(peer.Requests()[0].target, "/orders/ord-1/capture?amount=123450");
    // The capture adds a V row with the captured value, and its status 2 comes from the reply.
    EXPECT_EQ(Historico(), u"A:1300.00:1 V:1234.50:2");
    EXPECT_EQ(Pedido("cartao_situacao"), u"A");

    // The newest history row now holds what the receivables add up to.
    EXPECT_EQ(checkout.CapturarTransacao(QStringLiteral("9961"), retorno), u"OK");
    ASSERT_EQ(peer.RequestCount(), 2);
    // The newest row is now the V row with 1234.50, equal to the receivables, so the target has no
    // amount.
    EXPECT_EQ(peer.Requests()[1].target, "/orders/ord-1/capture");
}

TEST_F(CieloCheckoutTest, NotaMaiorQueOEnviadoNaoEnviaNada) {
    // Raises the receivables to 1400.00 + 234.50 = 1634.50, above the 1300.00 that was authorised.
    Sql(QStringLiteral(
        "UPDATE xelpa_fin.titulo_receber SET valor = 1400.00 WHERE sequencial_titulo_receber = 99101"));
    const QString mensagem = QStringLiteral("O Valor Total da Nota Fiscal é maior que o Valor enviado para "
                                            "Pagamento Cartão de Crédito, Verifique.");
    EXPECT_EQ(checkout.CapturarTransacao(QStringLiteral("9961"), retorno), mensagem);
    EXPECT_EQ(checkout.CancelarTransacao(QStringLiteral("9961"), retorno), mensagem);
    // Both calls were refused before anything reached the peer.
    EXPECT_EQ(peer.RequestCount(), 0);
    // An unknown order is reported through the returned text, like the other refusals, and not by
    // an exception.
    EXPECT_EQ(checkout.CapturarTransacao(QStringLiteral("1"), retorno),
              u"Pedido não foi encontrado, Verifique.");
}

TEST_F(CieloCheckoutTest, CapturaRecusadaNaoGravaEOCancelamentoGrava) {
    // The HTTP status is a success; the 3 inside the body is what makes this a refusal. A caller
    // that looked only at the 200 would record a capture that never took place.
    Responde("/orders/ord-1/capture", 200, R"({"status":3})");
    EXPECT_EQ(checkout.CapturarTransacao(QStringLiteral("9961"), retorno),
              u"Erro ao capturar a transação: Transação não autorizada");
    // After a refusal both history and order stay as they were seeded.
    EXPECT_EQ(Historico(), u"A:1300.00:1");
    EXPECT_EQ(Pedido("cartao_situacao"), u"P");
    // Here the status is the string "6" and not a number; both forms have to be read. The C row
    // gets the receivables' 1234.50 and this code.
    Responde("/orders/ord-1/void", 200, R"({"status":"6"})");
    EXPECT_EQ(checkout.CancelarTransacao(QStringLiteral("9961"), retorno), u"OK");
    EXPECT_EQ(Historico(), u"A:1300.00:1 C:1234.50:6");
    EXPECT_EQ(Pedido("cartao_situacao"), u"C");
    // The order is now marked C, so a second cancellation returns a message instead of OK.
    EXPECT_EQ(checkout.CancelarTransacao(QStringLiteral("9961"), retorno),
              u"A Transação já está cancelado no sistema Cielo, Verifique.");
}

TEST_F(CieloCheckoutTest, LinkSemPagamentoComAutorizacaoVencidaViraExpirado) {
    // The API answers 404 without a body: the authorisation lapsed five days ago.
    EXPECT_EQ(checkout.ConsultarPagamentoIDLink(QStringLiteral("9961"), retorno), u"OK");
    ASSERT_EQ(peer.RequestCount(), 1);
    EXPECT_EQ(peer.Requests()[0].target, "/links/lnk-1/payments");
    // The peer sent no body, so this text was built locally, in the shape that RespostaExpirada
    // gives.
    EXPECT_TRUE(retorno.contains(QLatin1String("\"EXPIRED\"")));
    // The closing row has value 0.00 and status 4, the code that the text "expired" maps to.
    EXPECT_EQ(Historico(), u"A:1300.00:1 C:0.00:4");
    // Reads as C + C + "ord-1": both states are cancelled, but the order number of the link is
    // kept.
    EXPECT_EQ(Pedido("situacao") + Pedido("cartao_situacao") + Pedido("order_number_link"), u"CCord-1");

    // Still in force: the same 404 is a failure and records nothing.
    Sql(QStringLiteral("UPDATE xelpa_ven.historico_transacao_cartao SET vigencia_autorizacao = "
                       "localtimestamp(0) + interval '1 day' WHERE operacao = 'A'"));
    // The peer's body would follow the prefix; as it is empty, the message ends after the blank.
    EXPECT_EQ(checkout.ConsultarPagamentoIDLink(QStringLiteral("9961"), retorno),
              RetornaJsonErro(QStringLiteral("Erro ao executar ")));
    EXPECT_EQ(Historico(), u"A:1300.00:1 C:0.00:4");
}

TEST_F(CieloCheckoutTest, PagamentoPorOrderNumberGravaBandeiraEAutorizacao) {
    // The unit price is in cents and becomes 1300.00 in the history; "Paid" becomes status 2.
    Responde(
        "/orders/ord-1", 200,
        R"({"cart":{"items":[{"unitPrice":130000}]},"payment":{"status":"Paid","createdDate":"2026-12-18T10:00:00Z",)"
        R"("finishedDate":"2026-12-18T10:01:00Z","brand":"Visa","authorizationCode":"A77"}})");
    EXPECT_EQ(checkout.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("9961"), retorno), u"OK");
    EXPECT_EQ(Historico(), u"A:1300.00:1 F:1300.00:2");
    EXPECT_EQ(Pedido("cartao_situacao"), u"A");
    // The event date is the payment's createdDate. The authorisation's end is its finishedDate
    // plus 15 days: 18 December 2026 10:01 gives 2 January 2027 10:01. The one-minute gap between
    // the two times shows which of them was used.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT bandeira || codigo_autorizacao || to_char(data_evento, ' YYYY-MM-DD HH24:MI') "
                  "|| to_char(vigencia_autorizacao, ' YYYY-MM-DD HH24:MI') "
                  "FROM xelpa_ven.historico_transacao_cartao WHERE operacao = 'F'")),
              u"VisaA77 2026-12-18 10:00 2027-01-02 10:01");
}

TEST_F(CieloCheckoutTest, TokenVencidoRenovadoUmaVezESemRecursoFalha) {
    // One minute past its validity is enough to force a renewal before the next request.
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.integracao_api SET validade_token = localtimestamp(0) - interval '1 minute'"));
    Responde("/token", 201, R"({"access_token":"tok-novo-123","token_type":"bearer","expires_in":3600})");
    Responde("/orders/ord-1/capture", 200, R"({"status":2})");
    EXPECT_EQ(checkout.CapturarTransacao(QStringLiteral("9961"), retorno), u"OK");
    // Exactly two requests: the token first, then the capture that already uses it.
    ASSERT_EQ(peer.RequestCount(), 2);
    EXPECT_EQ(peer.Requests()[0].target, "/token");
    // The token request identifies itself with the API's user and password, while the capture
    // carries the bearer token.
    EXPECT_EQ(peer.Requests()[0].Header("Authorization"),
              "Basic " + QByteArray("loja:segredo-da-loja").toBase64());
    EXPECT_EQ(peer.Requests()[1].Header("Authorization"), "Bearer tok-novo-123");
    // The lifetime of 3600 seconds from the reply is stored with the token; 59 minutes leaves room
    // for the time the test takes.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.integracao_api WHERE token = 'tok-novo-123' "
                             "AND validade_token > localtimestamp(0) + interval '59 minutes'")),
        1);
    // The new token must not show up in any of the three text columns of the log, neither from the
    // token reply nor from the capture.
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_mat.integracao_log WHERE json_envio LIKE '%tok-novo%' "
                  "OR json_retorno LIKE '%tok-novo%' OR mensagem_retorno LIKE '%tok-novo%'")),
              0);

    // A missing validity date counts as expired. With the Token resource deleted as well, renewal
    // is impossible, and the capture stops before sending: the count stays at 2.
    Sql(QStringLiteral("UPDATE xelpa_mat.integracao_api SET validade_token = NULL"));
    Sql(QStringLiteral("DELETE FROM xelpa_mat.integracao_recurso WHERE nome_recurso = 'Token'"));
    EXPECT_EQ(checkout.CapturarTransacao(QStringLiteral("9961"), retorno), u"Falha ao gerar novo token.");
    EXPECT_EQ(peer.RequestCount(), 2);
}

TEST_F(CieloCheckoutTest, ConexaoDoCheckoutNuncaLevantaELogaAFalha) {
    TTramonelCheckoutConn conn;
    int status = 0;
    QString resposta;
    // Service "orders" plus the final path part "x" give the target "/orders/x".
    Responde("/orders/x", 400, R"({"erro":"invalido"})");
    EXPECT_EQ(conn.RequestJson(QStringLiteral("902"), QStringLiteral("G"), QStringLiteral("orders"),
                               QStringLiteral("CapturarTransacao"), QStringLiteral("5"), Json::object(),
                               QStringLiteral("x"), status, resposta, QStringLiteral("G"),
                               TAutenticacao::OAUTH2, false, true),
              RetornaJsonErro(QStringLiteral("Erro ao executar {\"erro\":\"invalido\"}")));
    // The error object is the return value, while the HTTP status and the unchanged body come back
    // through the output arguments.
    EXPECT_EQ(status, 400);
    EXPECT_EQ(resposta, u"{\"erro\":\"invalido\"}");

    Sql(QStringLiteral("UPDATE xelpa_mat.integracao_api SET url = NULL"));
    // Reset so that the 500 below can only come from the second call.
    status = 0;
    EXPECT_EQ(conn.RequestJson(QStringLiteral("902"), QStringLiteral("G"), QStringLiteral("orders"),
                               QStringLiteral("CapturarTransacao"), QStringLiteral("5"), Json::object(),
                               QString(), status, resposta, QStringLiteral("G"), TAutenticacao::OAUTH2, false,
                               true),
              RetornaJsonErro(QStringLiteral("URL API não informado.")));
    // Without an address nothing is sent, yet the caller still gets a status, 500, and a log row.
    EXPECT_EQ(status, 500);
    // One row per failure: 400 falls on the client's side, 500 on the server's. Both stay pending,
    // although they share operation and key.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(situacao || '/' || resolve_integracao, ' ' ORDER BY "
                                    "id_integracao_log) FROM xelpa_mat.integracao_log")),
              u"Integração Pendente (Cliente)/1 Integração Pendente (Servidor)/1");
}

TEST_F(CieloCheckoutTest, LinkConsultadoAtualizadoEExcluido) {
    // Not configured: nothing is sent and nothing recorded.
    EXPECT_EQ(checkout.ConsultarLinkPagamento(QStringLiteral("9961"), retorno), u"OK");
    EXPECT_EQ(peer.RequestCount(), 0);
    EXPECT_EQ(Historico(), u"A:1300.00:1");
    // SetUp leaves this resource out, which is why the first call above answered OK without
    // sending anything.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, "
        "nome_recurso, stored_procedure) VALUES (929, 902, 'ConsultarLinkPagamento', 'links')"));
    Responde(
        "/links/lnk-1", 200,
        R"({"id":"lnk-1","shortUrl":"https://pague/x","price":"130000","expirationDate":"2027-01-10T12:00:00Z"})");
    EXPECT_EQ(checkout.ConsultarLinkPagamento(QStringLiteral("9961"), retorno), u"OK");
    ASSERT_EQ(peer.RequestCount(), 1);
    EXPECT_EQ(peer.Requests()[0].method, "GET");
    EXPECT_TRUE(peer.Requests()[0].body.isEmpty());
    // The reply's expirationDate became the end of validity in the history.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT to_char(max(vigencia_autorizacao), 'YYYY-MM-DD HH24:MI') FROM "
                                    "xelpa_ven.historico_transacao_cartao WHERE sequencial_pedido = 9961")),
              u"2027-01-10 12:00");
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, "
        "nome_recurso, stored_procedure) VALUES (928, 902, 'AtualizarLinkPagamento', 'links')"));
    EXPECT_EQ(checkout.AtualizarLinkPagamento(QStringLiteral("9961"), retorno), u"OK");
    ASSERT_EQ(peer.RequestCount(), 2);
    EXPECT_EQ(peer.Requests()[1].method, "PUT");
    // The description flag is sent when a link is created, but must be absent when it is updated.
    EXPECT_FALSE(Json::parse(peer.Requests()[1].body.toStdString()).contains("showDescription"));

    // Replaces the reply used for this path so far; a deletion is answered with 204 and no body.
    Responde("/links/lnk-1", 204, "");
    EXPECT_EQ(checkout.ExcluirLinkPagamento(QStringLiteral("9961"), retorno), u"OK");
    EXPECT_EQ(peer.Requests()[2].method, "DELETE");
    // The joined text is just "C", which proves that the link's id and address were both emptied.
    EXPECT_EQ(Pedido("id_link") + Pedido("url_link") + Pedido("cartao_situacao"), u"C");
    // After the seeded row, the query and the update each added an A row. The deletion's row has
    // no value, hence the "-", and status 5.
    EXPECT_EQ(Historico(), u"A:1300.00:1 A:1300.00:1 A:1300.00:1 C:-:5");
    // The id was cleared by the deletion, so a second one finds no link to delete.
    EXPECT_EQ(checkout.ExcluirLinkPagamento(QStringLiteral("9961"), retorno),
              u"ID Link Checkout Cielo não localizado, Verifique.");
    // An order whose charging species is not the card checkout's.
    Sql(QStringLiteral("UPDATE xelpa_fin.especie_cobranca SET tipo_integracao_api = 2"));
    EXPECT_EQ(checkout.CriarLinkPagamento(QStringLiteral("9961"), retorno),
              u"Espécie de Cobrança não configurada para Checkout Cielo, Verifique.");
    // Still the query, the update and the first deletion: the last two calls sent nothing.
    EXPECT_EQ(peer.RequestCount(), 3);
}
