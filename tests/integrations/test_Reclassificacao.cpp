// The reclassification webhook of an inbound invoice and of a load's orders, and the outbox sender
// that posts what the saves queued.
#include "IntegracaoFixture.h"

#include "integrations/Reclassificacao.h"
#include "integrations/RemetenteSaida.h"

#include "platform/db/UnitOfWork.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace integrations;
using integracoes_teste::IntegracaoTest;
using integracoes_teste::kServico;

namespace {

// The tests share invoice 9501, whose supplier, number 777 and series match receipt 9701, and
// invoice 9502, whose material 9999 belongs to no composition seeded here. The base fixture brings
// the loopback `peer`, the SQL helpers and `Log()`. A test that expects a post queues the peer's
// reply, calls `Post_Reclassificacao`, and then compares the returned text, the requests received
// and the log rows.
class ReclassificacaoTest : public IntegracaoTest {
protected:
    void SetUp() override {
        IntegracaoTest::SetUp();
        // A skip raised in the base SetUp leaves that function alone, so this one has to stop by
        // itself before it runs any SQL.
        if (IsSkipped())
            return;
        // Products: 9101 the parent (material 9201) of the composition whose child 9102 (material 9202) was
        // received; 9103 and 9104 the products of a load's lots and of its stock-entry account.
        testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_produto, codigo_material, apuracao_quantidade_expedida,
                               romaneio_composicao)
VALUES (9101, 'P9101', 9201, 0, 0), (9102, 'P9102', 9202, 1, 0), (9103, 'P9103', 9203, 0, 0),
       (9104, 'P9104', 9204, 0, 0);
INSERT INTO xelpa_ven.composicao (sequencial_produto, sequencial_produto_filho, quantidade) VALUES (9101, 9102, 2);
INSERT INTO xelpa_fis.tipo_item_efd (tipo_item, codigo_material) VALUES ('04', 9204);
INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, id_entidade) VALUES (9301, 9401);
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada, serie,
                                    data_entrada)
VALUES (9501, 1, 9301, 777, '1', '2026-12-01 08:30:00'), (9502, 1, 9301, 778, '1', '2026-12-02');
INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material)
VALUES (9601, 9501, 9201), (9602, 9502, 9999);
INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, id_entidade, numero_nota_entrada, serie)
VALUES (9701, 9401, 777, '1');
INSERT INTO xelpa_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,
                                             codigo_almoxarifado, quantidade, peso)
VALUES (9711, 9701, 9102, 3, 5, 10.5), (9712, 9701, 9102, 3, 0, 2.25);
)"));
    }

    // A load 9801 of three orders (emitted on the 3rd, 1st and 2nd), each with one item of two lots.
    void CarregaRomaneio() {
        // Order 9812 is the earliest by date but the middle one by id, and the three orders have
        // different companies, so the posted header shows which order it was taken from. Lot 9834
        // has the same product, 9104, as the stock-entry account 9901. This stays out of SetUp so
        // that the invoice tests run without a load.
        testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_ven.conta_corrente_produto (sequencial_conta_corrente, sequencial_produto) VALUES (9901, 9104);
INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, sequencial_romaneio)
VALUES (9811, 2, '2026-12-03', 9801), (9812, 1, '2026-12-01', 9801), (9813, 3, '2026-12-02', 9801);
INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, seq_conta_corrente_entrada)
VALUES (9821, 9811, 9901), (9822, 9812, 9901), (9823, 9813, 9901);
INSERT INTO xelpa_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, sequencial_produto, peso,
                                        codigo_almoxarifado)
VALUES (9831, 9821, 9103, 1, 4), (9832, 9821, 9103, 2, 4), (9833, 9822, 9103, 3, 4), (9834, 9822, 9104, 9, 4),
       (9835, 9823, 9103, 4, 5), (9836, 9823, 9103, 5, 5);
)"));
    }

    // Gives the parsed body of the request at index `i`. An index past the last request gives an
    // empty value, so a post that never came shows up as a failed comparison and not as an access
    // out of range.
    Json Enviado(int i) {
        const auto pedidos = peer.Requests();
        if (i >= pedidos.size())
            return {};
        return Json::parse(pedidos[i].body.toStdString());
    }

    TReclassificacao reclassificacao;
};

// Queues an invoice's reclassification as the editor's save does, committed.
void EnfileiraNota(const QString& nota, const QString& operacao) {
    // The invoice id fills both the message key and `id_reclassificacao`, which is why `%1` occurs
    // twice. The key is what `Situacoes()` prints and what ties the messages of one invoice
    // together.
    testsupport::ExecSql(QStringLiteral("SELECT xelpa_mat.enfileira_integracao_saida('TramonelWebhooks', "
                                        "'Reclassificacao', 'XELPA_MAT.NOTA_ENTRADA', '%1', "
                                        "jsonb_build_object('id_reclassificacao', '%1', 'operacao', '%2', "
                                        "'tipo_reclassificacao', 'NF', 'json_retorno', 'N'))")
                             .arg(nota, operacao));
}

} // namespace

// Operation "I" must go out as "insert" and be logged as INCLUSÃO. The item goes from the parent's
// material 9201 to the received child's material 9202, both in warehouse 3.
TEST_F(ReclassificacaoTest, NotaPostaCabecalhoEItensComoDocumento) {
    peer.Reply(200, R"({"status":"OK","message":"recebido"})");
    EXPECT_EQ(reclassificacao.Post_Reclassificacao(QStringLiteral("9501"), QStringLiteral("I"),
                                                   QStringLiteral("NF"), QStringLiteral("N")),
              u"OK");
    ASSERT_EQ(peer.RequestCount(), 1);
    EXPECT_EQ(peer.Requests()[0].method, "POST");
    EXPECT_EQ(peer.Requests()[0].target, "/" + kServico.toUtf8());
    // The whole text is compared, so the order of the members and the number formats count too.
    // The two receipt rows become one item: the weight is 10.5 + 2.25 = 12.75. The quantity is 6
    // although the rows hold 5 and 0, which fits the zero row counting as one.
    EXPECT_EQ(Enviado(0).dump(),
              R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":9501,)"
              R"("dados":{"codigo_empresa":1,"data":"2026-12-01 08:30:00","documento":"NE9501","itens":[)"
              R"({"codigo_produto_origem":"9201","codigo_almoxarifado_origem":3,"id_endereco_origem":" ",)"
              R"("codigo_produto_destino":"9202","codigo_almoxarifado_destino":3,"id_endereco_destino":" ",)"
              R"("quantidade":6,"peso":12.75}]}})");
    // One call leaves one log row, keyed by the invoice id.
    const auto log = Log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].identificador, u"INCLUSÃO");
    EXPECT_EQ(log[0].chave, u"9501");
}

// The removal is told by the body, "operacao":"delete", while the HTTP method stays POST. The log
// tells it apart from an inclusion by its identifier.
TEST_F(ReclassificacaoTest, ExclusaoPostaDeleteComPostELogaExclusao) {
    peer.Reply(200, R"({"status":"OK","message":"recebido"})");
    EXPECT_EQ(reclassificacao.Post_Reclassificacao(QStringLiteral("9501"), QStringLiteral("D"),
                                                   QStringLiteral("NF"), QStringLiteral("N")),
              u"OK");
    ASSERT_EQ(peer.RequestCount(), 1);
    EXPECT_EQ(peer.Requests()[0].method, "POST");
    EXPECT_EQ(Enviado(0)["operacao"], "delete");
    ASSERT_EQ(Log().size(), 1);
    EXPECT_EQ(Log()[0].identificador, u"EXCLUSÃO");
}

// "OK" here means that there was nothing to do. The peer has no reply queued, and the two checks
// at the end cover all four calls: no request was received and no log row was written.
TEST_F(ReclassificacaoTest, SemRecursoSemUrlOuSemReclassificacaoDaOKSemPost) {
    // An invoice that reclassifies nothing, and an id that is no number.
    for (const char* id : {"9502", "abc"})
        EXPECT_EQ(reclassificacao.Post_Reclassificacao(QString::fromLatin1(id), QStringLiteral("I"),
                                                       QStringLiteral("NF"), QStringLiteral("N")),
                  u"OK");
    // From here on the id is 9501, which does have something to reclassify, so the missing URL is
    // the one reason left for not posting.
    Sql(QStringLiteral("UPDATE xelpa_mat.integracao_api SET url = NULL"));
    EXPECT_EQ(reclassificacao.Post_Reclassificacao(QStringLiteral("9501"), QStringLiteral("I"),
                                                   QStringLiteral("NF"), QStringLiteral("N")),
              u"OK");
    // The resource goes last because the URL case above still needs its row to be there.
    Sql(QStringLiteral("DELETE FROM xelpa_mat.integracao_recurso"));
    EXPECT_EQ(reclassificacao.Post_Reclassificacao(QStringLiteral("9501"), QStringLiteral("I"),
                                                   QStringLiteral("NF"), QStringLiteral("N")),
              u"OK");
    EXPECT_EQ(peer.RequestCount(), 0);
    EXPECT_TRUE(Log().isEmpty());
}

// The header comes from order 9812, emitted on the 1st, hence company 1 and that date. Warehouse 4
// has lots 9831, 9832 and 9833, so quantity 3 and weight 1 + 2 + 3 = 6; with lot 9834 it would
// have been 4 and 15. Warehouse 5 has lots 9835 and 9836, so quantity 2 and weight 4 + 5 = 9.
TEST_F(ReclassificacaoTest, CargaComTresPedidosPostaOPrimeiroCabecalhoETodosOsItens) {
    CarregaRomaneio();
    peer.Reply(200, R"({"status":"OK","message":"recebido"})");
    EXPECT_EQ(reclassificacao.Post_Reclassificacao(QStringLiteral("9801"), QStringLiteral("D"),
                                                   QStringLiteral("FAT"), QStringLiteral("N")),
              u"OK");
    ASSERT_EQ(peer.RequestCount(), 1);
    // Just the "dados" part is compared; the envelope around it is pinned by the invoice test.
    const Json dados = Enviado(0)["dados"];
    EXPECT_EQ(dados["codigo_empresa"], 1);
    EXPECT_EQ(dados["data"], "2026-12-01 00:00:00");
    EXPECT_EQ(dados["documento"], "ROM9801");
    // The lot of the account's own product reclassifies nothing; the others group by warehouse.
    EXPECT_EQ(dados["itens"].dump(),
              R"([{"codigo_produto_origem":"P9103","codigo_almoxarifado_origem":4,"id_endereco_origem":" ",)"
              R"("codigo_produto_destino":"P9104","codigo_almoxarifado_destino":4,"id_endereco_destino":" ",)"
              R"("quantidade":3,"peso":6},)"
              R"({"codigo_produto_origem":"P9103","codigo_almoxarifado_origem":5,"id_endereco_origem":" ",)"
              R"("codigo_produto_destino":"P9104","codigo_almoxarifado_destino":5,"id_endereco_destino":" ",)"
              R"("quantidade":2,"peso":9}])");
}

// The reply is HTTP 200, so the failure is known from the "status" in the body alone, and the
// service's message becomes the result.
TEST_F(ReclassificacaoTest, FalhaDoServicoVoltaComoResultado) {
    peer.Reply(200, R"({"status":"Erro","message":"produto desconhecido"})");
    EXPECT_EQ(reclassificacao.Post_Reclassificacao(QStringLiteral("9501"), QStringLiteral("I"),
                                                   QStringLiteral("NF"), QStringLiteral("N")),
              u"produto desconhecido");
    // This leaves 9711 as the one received row of the invoice.
    Sql(QStringLiteral("DELETE FROM xelpa_ven.item_recepcao_produto WHERE id_item_recepcao_produto = 9712"));
    // The child now has the parent's material, 9201, so origin and destination are the same and no
    // item is left to post. The result is an error text that names the id, unlike invoice 9502
    // above, which gives "OK".
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.produto SET codigo_material = 9201 WHERE sequencial_produto = 9102"));
    EXPECT_EQ(reclassificacao.Post_Reclassificacao(QStringLiteral("9501"), QStringLiteral("I"),
                                                   QStringLiteral("NF"), QStringLiteral("N")),
              u"Não foi encontrado o item para a Reclassificacao informada: 9501");
}

// Adds a sender to the seeded invoices. The tests queue messages in the outbox, call
// `EnviaPendentes()` once per sending round, and follow each message through its state letter and
// its attempt count. Invoices 9503 and 9504 carry the number, supplier and series of 9501 and
// therefore lead to the same receipt, so three separate messages can be sent.
class RemetenteSaidaTest : public ReclassificacaoTest {
protected:
    void SetUp() override {
        ReclassificacaoTest::SetUp();
        // Without this check a skipped test would go on to insert rows and create a sender with no
        // database prepared for it.
        if (IsSkipped())
            return;
        // Two more invoices that reclassify the same way as 9501.
        testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada, serie,
                                    data_entrada)
VALUES (9503, 1, 9301, 777, '1', '2026-12-01'), (9504, 1, 9301, 777, '1', '2026-12-01');
INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material)
VALUES (9603, 9503, 9201), (9604, 9504, 9201);
)"));
        remetente = NovoRemetenteSaida();
        // With a zero wait a failed message is due again at once, so the next `EnviaPendentes()`
        // retries it and the tests need no sleep between rounds. The number passed in is ignored.
        remetente->Espera = [](int) {
            return std::chrono::seconds(0);
        };
    }

    void TearDown() override {
        remetente.reset(); // its connection goes before the database does
        ReclassificacaoTest::TearDown();
    }

    // Writes the outbox as one line in the order of queueing, each message as key, colon, state
    // letter and attempts: "9501:P1" is invoice 9501 in state P after one attempt. A null in one
    // of these columns would make the joined text null, and `string_agg` would leave that message
    // out.
    QString Situacoes() {
        return Scalar(QStringLiteral("SELECT string_agg(chave || ':' || situacao || tentativas, ' ' "
                                     "ORDER BY id_integracao_saida) FROM xelpa_mat.integracao_saida"));
    }

    std::unique_ptr<RemetenteSaida> remetente;
};

// Three messages fail while nothing listens, stay in the outbox, and go out once each when the
// service is back.
TEST_F(RemetenteSaidaTest, ServicoForaDoArPorTresEnviosDepoisCadaMensagemEntregueUmaVez) {
    for (const char* nota : {"9501", "9503", "9504"})
        EnfileiraNota(QString::fromLatin1(nota), QStringLiteral("I"));
    // A closed port makes the connection itself fail, so these first attempts never reach `peer`
    // and don't count among its requests.
    Sql(QStringLiteral("UPDATE xelpa_mat.integracao_api SET url = 'http://127.0.0.1:%1'")
            .arg(testsupport::LoopbackHttpServer::ClosedPort()));
    const auto fora = remetente->EnviaPendentes();
    EXPECT_EQ(fora.enviadas, 0);
    EXPECT_EQ(fora.falhas, 3);
    // A failed attempt raises the count but leaves the message in state P, which is what lets a
    // later round pick it up.
    EXPECT_EQ(Situacoes(), u"9501:P1 9503:P1 9504:P1");
    EXPECT_FALSE(
        Scalar(QStringLiteral("SELECT ultimo_erro FROM xelpa_mat.integracao_saida LIMIT 1")).isEmpty());

    // The same sender object is used after the address changes in the table, so this also shows
    // that the URL is not held over from the first round.
    Sql(QStringLiteral("UPDATE xelpa_mat.integracao_api SET url = '%1'").arg(peer.Url()));
    // A handler answers however many requests come, so a message sent twice would still get its
    // "OK" and be caught by the request count below.
    peer.Handle([](const testsupport::PeerRequest&) {
        return testsupport::PeerReply{200, R"({"status":"OK","message":"recebido"})", {}, {}, false};
    });
    const auto dentro = remetente->EnviaPendentes();
    EXPECT_EQ(dentro.enviadas, 3);
    // The count of 2 is the failed attempt plus the successful one.
    EXPECT_EQ(Situacoes(), u"9501:E2 9503:E2 9504:E2");
    // A further round finds nothing to send, since messages in state E are not taken again.
    EXPECT_EQ(remetente->EnviaPendentes().enviadas, 0);
    ASSERT_EQ(peer.RequestCount(), 3);
    QStringList ids;
    for (const auto& p : peer.Requests())
        ids << QString::number(Json::parse(p.body.toStdString())["id_integracao"].get<qint64>());
    EXPECT_EQ(ids, (QStringList{"9501", "9503", "9504"}));
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.integracao_saida WHERE data_envio IS NULL")), 0);
}

// Two messages of the same invoice must arrive in the order they were queued, even when the first
// one fails.
TEST_F(RemetenteSaidaTest, MensagensDeUmaNotaEmOrdemEDesistenciaAposAsTentativas) {
    EnfileiraNota(QStringLiteral("9501"), QStringLiteral("I"));
    EnfileiraNota(QStringLiteral("9501"), QStringLiteral("D"));
    // The replies are used up in order: the 500 meets the first attempt of the insert, and the two
    // 200s meet its retry and then the delete.
    peer.Reply(500, "fora");
    peer.Reply(200, R"({"status":"OK","message":"recebido"})");
    peer.Reply(200, R"({"status":"OK","message":"recebido"})");
    // The reopening waits while the close of the same invoice has not gone.
    remetente->EnviaPendentes();
    // One request, not two: the second message was held back untried, hence its count of 0.
    EXPECT_EQ(peer.RequestCount(), 1);
    EXPECT_EQ(Situacoes(), u"9501:P1 9501:P0");
    remetente->EnviaPendentes();
    // One request of the first round plus two of this one. Once the insert has gone, the delete
    // follows in the same round.
    ASSERT_EQ(peer.RequestCount(), 3);
    EXPECT_EQ(Json::parse(peer.Requests()[1].body.toStdString())["operacao"], "insert");
    EXPECT_EQ(Json::parse(peer.Requests()[2].body.toStdString())["operacao"], "delete");
    EXPECT_EQ(Situacoes(), u"9501:E2 9501:E1");

    EnfileiraNota(QStringLiteral("9503"), QStringLiteral("I"));
    // With a limit of 2, the first two rounds below each post once and get a 500, and the message
    // then goes to state F. The third round must leave it alone.
    remetente->MaxTentativas = 2;
    // The queued replies are used up by now, so the default answers from here on.
    peer.Default = {500, "fora", {}, {}, false};
    remetente->EnviaPendentes();
    remetente->EnviaPendentes();
    remetente->EnviaPendentes();
    EXPECT_EQ(Situacoes(), u"9501:E2 9501:E1 9503:F2");
    // Three requests from before plus the two attempts for 9503.
    EXPECT_EQ(peer.RequestCount(), 5);
}

// A message is part of the save that queued it, so it must disappear when that save is rolled
// back.
TEST_F(RemetenteSaidaTest, SalvamentoDesfeitoNaoEnviaNada) {
    Sql(QStringLiteral("BEGIN"));
    // Queued through this connection and not through `EnfileiraNota`, whose message would be
    // committed and so outlive the rollback.
    Sql(QStringLiteral("SELECT xelpa_mat.enfileira_integracao_saida('TramonelWebhooks', 'Reclassificacao', "
                       "'XELPA_MAT.NOTA_ENTRADA', '9501', jsonb_build_object('id_reclassificacao', '9501', "
                       "'operacao', 'I', 'tipo_reclassificacao', 'NF', 'json_retorno', 'N'))"));
    // Not yet committed: the sender sees nothing.
    EXPECT_EQ(remetente->EnviaPendentes().enviadas, 0);
    Sql(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(remetente->EnviaPendentes().enviadas, 0);
    EXPECT_EQ(peer.RequestCount(), 0);
}

// The sender takes the messages of its own database user. The count of 0 shows that the other
// user's message was not even tried.
TEST_F(RemetenteSaidaTest, MensagemDeOutroUsuarioFicaParaOSeuRemetente) {
    EnfileiraNota(QStringLiteral("9501"), QStringLiteral("I"));
    Sql(QStringLiteral("UPDATE xelpa_mat.integracao_saida SET usuario_criacao = 'OUTRO_USUARIO'"));
    EXPECT_EQ(remetente->EnviaPendentes().enviadas, 0);
    EXPECT_EQ(peer.RequestCount(), 0);
    EXPECT_EQ(Situacoes(), u"9501:P0");
}

TEST_F(RemetenteSaidaTest, ORelogioDoModuloEnviaForaDasAcoesDaSessao) {
    // The fixture's own sender goes away, so a request seen below can come only from the module's
    // clock.
    remetente.reset();
    peer.Handle([](const testsupport::PeerRequest&) {
        return testsupport::PeerReply{200, R"({"status":"OK","message":"recebido"})", {}, {}, false};
    });
    EnfileiraNota(QStringLiteral("9501"), QStringLiteral("I"));
    QObject dono;
    {
        // While an action of the shared connection is under way, nothing is posted.
        db::UnitOfWork unit(Db());
        LigaRemetenteSaida(&dono, std::chrono::milliseconds(5));
        // `qWait` runs the event loop, without which timers would not fire. At 5 ms per tick, 200
        // ms leaves room for many ticks that must post nothing.
        QTest::qWait(200);
        EXPECT_EQ(peer.RequestCount(), 0);
    }
    // The unit of work ended with the block above, so the next ticks may send. The 5 seconds are
    // an upper limit; the wait ends as soon as the request arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.RequestCount() == 1; }, 5000));
    // More ticks are let through to show that the message is not posted a second time.
    QTest::qWait(100);
    // The clock is stopped while `dono` and the test database still exist.
    DesligaRemetenteSaida();
    EXPECT_EQ(peer.RequestCount(), 1);
    EXPECT_EQ(Situacoes(), u"9501:E1");
}
