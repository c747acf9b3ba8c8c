// The demo's box transfer over its master database: the demo's scripts of both databases, loaded
// into a test's pair, give a local order whose boxes move to an order that lives in the master.

#include "edocs_expedidos/ExpedidosFixture.h"

#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using edocs::expedidos::Banco;

namespace expedidostest {

namespace {

QString texto(const QString& arquivo) {
    QFile f(QStringLiteral(XELPA_SOURCE_DIR "/db/demo/") + arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + arquivo.toStdString());
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST_F(ExpedidosTest, ADemoMovesItsBoxesToTheMasterDatabase) {
    // The demo's own clients, which the local order names.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social) VALUES "
        "(301, 'Supermercado Bom Preço Londrina Ltda'), (302, 'Açougue e Mercearia São Jorge Ltda')"));
    testsupport::ExecSql(texto(QStringLiteral("63_transferencia_caixas.sql")));
    const QDir mestre(QStringLiteral(XELPA_SOURCE_DIR "/db/demo/master"));
    for (const QString& arquivo : mestre.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        Mestre().Sql(texto(QStringLiteral("master/") + arquivo));
    // The demo's link login works for the master's company; this test's link has a login of its own.
    Mestre().Sql(
        QStringLiteral("INSERT INTO xelpa.usuario_empresa (usuario, codigo_empresa) VALUES ('%1', 1)")
            .arg(Mestre().Usuario().toUpper()));

    auto& t = Servico();
    EXPECT_EQ(t.LocalizaPedido(97001, false).banco, Banco::Local);
    const auto destino = t.LocalizaPedido(97101, true);
    EXPECT_EQ(destino.banco, Banco::Remoto);
    EXPECT_EQ(destino.razaoSocial, QStringLiteral("Distribuidora de Carnes Litoral Ltda"));
    EXPECT_FALSE(t.ModoManual(97001));
    const auto caixas = t.Caixas(Banco::Local, 97001, QStringLiteral("0"));
    ASSERT_EQ(caixas.size(), 4u);
    const auto r = t.TransferirCaixas(caixas, 97001, 97101, 0, Banco::Local, Banco::Remoto);
    EXPECT_EQ(r.movidas, 4);
    EXPECT_TRUE(r.produtosFaltando.isEmpty()) << r.produtosFaltando.toStdString();
    EXPECT_EQ(Onde(9700101), QStringLiteral("M971011"));
    EXPECT_EQ(Onde(9700104), QStringLiteral("M971012"));
    EXPECT_TRUE(t.FinalizadaTransferencia(97001, false));
    // The master's own order with boxes is an origin too.
    EXPECT_EQ(t.Caixas(Banco::Remoto, 97102, QStringLiteral("097001")).size(), 2u);

    EXPECT_TRUE(t.DesfazerTransferencia(97001, 97101));
    EXPECT_EQ(Onde(9700101), QStringLiteral("L970011"));
    EXPECT_EQ(ControleEtiqueta(), 0);
}

} // namespace expedidostest
