// The routing provider's routes imported as load manifests, and a route's cancellation.

#include "RavexFixture.h"

#include "platform/core/Exception.h"

#include <QLocale>
#include <QTextEdit>

using namespace integrations;
using namespace ravex_teste;

namespace {

// Imports routes and cancels one through the form, with a scripted peer on the other side, and
// judges the outcome by the requests received, the rows in the database and the lines of the memo.
// Each test loads these rows, sets replies with Responde and then calls the form. The stored
// pointer of resource 99131 opens a date window; its routes are asked for first, then the items of
// a new route, and the pointer moves once the window is done. The four orders differ by company
// and situation, which decides whether a route's manifest may take them.
const QString kRotasSql = QStringLiteral(R"(
INSERT INTO xelpa_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure,
                                          ponteiro_integracao)
VALUES (99131, 991, 'obterRotas', 'rotas?', '2026-01-10 08:00:00'), (99132, 991, 'obterItensRota', 'rotas/:id_rota/itens', NULL),
       (99133, 991, 'cancelarRota', 'roteiros/:roteiro_integracao_ravex/cancelar', NULL),
       (99134, 991, 'cancelarPedido', 'roteiros/:roteiro_integracao_ravex/pedidos/cancelar', NULL);
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (9902, 'OUTRA');
INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao)
VALUES (99231, 9901, 99301, 'A'), (99232, 9901, 99301, 'R'), (99233, 9902, 99301, 'A'), (99234, 9901, 99302, 'A');
UPDATE xelpa_ven.parametros SET frete_padrao = 3 WHERE codigo_empresa = 9901;
)");

} // namespace

TEST_F(RavexTest, RotaImportadaComIdProprioUmaVezSo) {
    // The default locale belongs to the whole process, so it is saved here and put back after the
    // import. Brazilian Portuguese writes a decimal comma: a distance formatted by locale would
    // come out as 0,85 and not 0.85. The check in between is an EXPECT, as an ASSERT would leave
    // the test before the locale is restored.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    testsupport::ExecSql(kRotasSql);
    // The vehicle's own "id" comes first in the route: the route's is its own.
    Responde("/rv/rotas", 200,
             R"({"success":true,"data":[{"veiculo":{"id":"VX-1","Placa":"RVX-1A23"},"id":"R-10",)"
             R"("distanciaAjustadaemMetros":850}]})");
    // The order number comes once as a number and once as text, and the second loading order is
    // null; the import must cope with all of these. Order 99232 has situation R in the rows above,
    // so it is the one left unlinked.
    Responde("/rv/rotas/R-10/itens", 200,
             R"({"success":true,"data":[{"id":"I-1","pedido":{"numero":99231,"ordemCarregamento":1}},)"
             R"({"id":"I-2","pedido":{"numero":"99232","ordemCarregamento":null}}]})");
    auto f = Form();
    EXPECT_TRUE(f->obterRotas(QStringLiteral("obterRotas"), kApi))
        << f->memoRetorno->toPlainText().toStdString();
    QLocale::setDefault(antes);
    const auto pedidos = peer.Requests();
    ASSERT_EQ(pedidos.size(), 2);
    // The window runs one day from the pointer: 2026-01-10 08:00:00 gives an end at 08:00 on the
    // 11th. The hour goes out as stored, with a Z and without a zone shift.
    EXPECT_EQ(pedidos.at(0).target,
              "/rv/rotas?pDataInicial=2026-01-10T08:00:00.000Z&pDataFinal=2026-01-11T08:00:00.000Z");
    EXPECT_EQ(pedidos.at(1).target, "/rv/rotas/R-10/itens");
    // One manifest for the route: 850 m are 0.85 km.
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "SELECT id_integracao_ravex || '|' || km_final || '|' || km_total_viagem_roteirizacao || '|' || "
            "codigo_veiculo || '|' || liberado || expedido || tipo_transporte || '|' || "
            "codigo_modalidade_frete "
            "FROM xelpa_ven.romaneio WHERE id_integracao_ravex IS NOT NULL")),
        u"R-10|0.8500|0.8500|99701|10PR|3");
    const QString romaneio = Scalar(QStringLiteral("SELECT sequencial_romaneio FROM xelpa_ven.romaneio WHERE "
                                                   "id_integracao_ravex = 'R-10'"));
    // The dash keeps an unlinked order in the list. A null manifest would make the joined text
    // null, and string_agg leaves nulls out, so 99232 would vanish instead of showing as unlinked.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT string_agg(sequencial_pedido || '=' || coalesce(sequencial_romaneio::text, '-'), "
                  "',' ORDER BY sequencial_pedido) FROM xelpa_ven.pedido WHERE sequencial_pedido IN (99231, "
                  "99232)")),
              QStringLiteral("99231=%1,99232=-").arg(romaneio));
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT placa || '|' || ordem_carregamento FROM xelpa_ven.retorno_roteirizador_pedido")),
              u"RVX-1A23|1");
    EXPECT_TRUE(f->memoRetorno->toPlainText().contains(
        QStringLiteral("O Pedido 99232 está cancelado e não será vinculado ao Romaneio %1").arg(romaneio)));
    EXPECT_EQ(Linhas(*f).last(), u"Roteirização id: R-10 concluída...");
    // The pointer moves to the window's end.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ponteiro_integracao FROM xelpa_mat.integracao_recurso WHERE "
                                    "id_integracao_recurso = 99131")),
              u"2026-01-11 08:00:00");
    // The same window again: the route is known, nothing is created twice.
    Sql(QStringLiteral("UPDATE xelpa_mat.integracao_recurso SET ponteiro_integracao = '2026-01-10 08:00:00' "
                       "WHERE id_integracao_recurso = 99131"));
    EXPECT_TRUE(f->obterRotas(QStringLiteral("obterRotas"), kApi));
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.romaneio WHERE id_integracao_ravex = 'R-10'")),
        1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.retorno_roteirizador")), 1);
    // Two requests of the first run and one of the second: the list is asked for again, but not
    // the items of a route already imported.
    EXPECT_EQ(peer.RequestCount(), 3);
}

// The import answers true although it stopped early, so the stop shows in the memo and in the
// pointer, not in the result. With the pointer left at its start, a later run asks for the same
// window, R-21 included.
TEST_F(RavexTest, PedidoDeOutraEmpresaParaAsRotasSeguintes) {
    testsupport::ExecSql(kRotasSql);
    Responde(
        "/rv/rotas", 200,
        R"({"success":true,"data":[{"id":"R-20","veiculo":{"placa":"RVX1A23"},"distanciaAjustadaemMetros":"12000"},)"
        R"({"id":"R-21","veiculo":{"placa":"RVX1A23"},"distanciaAjustadaemMetros":1000}]})");
    Responde("/rv/rotas/R-20/itens", 200,
             R"({"success":true,"data":[{"id":"I-5","pedido":{"numero":99233,"ordemCarregamento":1}},)"
             R"({"id":"I-6","pedido":{"numero":99234,"ordemCarregamento":2}}]})");
    auto f = Form();
    EXPECT_TRUE(f->obterRotas(QStringLiteral("obterRotas"), kApi));
    EXPECT_TRUE(f->memoRetorno->toPlainText().contains(QStringLiteral("Pedido não é da empresa corrente")));
    // The other order is linked; the next route is not imported; the pointer stays.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT r.id_integracao_ravex FROM xelpa_ven.pedido p JOIN xelpa_ven.romaneio r "
                  "ON r.sequencial_romaneio = p.sequencial_romaneio WHERE p.sequencial_pedido = 99234")),
              u"R-20");
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.romaneio WHERE id_integracao_ravex = 'R-21'")),
        0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ponteiro_integracao FROM xelpa_mat.integracao_recurso WHERE "
                                    "id_integracao_recurso = 99131")),
              u"2026-01-10 08:00:00");
    // R-20 sends its distance as text, and "12000" metres still become 12.0000 km.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT km_final FROM xelpa_ven.romaneio WHERE id_integracao_ravex = 'R-20'")),
        u"12.0000");
    // An unknown plate records its inconsistency and fails the import; nothing of its route stays.
    Responde(
        "/rv/rotas", 200,
        R"({"success":true,"data":[{"id":"R-30","veiculo":{"placa":"ZZZ0000"},"distanciaAjustadaemMetros":1}]})");
    EXPECT_THROW(f->obterRotas(QStringLiteral("obterRotas"), kApi), core::EAbort);
    EXPECT_EQ(Linhas(*f).last(), u"Atenção! Falha na Atualização de Rotas");
    // The inconsistency row has to outlive the undoing of the route, so it must not be lost
    // together with the route's own rows.
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_ven.retorno_roteirizador_inconsis WHERE placa = 'ZZZ0000'")),
              1);
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.romaneio WHERE id_integracao_ravex = 'R-30'")),
        0);
}

TEST_F(RavexTest, SemRotasMoveOPonteiroEMarcaCancelamento) {
    testsupport::ExecSql(kRotasSql);
    Responde("/rv/rotas", 200, R"({"success":true,"data":[]})");
    auto f = Form();
    EXPECT_TRUE(f->obterRotas(QStringLiteral("obterRotas"), kApi));
    EXPECT_EQ(Linhas(*f).last(), u"Nenhuma Roteirização Disponível...");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ponteiro_integracao FROM xelpa_mat.integracao_recurso WHERE "
                                    "id_integracao_recurso = 99131")),
              u"2026-01-11 08:00:00");
    // Without a route the id stays empty, hence the two spaces after "id:"; the run is logged all
    // the same.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT identificador FROM xelpa_mat.integracao_log WHERE id_integracao_recurso = 99131")),
              u"Roteirização id:  concluída... INCLUSÃO");
    // The route import's cancellation: the route, then its orders.
    f->vidRetornoRoteirizador = core::Chave(55);
    Responde("/rv/roteiros/55/cancelar", 200, R"({"success":true,"data":"C-1"})");
    Responde("/rv/roteiros/55/pedidos/cancelar", 200, R"({"success":true,"data":"C-2"})");
    EXPECT_TRUE(f->cancelarRota(QStringLiteral("cancelarRota"), kApi));
    EXPECT_EQ(Linhas(*f).last(), u"Roteirização Cancelada com sucesso...");
    EXPECT_EQ(peer.Requests().last().method, "PUT");
    // The log runs against the order of the calls: the orders' cancellation is done inside
    // cancelarRota and logs C-2 before the route's own C-1 is written.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT string_agg(identificador || '/' || chave, ',' ORDER BY id_integracao_log) FROM "
                  "xelpa_mat.integracao_log WHERE id_integracao_recurso IN (99133, 99134)")),
              u"C-2 INCLUSÃO/55,C-1 INCLUSÃO/55");
    Responde("/rv/roteiros/55/pedidos/cancelar", 200, R"({"success":false})");
    EXPECT_THROW(f->cancelarRota(QStringLiteral("cancelarRota"), kApi), core::EAbort);
    // Refusing the orders fails the whole cancellation, though the route itself was accepted; the
    // line quotes the route's reply, C-1.
    EXPECT_EQ(
        Linhas(*f).last(),
        u"Atenção! Falha no Cancelamento da Roteirização - {\"success\":true,\"data\":\"C-1\"}, verifique no "
        u"console de integração");
}
