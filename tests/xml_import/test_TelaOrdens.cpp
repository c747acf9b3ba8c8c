// The importer's screen over its purchase orders and cost distribution, driven as a clerk does: an
// order picked in the search dialog, a material typed into the item grid and applied by the order,
// the distribution rows typed with the account search and F3, the retained-ST format chosen from its
// list, the item's description opened in its memo, the order removed; a picture of the side groups.

#include "OrdensTeste.h"
#include "framework/U_PesquisaGlobal5.h"
#include "support/TestOutput.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace xml_import_teste;
using xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;

namespace {

class TelaOrdens : public ImportacaoComOrdens {
protected:
    // The search dialog: the row whose `coluna` reads `escolha` is chosen; the dialog's width noted.
    void EscolheNaPesquisa(const char* coluna, const QString& escolha) {
        modais.Drive(QStringLiteral("F_PesquisaGlobal5"), [this, coluna, escolha](QDialog& dlg) {
            larguraPesquisa = dlg.width();
            db::Query& q = *static_cast<xelpa::TF_PesquisaGlobal5&>(dlg).Query;
            ASSERT_TRUE(q.Locate(QString::fromUtf8(coluna), escolha)) << coluna;
            testsupport::Clica(dlg, QStringLiteral("B_OK"));
        });
    }
    int larguraPesquisa = 0;
};

} // namespace

TEST_F(TelaOrdens, OrdensEDistribuicaoNaTela) {
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo form(nullptr, &fonte);
    MostraTela(form, Fixture(kNFeOrdens), "NFE", kEmpresaOrdens);
    ImportadorXml& imp = form.Importador();
    form.gbOrdemCompra->setVisible(true); // what an NF-e's category shows
    EscreveItens(imp, {{"A-1", "6102", "000", "100", "LT"}, {"B-2", "6102", "000", "2", "KG"}});
    ui::DBGrid& itens = *form.cxGrid1DBBandedTableView1;
    db::MemDataSet& d = imp.RxMemoryData;
    auto linha = [&](const char* de) {
        EXPECT_TRUE(d.Locate(QStringLiteral("ProdutoDe"), QLatin1String(de))) << de;
        return d.CurrentRow();
    };

    // The direct order of the issuer's branch, picked in the search.
    EscolheNaPesquisa("Ordem Compra", QStringLiteral("2026/2"));
    form.b_add_ordem->click();
    EXPECT_EQ(larguraPesquisa, 750);
    EXPECT_EQ(form.view_OC->model()->rowCount(), 1);
    EXPECT_EQ(form.view_OC->model()->index(0, 1).data().toString(), "2");
    EXPECT_EQ(form.view_OC->ColumnCount(), 4); // each of the list's columns once
    EXPECT_EQ(form.Memo_OrdemCompra->toPlainText(), "2026/2");
    EXPECT_FALSE(form.Memo_OrdemCompra->isVisible());
    EXPECT_FALSE(form.Memo_OrdemCompra->isEnabled());

    // A material typed: the order makes it of direct application in the company's warehouse, and
    // its cost lines (300 and 100) split the item's 1050.00.
    Digita(itens, linha("A-1"), "ProdutoPara", QStringLiteral("990105"));
    QCoreApplication::processEvents();
    ASSERT_EQ(d.FieldByName(QStringLiteral("ProdutoPara")).AsString(), "990105");
    EXPECT_EQ(d.FieldByName(QStringLiteral("AplicacaoDireta")).AsInteger(), 1);
    EXPECT_EQ(d.FieldByName(QStringLiteral("CodigoAlmoxarifado")).AsString(), "990201");
    EXPECT_EQ(d.State(), db::DataSetState::Browse);
    EXPECT_TRUE(form.GBDistribuicao->isVisible());
    ui::DBGrid& dist = *form.cxGridDBDistribuicaoFinanceira;
    ASSERT_EQ(dist.model()->rowCount(), 2);
    EXPECT_EQ(dist.FooterText(dist.ColumnByField(QStringLiteral("Valor"))), "1.050,00");

    // A row by hand: the account typed, the cost object by F3, the value typed.
    form.BIncluirDistribuicao->click();
    EXPECT_EQ(dist.Column(dist.currentIndex().column()).fieldName, "CodigoContaContabil");
    db::MemDataSet& c = imp.RxMDistribuicaoCusto;
    const int nova = c.CurrentRow();
    Digita(dist, nova, "CodigoContaContabil", QStringLiteral("4104"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("ContaContabil")).AsString(), "Fretes (plano)");
    EscolheNaPesquisa("Código", QStringLiteral("7002"));
    F3(dist, nova, "CodigoObjetoCusto");
    EXPECT_EQ(c.FieldByName(QStringLiteral("ObjetoCusto")).AsString(), "Desossa");
    Digita(dist, nova, "Valor", QStringLiteral("12,34"));
    c.Post();
    EXPECT_EQ(c.FieldByName(QStringLiteral("Valor")).AsBCD(), D("12.34"));
    EXPECT_EQ(dist.FooterText(dist.ColumnByField(QStringLiteral("Valor"))), "1.062,34");
    // An account typed that the chart lacks: the message, the account as it was.
    dialogs.ExpectContaining(QStringLiteral("Conta Contábil não existe!"));
    Digita(dist, nova, "CodigoContaContabil", QStringLiteral("4199"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("CodigoContaContabil")).AsString(), "4104");
    c.Cancel();

    // The other item: no direct application, no distribution shown.
    itens.setFocus();
    itens.setCurrentIndex(itens.model()->index(linha("B-2"), 0));
    EXPECT_FALSE(form.GBDistribuicao->isVisible());
    itens.setCurrentIndex(itens.model()->index(linha("A-1"), 0));
    EXPECT_TRUE(form.GBDistribuicao->isVisible());

    // The retained-ST format chosen from its list.
    itens.setCurrentIndex(
        itens.model()->index(linha("B-2"), itens.ColumnByField(QStringLiteral("FORMATO_ICMS_ST_RETIDO"))));
    QTest::keyClick(&itens, Qt::Key_F2);
    auto* lista = qobject_cast<QComboBox*>(itens.indexWidget(itens.currentIndex()));
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->count(), 3);
    lista->setCurrentIndex(2);
    QTest::keyClick(lista, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.FieldByName(QStringLiteral("FORMATO_ICMS_ST_RETIDO")).AsInteger(), 2);
    EXPECT_EQ(itens.currentIndex().data().toString(),
              "ICMS/ST Apurado no Momento da Entrada no Estabelecimento");
    d.Post();

    // The supplier's description opens in a read-only memo with its scroll bar; nothing is kept.
    itens.setCurrentIndex(
        itens.model()->index(linha("B-2"), itens.ColumnByField(QStringLiteral("ProdutoDescricao"))));
    QTest::keyClick(&itens, Qt::Key_F2);
    auto* memo = qobject_cast<QPlainTextEdit*>(itens.indexWidget(itens.currentIndex()));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText(), d.FieldByName(QStringLiteral("ProdutoDescricao")).AsString());
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QTest::keyClicks(memo, QStringLiteral("xyz"));
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_EQ(d.FieldByName(QStringLiteral("ProdutoDescricao")).AsString(), "Item 2 do fornecedor");
    d.Post();
    EXPECT_EQ(d.FieldByName(QStringLiteral("ProdutoDescricao")).AsString(), "Item 2 do fornecedor");

    itens.setCurrentIndex(itens.model()->index(linha("A-1"), 0));
    EXPECT_TRUE(testsupport::SavePicture(form, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_ordens_distribuicao_1366x768.png")));

    // The order removed once confirmed: no line left, the items as they were.
    dialogs.Expect(QStringLiteral("Confirma exclusão do registro selecionado?"), ui::mrYes);
    form.b_exclui_ordem->click();
    EXPECT_EQ(form.view_OC->model()->rowCount(), 0);
    EXPECT_TRUE(form.Memo_OrdemCompra->toPlainText().isEmpty());
    ASSERT_TRUE(d.Locate(QStringLiteral("ProdutoDe"), QStringLiteral("A-1")));
    EXPECT_EQ(d.FieldByName(QStringLiteral("AplicacaoDireta")).AsInteger(), 1);

    // The distribution's menu: Insert adds a row, Ctrl+Delete removes the current one.
    const int antes = c.RecordCount();
    form.Adiciona4->trigger();
    EXPECT_EQ(c.RecordCount(), antes + 1);
    form.Exclui4->trigger();
    EXPECT_EQ(c.RecordCount(), antes);
    EXPECT_EQ(form.Adiciona4->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(form.Exclui4->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
}
