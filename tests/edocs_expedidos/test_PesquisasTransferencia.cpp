// The searches of the transfer screen and of the cancellation dialog: what each lists, and a
// choice that goes into its field and runs the field's own check.

#include "edocs_expedidos/ExpedidosFixture.h"

#include "edocs/eDoc/U_ExportacaoProdutosExpedidos.h"
#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace expedidostest {

namespace {

// The column titles and the first column's values of a search's list.
struct Lista {
    QStringList colunas;
    QStringList valores;
};

Lista listaDe(db::Query& q) {
    Lista l;
    for (int i = 0; i < q.FieldCount(); ++i)
        l.colunas << q.Fields(i).FieldName();
    for (q.First(); !q.Eof(); q.Next())
        l.valores << q.Fields(0).AsString();
    q.First();
    return l;
}

} // namespace

// F3 in an order field searches the local orders even while the field's button is disabled; a
// destination is never an invoiced order. The chosen order goes into the field and is looked up.
TEST_F(ExpedidosTest, F3NoPedidoPesquisaOsPedidosLocais) {
    struct Caso {
        bool destino;
        QStringList colunas;
        QStringList pedidos;
        int escolhido;
        const char* cliente;
    };
    const Caso casos[] = {
        {false,
         {QStringLiteral("Pedido"), QStringLiteral("Nr. Pedido"), QStringLiteral("Data Emissão"),
          QStringLiteral("Cliente")},
         {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("20"), QStringLiteral("30"),
          QStringLiteral("40")},
         11,
         "Frigorífico Um"},
        {true,
         {QStringLiteral("Pedido"), QStringLiteral("Data Emissão"), QStringLiteral("Cliente")},
         {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("20"), QStringLiteral("30")},
         20,
         "Açougue Dois"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.destino ? "destino" : "origem");
        edocs::TF_ExportacaoProdutosExpedidos tela;
        tela.show();
        QLineEdit* campo = c.destino ? tela.nedtPedDestino : tela.nedtPedOrigem;
        EXPECT_FALSE((c.destino ? tela.btnPsqPedDestino : tela.btnPsqPedOrigem)->isEnabled());
        Lista lista;
        modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [&](QDialog& d) {
            db::Query& q = *static_cast<xelpa::TF_PesquisaGlobal2&>(d).Query;
            lista = listaDe(q);
            ASSERT_TRUE(q.Locate(QStringLiteral("Pedido"), c.escolhido));
            testsupport::Clica(d, QStringLiteral("B_OK"));
        });
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_F3);
        EXPECT_EQ(lista.colunas, c.colunas);
        lista.valores.sort();
        EXPECT_EQ(lista.valores, c.pedidos);
        EXPECT_EQ(campo->text(), QString::number(c.escolhido));
        EXPECT_EQ((c.destino ? tela.lblPedidoDestino : tela.lblPedidoOrigem)->text(),
                  QString::fromUtf8(c.cliente));
    }
}

// An item search lists the products of the order in its group's field; the chosen one fills the
// item field, its description and the group's box list. A cancelled search changes nothing.
TEST_F(ExpedidosTest, OBotaoDoItemPesquisaOsItensDoPedido) {
    edocs::TF_ExportacaoProdutosExpedidos tela;
    tela.show();
    tela.nedtPedDestino->setText(QStringLiteral("20"));
    xelpa::ExecutaOnExitDe(tela.nedtPedDestino);
    tela.b_item_destino->setEnabled(true);
    Lista lista;
    modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [&](QDialog& d) {
        db::Query& q = *static_cast<xelpa::TF_PesquisaGlobal2&>(d).Query;
        lista = listaDe(q);
        ASSERT_TRUE(q.Locate(QStringLiteral("Produto"), QStringLiteral("50")));
        testsupport::Clica(d, QStringLiteral("B_OK"));
    });
    tela.b_item_destino->click();
    EXPECT_EQ(lista.colunas, (QStringList{QStringLiteral("Produto"), QStringLiteral("Descrição")}));
    lista.valores.sort();
    EXPECT_EQ(lista.valores, (QStringList{QStringLiteral("1"), QStringLiteral("50")}));
    EXPECT_EQ(tela.Edt_ItemDestino->text(), u"50");
    EXPECT_EQ(tela.Lb_ItemDestino->text(), u"Peca");

    modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [](QDialog& d) { d.reject(); });
    tela.b_item_destino->click();
    EXPECT_EQ(tela.Edt_ItemDestino->text(), u"50");

    // The screen by hand, both lists open, as a picture.
    tela.nedtPedOrigem->setText(QStringLiteral("10"));
    xelpa::ExecutaOnExitDe(tela.nedtPedOrigem);
    tela.Edt_ItemOrigem->setText(QStringLiteral("1"));
    xelpa::ExecutaOnExitDe(tela.Edt_ItemOrigem);
    EXPECT_EQ(tela.DBGridOrigem->rowCount(), 5);
    tela.resize(1366, 768);
    EXPECT_TRUE(tela.grab().save(testsupport::TestOutputPath(
        QStringLiteral("edocs_expedidos"), QStringLiteral("transferencia_caixas_1366x768.png"))));
}

} // namespace expedidostest
