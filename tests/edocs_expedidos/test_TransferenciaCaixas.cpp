// The box transfer without a screen: local moves, moves over the master database, the control
// rows, the receiving items, the undo, and the transaction that holds both databases.

#include "edocs_expedidos/ExpedidosFixture.h"

#include "platform/db/UnitOfWork.h"

#include <gtest/gtest.h>

using edocs::expedidos::Banco;
using edocs::expedidos::Caixa;

namespace expedidostest {

namespace {

// Picks boxes by number, in the order of the numbers asked for and not of the list. A number that
// is not in the list adds nothing and raises no error.
std::vector<Caixa> soAs(std::vector<Caixa> caixas, std::initializer_list<const char*> numeros) {
    std::vector<Caixa> escolhidas;
    for (const char* n : numeros)
        for (const Caixa& c : caixas)
            if (c.numero_caixa == QLatin1String(n))
                escolhidas.push_back(c);
    return escolhidas;
}

} // namespace

TEST_F(ExpedidosTest, AMoveAndItsUndoLeaveNoControlRow) {
    auto& t = Servico();
    // The undo further down moves boxes back just in automatic mode, so the mode is settled first.
    ASSERT_FALSE(t.ModoManual(10));
    // The list holds every box of the items of product 1, whatever each box holds.
    ASSERT_EQ(t.Caixas(Banco::Local, 10, QStringLiteral("1")).size(), 5u);
    // No item of order 10 is of product 2, so its list is empty.
    EXPECT_TRUE(t.Caixas(Banco::Local, 10, QStringLiteral("2")).empty());
    const auto caixas = soAs(t.Caixas(Banco::Local, 10, QStringLiteral("1")), {"5001", "5002"});
    // A number missing from the list would shorten the choice silently, and caixas[0] is read
    // next.
    ASSERT_EQ(caixas.size(), 2u);
    // The product code is filled with zeros to eight digits.
    EXPECT_EQ(caixas[0].produto, QStringLiteral("00000001 - Picanha"));
    EXPECT_EQ(caixas[0].tipo, QStringLiteral("LOCAL"));

    // Two selected boxes: one control row for each.
    const auto r = t.TransferirCaixas(caixas, 10, 20, 0, Banco::Local, Banco::Local);
    EXPECT_EQ(r.movidas, 2);
    EXPECT_TRUE(r.produtosFaltando.isEmpty());
    EXPECT_EQ(Onde(5001), QStringLiteral("L201"));
    EXPECT_EQ(Onde(5002), QStringLiteral("L201"));
    EXPECT_EQ(ControleEtiqueta(), 2);
    // The boxes hold 1 and 2 units, so item 201 ends as shipped with a quantity of 3.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT expedido || '/' || quantidade_expedido::int FROM xelpa_ven.item_pedido "
                              "WHERE sequencial_item_pedido = 201")),
        QStringLiteral("1/3"));
    // Key 1 holds the origin items and key 2 the receiving ones, with one row per box moved: two
    // boxes from 101 to 201 give two rows under each key. They stay after a move that succeeds.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave = 1 AND numero = 101")), 2);
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave = 2 AND numero = 201")), 2);

    // The undo runs from 20 to 10, the opposite of the rows that the move wrote, and takes those
    // rows away instead of adding new ones.
    EXPECT_TRUE(t.DesfazerTransferencia(10, 20));
    EXPECT_EQ(Onde(5001), QStringLiteral("L101"));
    EXPECT_EQ(Onde(5002), QStringLiteral("L101"));
    EXPECT_EQ(ControleEtiqueta(), 0);
    // Nothing left on the destination: a second undo moves nothing and succeeds.
    EXPECT_TRUE(t.DesfazerTransferencia(10, 20));
    // With no box on the destination, even an origin of zero counts as undone.
    EXPECT_TRUE(t.DesfazerTransferencia(0, 20));
}

TEST_F(ExpedidosTest, ASecondMoveInTheSameDirectionDeletesTheFirstRow) {
    auto& t = Servico();
    t.TransferirCaixas(soAs(t.Caixas(Banco::Local, 10, QStringLiteral("1")), {"5001"}), 10, 20, 0,
                       Banco::Local, Banco::Local);
    // The first move leaves one row, with the direction, the database user and the time.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.controle_etiqueta WHERE numero_caixa = 5001 AND "
                             "sequencial_pedido_origem = 10 AND sequencial_pedido_destino = 20 AND "
                             "usuario_transferencia = session_user AND data_transferencia IS NOT NULL")),
        1);
    // Puts the box back behind the service's back: the control row from 10 to 20 stays while the
    // box is on its origin again.
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.item_pedido_lote SET sequencial_item_pedido = 101 WHERE numero_caixa = 5001"));
    t.TransferirCaixas(soAs(t.Caixas(Banco::Local, 10, QStringLiteral("1")), {"5001"}), 10, 20, 0,
                       Banco::Local, Banco::Local);
    EXPECT_EQ(Onde(5001), QStringLiteral("L201"));
    // The repeated move finds the row that joins 10 and 20, deletes it and writes no other, so the
    // count goes from 1 to 0.
    EXPECT_EQ(ControleEtiqueta(), 0);
    // A row joining other orders is left alone and a new one written.
    EXPECT_FALSE(t.ExcluirControleEtiqueta(QStringLiteral("5001"), 10, 20));
    // This row shares the box and the destination 20 with the next call, but comes from order 11,
    // so the call for 10 and 20 must not touch it.
    Sql(QStringLiteral("INSERT INTO xelpa_ven.controle_etiqueta (id_controle_etiqueta, numero_caixa, "
                       "sequencial_pedido_origem, sequencial_pedido_destino) VALUES (1, 5001, 11, 20)"));
    EXPECT_FALSE(t.ExcluirControleEtiqueta(QStringLiteral("5001"), 10, 20));
    // The row was written from 11 to 20 and is found when asked for from 20 to 11: the pair of
    // orders counts, not its direction.
    EXPECT_TRUE(t.ExcluirControleEtiqueta(QStringLiteral("5001"), 20, 11));
}

TEST_F(ExpedidosTest, ABoxWhoseProductIsNotOnTheDestinationStaysAndIsListedOnce) {
    auto& t = Servico();
    // The item "0" stands for all the items of the order, so the five boxes of order 10 are
    // offered.
    const auto r = t.TransferirCaixas(t.Caixas(Banco::Local, 10, QStringLiteral("0")), 10, 20, 0,
                                      Banco::Local, Banco::Local);
    // Product 30 is a component of 40, itself a component of 50: item 202 takes it.
    EXPECT_EQ(Onde(5003), QStringLiteral("L202"));
    EXPECT_EQ(Onde(5004), QStringLiteral("L101"));
    EXPECT_EQ(Onde(5005), QStringLiteral("L101"));
    // 5001 and 5002 go to item 201 and 5003 to item 202, which makes three; 5004 and 5005 stay.
    EXPECT_EQ(r.movidas, 3);
    // Two boxes of product 99 were left behind, but the product is named once. A carriage return
    // parts the lines.
    EXPECT_EQ(r.produtosFaltando,
              QStringLiteral("Os seguintes produtos não estão cadastrados no pedido destino e não "
                             "puderam ser transferidos.\r00000099 - Avulso"));
    // The boxes that moved are logged all the same.
    EXPECT_EQ(ControleEtiqueta(), 3);
    // Two boxes are still on order 10, so it is not finished.
    EXPECT_FALSE(t.FinalizadaTransferencia(10, false));
}

TEST_F(ExpedidosTest, TheReceivingItemCanBeNamed) {
    auto& t = Servico();
    // Asked for item 202 (product 50), a box of product 1 finds no receiving item.
    const auto r = t.TransferirCaixas(soAs(t.Caixas(Banco::Local, 10, QStringLiteral("0")), {"5001", "5003"}),
                                      10, 20, 202, Banco::Local, Banco::Local);
    // Only 5003 moves, reaching item 202 through the chain 50, 40, 30. Box 5001 stays although
    // item 201 of the same order would take it, since naming an item rules the others out.
    EXPECT_EQ(r.movidas, 1);
    EXPECT_EQ(Onde(5001), QStringLiteral("L101"));
    EXPECT_EQ(Onde(5003), QStringLiteral("L202"));
}

TEST_F(ExpedidosTest, ALocalOrderWithoutItemsCountsAsLocal) {
    auto& t = Servico();
    // The last argument asks for the order as a destination.
    const auto pedido = t.LocalizaPedido(30, true);
    EXPECT_EQ(pedido.banco, Banco::Local);
    EXPECT_EQ(pedido.razaoSocial, QStringLiteral("Açougue Dois"));
    // Order 30 has no item, yet as a destination it is still placed in the local database, with
    // the description that stands for all items.
    const auto item = t.LocalizaItem(30, QStringLiteral("0"), true);
    EXPECT_EQ(item.banco, Banco::Local);
    EXPECT_EQ(item.descricao, QStringLiteral("<Todos>"));
    // As an origin it has no item anywhere.
    EXPECT_EQ(t.LocalizaItem(30, QStringLiteral("0"), false).banco, Banco::Nenhum);
    // A destination without items can receive nothing: both boxes stay, and their common product
    // is listed once.
    const auto r = t.TransferirCaixas(soAs(t.Caixas(Banco::Local, 10, QStringLiteral("1")), {"5001", "5002"}),
                                      10, 30, 0, Banco::Local, Banco::Local);
    EXPECT_EQ(r.movidas, 0);
    EXPECT_EQ(r.produtosFaltando,
              QStringLiteral("Os seguintes produtos não estão cadastrados no pedido destino e não "
                             "puderam ser transferidos.\r00000001 - Picanha"));
    // A control row belongs to a box that moved, and none did.
    EXPECT_EQ(ControleEtiqueta(), 0);
}

TEST_F(ExpedidosTest, OrdersAreLookedUpLocallyThenInTheMaster) {
    auto& t = Servico();
    // An empty refusal means that the destination is accepted.
    struct Caso {
        qint64 origem, destino;
        QString recusa;
    };
    // Order 40 exists but is invoiced, so it is refused with the same text as 999, which is in
    // neither database. Order 70 is accepted from the master, and equal orders are refused there
    // as well.
    for (const Caso& c : {Caso{10, 10, edocs::expedidos::kPedidosIguais},
                          Caso{10, 40, edocs::expedidos::kPedidoDestinoInexistente},
                          Caso{10, 999, edocs::expedidos::kPedidoDestinoInexistente}, Caso{10, 20, QString()},
                          Caso{10, 70, QString()}, Caso{70, 70, edocs::expedidos::kPedidosIguais}})
        EXPECT_EQ(t.RecusaDestino(c.origem, c.destino), c.recusa) << c.origem << " -> " << c.destino;
    // As an origin, the invoiced order is still found.
    EXPECT_EQ(t.LocalizaPedido(40, false).banco, Banco::Local);
    EXPECT_EQ(t.LocalizaPedido(70, false).banco, Banco::Remoto);
    EXPECT_EQ(t.LocalizaPedido(70, false).razaoSocial, QStringLiteral("Frigorífico Um"));
    EXPECT_EQ(t.LocalizaItem(80, QStringLiteral("1"), false).sequencial_item_pedido, 801);
    EXPECT_EQ(t.LocalizaItem(80, QStringLiteral("1"), false).descricao, QStringLiteral("Picanha"));
    // Order 80 exists in the master but has no item of product 2, so the lookup finds it in no
    // database.
    EXPECT_EQ(t.LocalizaItem(80, QStringLiteral("2"), false).banco, Banco::Nenhum);
}

TEST_F(ExpedidosTest, ComposedOrSimilarProductsAskForTheManualMode) {
    auto& t = Servico();
    EXPECT_EQ(t.RestricaoDoPedido(Banco::Local, 10), edocs::expedidos::Restricao::Nenhuma);
    // Product 2 replaces product 1, the product of order 10's item, and that is enough to make the
    // order similar.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.grupo_produto (sequencial_produto, produto_substituido) VALUES (2, 1)"));
    EXPECT_EQ(t.RestricaoDoPedido(Banco::Local, 10), edocs::expedidos::Restricao::Similar);
    // The similar product is still registered: when both restrictions apply, the composed one is
    // reported.
    Sql(QStringLiteral("UPDATE xelpa_ven.produto SET romaneio_composicao = 1 WHERE sequencial_produto = 1"));
    EXPECT_EQ(t.RestricaoDoPedido(Banco::Local, 10), edocs::expedidos::Restricao::Composto);
    EXPECT_TRUE(t.ModoManual(10));
    // The master's orders are decided on the local database: automatic.
    Mestre().Sql(QStringLiteral("UPDATE xelpa_ven.produto SET romaneio_composicao = 1"));
    EXPECT_FALSE(t.ModoManual(70));
    EXPECT_EQ(t.RestricaoDoPedido(Banco::Remoto, 70), edocs::expedidos::Restricao::Composto);

    // In manual mode an undo moves nothing and is refused while the destination holds a box.
    t.TransferirCaixas(t.Caixas(Banco::Local, 10, QStringLiteral("1")), 10, 20, 0, Banco::Local,
                       Banco::Local);
    EXPECT_FALSE(t.DesfazerTransferencia(10, 20));
    EXPECT_EQ(Onde(5001), QStringLiteral("L201"));
}

TEST_F(ExpedidosTest, TheCloseFlagIsTrueOnlyWhenTheOriginIsEmpty) {
    auto& t = Servico();
    // Order 11 starts with two boxes. One leaves at a time, so the flag is seen with two, one and
    // no boxes left.
    EXPECT_FALSE(t.FinalizadaTransferencia(11, false));
    t.TransferirCaixas(soAs(t.Caixas(Banco::Local, 11, QStringLiteral("0")), {"5011"}), 11, 20, 0,
                       Banco::Local, Banco::Local);
    EXPECT_FALSE(t.FinalizadaTransferencia(11, false));
    // The last argument is the manual mode; with a box left, both modes agree that the order is
    // not finished.
    EXPECT_FALSE(t.FinalizadaTransferencia(11, true));
    t.TransferirCaixas(t.Caixas(Banco::Local, 11, QStringLiteral("0")), 11, 20, 0, Banco::Local,
                       Banco::Local);
    EXPECT_TRUE(t.FinalizadaTransferencia(11, false));
    EXPECT_TRUE(t.FinalizadaTransferencia(11, true));
    // Manual mode: an origin without local items is never finished.
    EXPECT_FALSE(t.FinalizadaTransferencia(30, true));
    // The same order without items counts as finished in automatic mode, as there is no box left
    // to move.
    EXPECT_TRUE(t.FinalizadaTransferencia(30, false));
    // An origin of zero is no order and so is never finished, even though it holds no boxes.
    EXPECT_FALSE(t.FinalizadaTransferencia(0, false));
}

TEST_F(ExpedidosTest, BoxesCrossToTheMasterAndBack) {
    auto& t = Servico();
    ASSERT_EQ(t.RecusaDestino(10, 70), QString());
    // The boxes leave one database and enter the other, so each must be found in the master and no
    // longer locally: M701, not L101M701.
    const auto r = t.TransferirCaixas(soAs(t.Caixas(Banco::Local, 10, QStringLiteral("1")), {"5001", "5002"}),
                                      10, 70, 0, Banco::Local, Banco::Remoto);
    EXPECT_EQ(r.movidas, 2);
    EXPECT_EQ(Onde(5001), QStringLiteral("M701"));
    EXPECT_EQ(Onde(5002), QStringLiteral("M701"));
    // The copy takes the master's key, is released, and names the database user.
    EXPECT_EQ(Mestre().Sql(QStringLiteral(
                  "SELECT string_agg(id_item_pedido_lote || ':' || liberado || ':' || peso::float "
                  "|| ':' || (usuario_criacao IS NOT NULL), ',' ORDER BY numero_caixa) FROM "
                  "xelpa_ven.item_pedido_lote WHERE sequencial_item_pedido = 701")),
              QStringLiteral("9001:1:10.5:true,9002:1:20:true"));
    EXPECT_EQ(Mestre().Sql(QStringLiteral(
                  "SELECT expedido || '/' || quantidade_expedido::int FROM xelpa_ven.item_pedido "
                  "WHERE sequencial_item_pedido = 701")),
              QStringLiteral("1/3"));
    EXPECT_EQ(ControleEtiqueta(), 2);

    // Within the master, then back home.
    t.TransferirCaixas(t.Caixas(Banco::Remoto, 80, QStringLiteral("0")), 80, 70, 0, Banco::Remoto,
                       Banco::Remoto);
    EXPECT_EQ(Onde(5080), QStringLiteral("M701"));
    EXPECT_EQ(ControleEtiqueta(), 3);
    // The undo takes every box that is on order 70, whatever order it came from. Box 5080
    // therefore goes to order 10 too, and not back to 80.
    EXPECT_TRUE(t.DesfazerTransferencia(10, 70));
    EXPECT_EQ(Onde(5001), QStringLiteral("L101"));
    EXPECT_EQ(Onde(5002), QStringLiteral("L101"));
    EXPECT_EQ(Onde(5080), QStringLiteral("L101"));
    // Coming home gives the boxes new keys from the local sequence, starting at 2001; the old 1001
    // and 1002 are not restored.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT min(id_item_pedido_lote) FROM xelpa_ven.item_pedido_lote WHERE "
                                    "numero_caixa IN (5001, 5002, 5080)")),
              QStringLiteral("2001"));
    EXPECT_EQ(Mestre().Sql(QStringLiteral("SELECT count(*) FROM xelpa_ven.item_pedido_lote")),
              QStringLiteral("0"));
    // The boxes that came back along their own rows took those rows with them; 5080's came new.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.controle_etiqueta WHERE numero_caixa = 5080")),
        2);
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.controle_etiqueta WHERE numero_caixa <> 5080")),
        0);
}

TEST_F(ExpedidosTest, AMoveCommitsOnlyWhatItBegan) {
    auto& t = Servico();
    {
        // The caller's transaction is already open when the move starts. The move must join it and
        // leave the commit to the caller.
        db::UnitOfWork antes(Db());
        // A change made before the move, in the same transaction: if the move committed on its
        // own, this client would survive the rollback.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social) VALUES (77, 'Antes')"));
        t.TransferirCaixas(soAs(t.Caixas(Banco::Local, 10, QStringLiteral("1")), {"5001", "5002"}), 10, 70, 0,
                           Banco::Local, Banco::Remoto);
        // Gone here, not yet there: the master sees nothing before the caller commits.
        EXPECT_EQ(Onde(5001), QString());
        // One rollback has to undo the local deletes, the copies in the master, the control rows
        // and the earlier insert.
        antes.Rollback();
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.cliente WHERE codigo_cliente = 77")), 0);
    EXPECT_EQ(Onde(5001), QStringLiteral("L101"));
    EXPECT_EQ(Onde(5002), QStringLiteral("L101"));
    EXPECT_EQ(ControleEtiqueta(), 0);
}

TEST_F(ExpedidosTest, TheMasterKilledInTheMiddleOfAMoveLeavesBothAsTheyWere) {
    auto& t = Servico();
    // The master's side of the link dies once the first box has been copied there.
    testsupport::ExecSql(
        QStringLiteral("CREATE FUNCTION public.derruba() RETURNS trigger LANGUAGE plpgsql "
                       "SECURITY DEFINER AS $$ DECLARE p integer; BEGIN "
                       "SELECT pid INTO p FROM pg_stat_activity WHERE datname = '%1' AND usename = '%2'; "
                       "IF p IS NULL THEN RAISE EXCEPTION 'no link to kill'; END IF; "
                       "PERFORM pg_terminate_backend(p, 5000); RETURN NULL; END $$")
            .arg(Mestre().Nome(), Mestre().Usuario()));
    // A box is copied to the master before its local row is deleted, so a trigger on that delete
    // strikes just after the first copy. It waits up to five seconds for the link's session to
    // end, so that the move goes on with a dead link.
    testsupport::ExecSql(
        QStringLiteral("CREATE TRIGGER derruba AFTER DELETE ON xelpa_ven.item_pedido_lote FOR EACH ROW "
                       "EXECUTE FUNCTION public.derruba()"));
    // The failure reaches the caller as an exception instead of a shorter count of moved boxes.
    EXPECT_ANY_THROW(
        t.TransferirCaixas(soAs(t.Caixas(Banco::Local, 10, QStringLiteral("1")), {"5001", "5002"}), 10, 70, 0,
                           Banco::Local, Banco::Remoto));
    // There was no outer transaction, so the move began this one and must also close it when it
    // fails.
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Onde(5001), QStringLiteral("L101"));
    EXPECT_EQ(Onde(5002), QStringLiteral("L101"));
    EXPECT_EQ(
        Mestre().Sql(QStringLiteral("SELECT count(*) FROM xelpa_ven.item_pedido_lote WHERE numero_caixa IN "
                                    "(5001, 5002)")),
        QStringLiteral("0"));
    EXPECT_EQ(ControleEtiqueta(), 0);
    // The item keys are written inside the same transaction and vanish with it, unlike after a
    // move that succeeds.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave IN (1, 2)")), 0);

    // The link comes back for the next move.
    testsupport::ExecSql(QStringLiteral("DROP TRIGGER derruba ON xelpa_ven.item_pedido_lote"));
    // The same service object is used again: a broken link must not keep later moves from reaching
    // the master.
    t.TransferirCaixas(soAs(t.Caixas(Banco::Local, 10, QStringLiteral("1")), {"5001", "5002"}), 10, 70, 0,
                       Banco::Local, Banco::Remoto);
    EXPECT_EQ(Onde(5001), QStringLiteral("M701"));
}

} // namespace expedidostest
