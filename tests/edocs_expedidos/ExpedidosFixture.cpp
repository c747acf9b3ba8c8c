/*
 * Builds and takes down the pair of linked databases on which the box transfer tests run. SetUp
 * links the master, puts the same clients, products and compositions in both databases, gives each
 * its own orders and boxes, and creates the service last, over the local connection. TearDown
 * undoes this in reverse order. Onde then reads both databases, so that a test can tell where a
 * box ended up.
 */
#include "edocs_expedidos/ExpedidosFixture.h"

namespace expedidostest {

namespace {

// The keys must be equal on both sides, as boxes that cross keep their product number. The
// compositions form a chain of two steps, 50 to 40 to 30.
const char* kComum =
    "INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social) VALUES (1, 'Frigorífico Um'), (2, 'Açougue "
    "Dois');"
    "INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (1, '1', "
    "'Picanha'), "
    "(2, '2', 'Alcatra'), (30, '30', 'Corte'), (40, '40', 'Meio'), (50, '50', 'Peca'), (99, '99', 'Avulso');"
    "INSERT INTO xelpa_ven.composicao (sequencial_produto, sequencial_produto_filho) VALUES (50, 40), (40, "
    "30);";

} // namespace

void ExpedidosTest::SetUp() {
    ScriptedDbTest::SetUp();
    if (IsSkipped())
        return;
    m_mestre.emplace();
    testsupport::ExecSql(QString::fromUtf8(kComum));
    Mestre().Sql(QString::fromUtf8(kComum));
    // The key sequence is moved to 2000, so the next local box gets 2001, well apart from the keys
    // given by hand.
    testsupport::ExecSql(QStringLiteral(
        "INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_cliente, situacao) VALUES (10, 1, 'A'), "
        "(11, 1, 'A'), (20, 2, 'A'), (30, 2, 'A'), (40, 2, 'F');"
        "INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto) "
        "VALUES "
        "(101, 10, 1), (111, 11, 1), (201, 20, 1), (202, 20, 50);"
        "INSERT INTO xelpa_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, "
        "sequencial_produto, quantidade, peso, liberado) VALUES (1001, 101, 5001, 1, 1, 10.5, 0), "
        "(1002, 101, 5002, 1, 2, 20, 0), (1003, 101, 5003, 30, 1, 5, 0), (1004, 101, 5004, 99, 1, 1, 0), "
        "(1005, 101, 5005, 99, 1, 1, 0), (1011, 111, 5011, 1, 1, 1, 0), (1012, 111, 5012, 1, 1, 1, 0);"
        "SELECT setval('xelpa_ven.sq_item_pedido_lote', 2000)"));
    // The master's sequence starts elsewhere: a key from 9001 on shows that a box was written
    // there.
    Mestre().Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_cliente, situacao) VALUES (70, 1, 'A'), "
        "(80, 2, 'A');"
        "INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto) "
        "VALUES "
        "(701, 70, 1), (801, 80, 1);"
        "INSERT INTO xelpa_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, "
        "sequencial_produto, quantidade) VALUES (8080, 801, 5080, 1, 4);"
        "SELECT setval('xelpa_ven.sq_item_pedido_lote', 9000)"));
    m_servico.emplace(Db());
}

void ExpedidosTest::TearDown() {
    // The service goes before the databases it works on.
    m_servico.reset();
    m_mestre.reset();
    ScriptedDbTest::TearDown();
}

// string_agg gives NULL when no row matches, which reads as an empty text; a box found on two
// items would show both, as in L101,201.
QString ExpedidosTest::Onde(int numeroCaixa) {
    const QString sql = QStringLiteral("SELECT string_agg(sequencial_item_pedido::text, ',') FROM "
                                       "xelpa_ven.item_pedido_lote WHERE numero_caixa = %1")
                            .arg(numeroCaixa);
    const QString local = Scalar(sql);
    const QString mestre = Mestre().Sql(sql);
    return (local.isEmpty() ? QString() : QStringLiteral("L") + local) +
           (mestre.isEmpty() ? QString() : QStringLiteral("M") + mestre);
}

} // namespace expedidostest
