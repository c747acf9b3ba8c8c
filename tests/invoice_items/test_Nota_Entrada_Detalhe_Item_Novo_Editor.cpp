// The item editor opened from the invoice editor as a user opens it: "Modifica" on an item of a
// demo invoice changes and saves the row, "Adiciona" stores a new item, and reopening shows what
// was saved. Each test works on its own copy of the demo installation.
#include "support/DemoFixture.h"

#include "framework/C_Global_Form.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"
#include "platform/core/Decimal.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/PageControl.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QAction>
#include <QGroupBox>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace xelpa;
using invoice_items::F_Nota_Entrada_Detalhe_Item_Novo;
using invoice_items::TF_Nota_Entrada_Detalhe_Item_Novo;

namespace {

// The tests run inside nested modal windows. A test registers a driver for a form by its name,
// then triggers the action that shows the form, and the driver works on it until it closes. The
// checks therefore sit in lambdas, and a failed ASSERT in one leaves only that lambda, not the
// whole test.
class EditorItemTest : public registro::DemoTest {
protected:
    // Google Test calls this before each test, so no test starts with a form left over from the
    // one before.
    void SetUp() override {
        DemoTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function. Without
        // this check the code below would go on to open forms on an installation that was not set
        // up.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The list comes first: every later step positions it on an invoice and hands its query to
        // the editor.
        lista = Abre(false);
        editor = F_Nota_Entrada_Detalhe_Novo;
        ASSERT_TRUE(editor);
        // The cast gives access to the members of the concrete class, such as its tab pages and
        // buttons. It is not checked at run time, so the global has to hold exactly this class.
        item = static_cast<TF_Nota_Entrada_Detalhe_Item_Novo*>(F_Nota_Entrada_Detalhe_Item_Novo);
        ASSERT_TRUE(item);
    }

    void TearDown() override {
        // The list form goes before the base class takes down what the form was opened on.
        lista.reset();
        DemoTest::TearDown();
    }

    // An open invoice of the demo with items, its first item and that item's material and warehouse.
    struct Nota {
        // Both keys start at 0, which stands for "none found".
        int nota = 0;
        int item = 0;
    };
    Nota NotaAberta() {
        Nota n;
        n.nota = NotaAbertaComItens();
        // Taking the lowest key makes the choice repeatable. For an invoice without items min()
        // gives NULL, which toInt() turns into 0, so a test can check for a value above 0.
        n.item = Scalar(QStringLiteral("SELECT min(sequencial_item_entrada) FROM xelpa_mat.item_entrada "
                                       "WHERE sequencial_nota_entrada = %1")
                            .arg(n.nota))
                     .toInt();
        return n;
    }

    // Shows the invoice editor on the invoice; `driver` works on it while it is open.
    void Altera(int nota, const ui::ScriptedModals::Driver& driver) {
        // The editor receives the list's query as it stands, so the list has to be on the wanted
        // invoice before AlteraRegistro is called.
        Posiciona(*lista, nota);
        // Registered before the form is shown: AlteraRegistro returns only when the editor is
        // left, which is too late to hand over a driver.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), driver);
        editor->AlteraRegistro(*lista->Q_Nota_Entrada);
    }

    // Opens the item editor on the current item with "Modifica"; `driver` works on it.
    void ModificaItem(const ui::ScriptedModals::Driver& driver) {
        // The same order as for the invoice editor: the click opens a second modal form on top of
        // it, and its driver has to be waiting by then. The call returns when the item editor has
        // closed, so a driver must close it itself.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), driver);
        editor->b_modifica_item->click();
    }

    // The item editor on item `chave` of invoice `nota`; the invoice editor is left afterwards.
    // `cabecalhoAlterado`: the item changed the header (its discount), which is then discarded.
    void AbreItem(int nota, int chave, const ui::ScriptedModals::Driver& driver,
                  bool cabecalhoAlterado = false) {
        Altera(nota, [&](QDialog&) {
            // "Modifica" works on the current row of the item query, so the row is looked up
            // before the button is clicked.
            ASSERT_TRUE(editor->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), chave));
            ModificaItem(driver);
            // By now the item editor is closed, and this answer is for the invoice editor's own
            // question. It has to be announced before the click that raises it.
            if (cabecalhoAlterado)
                dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            editor->B_Sair->click();
        });
    }

    // Several statements separated by ";".
    void Varias(const QString& sql) {
        // The text is cut at every ";", so no literal inside a statement may contain one. Callers
        // fill in their %1 and %2 before the cut, which is why one argument can serve several
        // statements. Blank pieces, such as the one after a final ";", are skipped.
        for (const QString& comando : sql.split(u';', Qt::SkipEmptyParts))
            if (!comando.trimmed().isEmpty())
                Sql(comando);
    }

    // The field belongs to the current row of the invoice editor's query. The item editor works on
    // that same row, so a test can set a value here that the form then uses, and read here what
    // the form worked out.
    db::Field& Campo(const char* nome) { return editor->Q_Item_Entrada->FieldByName(QLatin1String(nome)); }
    // Normalized drops trailing zeros, so the expected texts do not depend on a field's scale:
    // 22.50 reads "22.5" and 25.00 reads "25".
    QString Valor(const char* nome) { return Campo(nome).AsBCD().Normalized().ToString(); }

    // Owned by the fixture and released in TearDown; the two pointers below are only borrowed from
    // the forms' globals.
    std::unique_ptr<TF_Nota_Entrada_Novo> lista;
    EditorNotaEntrada* editor = nullptr;
    TF_Nota_Entrada_Detalhe_Item_Novo* item = nullptr;
};

TEST_F(EditorItemTest, FrameHoldsEveryTabPage) {
    // findChild searches all levels by object name, so pages of nested page controls are found
    // too. Only their existence is checked, not whether they show; the name is printed for a page
    // that is missing.
    for (const char* nome : {"TabSheet10", "TSICMSST", "TabSheet12", "TabSheet13", "TabSheet14", "TabIVA",
                             "tbDifal", "tbPrevidencia", "TabSheet2", "TabLoteValidade", "TabSheet1",
                             "TS_Importacao", "pcPatrimonio", "TabSheet9", "TabSheet7", "tsCiap"})
        EXPECT_TRUE(item->findChild<QWidget*>(QLatin1String(nome))) << nome;
    EXPECT_EQ(item->windowTitle(), QStringLiteral("Detalhes Item Entrada"));
}

TEST_F(EditorItemTest, ModifiedItemIsSavedAndShownAgain) {
    const Nota n = NotaAberta();
    // Stops here if the invoice gave no item, since key 0 would make the later lookups fail for
    // the wrong reason.
    ASSERT_GT(n.item, 0);
    Altera(n.nota, [&](QDialog&) {
        ASSERT_TRUE(editor->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), n.item));
        ModificaItem([&](QDialog&) {
            // The form has to show the product of the item that was located, so its text is held
            // against the stored row and not against a fixed code.
            EXPECT_EQ(item->DBEdit1->text().toInt(),
                      Scalar(QStringLiteral("SELECT codigo_material FROM xelpa_mat.item_entrada "
                                            "WHERE sequencial_item_entrada = %1")
                                 .arg(n.item))
                          .toInt());
            // The product of a stored item is not changed here.
            EXPECT_FALSE(item->b_fornecedor->isEnabled());
            // The value is written through the form's own data source, the path its bound controls
            // use, so that B_Grava has a change to store.
            item->DS_Item_Entrada->GetDataSet()
                ->FieldByName(QStringLiteral("DETALHES"))
                .SetValue(QStringLiteral("Conferido na doca 3"));
            // Saving also closes the item editor, which ends this driver and lets the invoice
            // editor go on.
            item->B_Grava->click();
            EXPECT_FALSE(item->isVisible());
        });
        // The item is looked up again after the save instead of relying on where the query was
        // left.
        ASSERT_TRUE(editor->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), n.item));
        ModificaItem([&](QDialog&) {
            // The second opening happens in the same invoice editor session, so it shows that the
            // row there carries the new text. The query after the editor closes shows that the
            // text also reached the database.
            EXPECT_EQ(item->DS_Item_Entrada->GetDataSet()->FieldByName(QStringLiteral("DETALHES")).AsString(),
                      QStringLiteral("Conferido na doca 3"));
            item->B_Sair->click();
        });
        editor->B_Sair->click();
    });
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT detalhes FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada = %1")
                         .arg(n.item)),
              QStringLiteral("Conferido na doca 3"));
}

TEST_F(EditorItemTest, CompanyCountryAndSupplierCountryChooseTheTaxTabs) {
    // One combination of the two countries and what the item editor shows for it.
    struct Caso {
        int paisEmpresa;
        int paisFornecedor;
        bool brasileiros; // ICMS, ICMS ST, IPI, PIS/COFINS, ISS and the six credit switches
        bool tributacao;  // the "Tributação" group
    };
    // The rule behind the table: the first group shows exactly when the company's country is 55,
    // whatever the supplier's is. The "Tributação" group is hidden in just one combination,
    // company 55 with a supplier from elsewhere (55 / 249); with company 5860 it shows for both
    // suppliers.
    const Caso casos[] = {
        {55, 55, true, true}, {5860, 55, false, true}, {55, 249, true, false}, {5860, 249, false, true}};
    const Nota n = NotaAberta();
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.paisEmpresa << " / " << c.paisFornecedor);
        // Set before the editors open, because the choice of tabs is checked as soon as the item
        // editor shows.
        Config(QStringLiteral("CODIGO_PAIS_EMPRESA"), QString::number(c.paisEmpresa));
        Altera(n.nota, [&](QDialog&) {
            // The supplier's country is changed only in the list's open row, not in the table.
            // That leaves the header modified, which is why Cancela is called further down.
            lista->Q_Nota_Entrada->FieldByName(QStringLiteral("CODIGO_PAIS")).SetValue(c.paisFornecedor);
            ASSERT_TRUE(editor->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), n.item));
            ModificaItem([&](QDialog&) {
                for (QWidget* aba :
                     {item->TabSheet10, item->TSICMSST, item->TabSheet12, item->TabSheet13, item->TabSheet14})
                    EXPECT_EQ(item->PageControl4->TabVisible(aba), c.brasileiros)
                        << aba->objectName().toStdString();
                // The list type is spelled out because the members need not share one widget
                // class, and a bare braced list of mixed pointers would not compile. isHidden
                // tells whether the control itself was hidden; isVisible would also be false for
                // one lying on a page that is not in front.
                for (QWidget* w :
                     std::initializer_list<QWidget*>{item->cbIcms, item->cbIpi, item->cbPis, item->cbCofins,
                                                     item->CBICMSST, item->cbxDifAliquota})
                    EXPECT_EQ(!w->isHidden(), c.brasileiros) << w->objectName().toStdString();
                // The IVA page is the counterpart of the five pages above: it shows exactly when
                // they do not.
                EXPECT_EQ(item->PageControl4->TabVisible(item->TabIVA), !c.brasileiros);
                // The page in front has to be one that shows, so it changes with the company's
                // country as well.
                EXPECT_EQ(item->PageControl4->ActivePage(), c.brasileiros ? item->TabSheet10 : item->TabIVA);
                EXPECT_EQ(!item->GroupBox1->isHidden(), c.tributacao);
                item->B_Sair->click();
            });
            // Drops the country set on the header above, so that the invoice editor can be left
            // without a question and the next case starts from the stored row.
            editor->Cancela();
            editor->B_Sair->click();
        });
    }
}

TEST_F(EditorItemTest, ClosedOrAnalysedInvoiceShowsItsItemsReadOnly) {
    // Both situations have to lock the item in the same way, so one body checks them.
    for (const char* situacao : {"F", "O"}) {
        SCOPED_TRACE(situacao);
        // Chosen anew in each pass, because a pass ends by setting its invoice to situation X.
        const Nota n = NotaAberta();
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET situacao = '%1' WHERE sequencial_nota_entrada = %2")
                .arg(QLatin1String(situacao))
                .arg(n.nota));
        AbreItem(n.nota, n.item, [&](QDialog&) {
            // The edits are read-only while the save and new buttons and the save action are
            // disabled, so both typing and storing are blocked.
            EXPECT_TRUE(item->DBEdit13->isReadOnly());
            EXPECT_TRUE(item->DBEdit3->isReadOnly());
            EXPECT_FALSE(item->B_Grava->isEnabled());
            EXPECT_FALSE(item->B_Novo->isEnabled());
            EXPECT_FALSE(item->Grava1->isEnabled());
            // What was touched is dropped without a question.
            Campo("DETALHES").SetValue(QStringLiteral("alterado"));
            // No question is announced before this click, although a field was just changed: a
            // locked item has to close without asking.
            item->B_Sair->click();
            EXPECT_FALSE(item->isVisible());
        });
        // Read from the table after both editors have closed, to show that the change made above
        // never got there.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(detalhes, '') FROM xelpa_mat.item_entrada "
                                        "WHERE sequencial_item_entrada = %1")
                             .arg(n.item)),
                  QString());
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET situacao = 'X' WHERE sequencial_nota_entrada = %1")
                .arg(n.nota));
    }
}

TEST_F(EditorItemTest, CategoryWithoutStockOrOrdersHasNoQuantities) {
    // The next statements change the category and also remove the order deliveries and the return
    // report link, since the title speaks of a category without stock or orders.
    const Nota n = NotaAberta();
    // Services taken: no stock; the invoice delivers no order and has no return report.
    Varias(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = 8 "
                          "WHERE sequencial_nota_entrada = %1; "
                          "DELETE FROM xelpa_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = %1; "
                          "UPDATE xelpa_ven.boletim_ocorrencia_dev SET sequencial_nota_entrada = NULL "
                          "WHERE sequencial_nota_entrada = %1")
               .arg(n.nota));
    AbreItem(n.nota, n.item, [&](QDialog&) {
        // All five entries have to be disabled, the discount ones as well as quantity and price.
        for (QWidget* w : std::initializer_list<QWidget*>{item->DBEdit19, item->DBEdit13, item->DBEdit3,
                                                          item->DBEdit12, item->DBEdit17})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // The stored item may have had amounts. Merely opening it under this category has to set
        // them to zero.
        for (const char* c :
             {"QUANTIDADE_CONVERSAO", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM", "VALOR_DESCONTO_ITEM"})
            EXPECT_EQ(Valor(c), QStringLiteral("0")) << c;
        // The driver typed nothing, yet the question comes: zeroing the amounts on opening already
        // changed the row. Answering no leaves the stored item as it was.
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        item->B_Sair->click();
    });
}

TEST_F(EditorItemTest, ValuesFollowQuantityPriceAndDiscount) {
    const Nota n = NotaAberta();
    AbreItem(n.nota, n.item, [&](QDialog&) {
        // Set straight in the field, so nothing is worked out yet; the exit from the price field
        // below does that with this quantity.
        Campo("QUANTIDADE_CONVERSAO").SetValue(10);
        // Typing alone is not enough: the values are recomputed when the control is left, so each
        // entry is followed by SaiDoControle. The text uses the decimal comma.
        testsupport::Digita(*item, QStringLiteral("DBEdit3"), QStringLiteral("2,50"));
        xelpa::SaiDoControle(item->DBEdit3);
        testsupport::Digita(*item, QStringLiteral("DBEdit12"), QStringLiteral("10"));
        xelpa::SaiDoControle(item->DBEdit12);
        // 10 units at 2,50 make 25, and the 10 typed in DBEdit12 is a percentage: 25 less 2,50 is
        // 22.5.
        EXPECT_EQ(Valor("VALOR_MERCADORIA"), QStringLiteral("22.5"));
        // The total is checked as a sum of its parts, goods plus IPI plus ICMS ST, so the test
        // does not depend on the demo item's tax rates.
        EXPECT_EQ(Valor("VALOR_TOTAL"), (Campo("VALOR_MERCADORIA").AsBCD() + Campo("VALOR_IPI").AsBCD() +
                                         Campo("VALOR_ICMS_ST").AsBCD())
                                            .Normalized()
                                            .ToString());
        // A discount above the gross value is refused and dropped.
        testsupport::Digita(*item, QStringLiteral("DBEdit12"), QStringLiteral("0"));
        // Takes the percentage back to none, so the 25 expected below is 10 times 2,50 with no
        // discount left in it.
        xelpa::SaiDoControle(item->DBEdit12);
        // DBEdit17 takes an amount, not a percentage: 30 is more than the gross 25. The message
        // comes up on leaving the field, so it is announced first.
        dialogs.Expect(
            QStringLiteral("O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços."));
        testsupport::Digita(*item, QStringLiteral("DBEdit17"), QStringLiteral("30"));
        xelpa::SaiDoControle(item->DBEdit17);
        // The refused discount is set to 0, not cut down to the gross value, so the goods are
        // worth the full 25 again.
        EXPECT_EQ(Valor("VALOR_DESCONTO_ITEM"), QStringLiteral("0"));
        EXPECT_EQ(Valor("VALOR_MERCADORIA"), QStringLiteral("25"));
        item->B_Grava->click();
    });
    // The text comes straight from the database with the column's two decimals, hence "25.00" here
    // and "25" from Valor.
    EXPECT_EQ(
        Scalar(QStringLiteral(
                   "SELECT valor_mercadoria FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada = %1")
                   .arg(n.item)),
        QStringLiteral("25.00"));
}

TEST_F(EditorItemTest, ItemDiscountsMakeTheHeaderDiscount) {
    const Nota n = NotaAberta();
    // The key is drawn first because it goes into the text of the statements that create the
    // second item.
    const int outro = Scalar(QStringLiteral("SELECT nextval('xelpa_mat.sq_item_entrada')")).toInt();
    // Copying the row through a temporary table duplicates the item without naming its columns;
    // only the key and the discount differ. The items then carry discounts of 2 and 3, and 10
    // times 10 makes a gross of 100, far above any discount used here. The header starts at 0, so
    // what it shows later was worked out from the items.
    Varias(
        QStringLiteral(
            "CREATE TEMP TABLE copia AS SELECT * FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada = "
            "%1; "
            "UPDATE copia SET sequencial_item_entrada = %2, valor_desconto_item = 3; "
            "INSERT INTO xelpa_mat.item_entrada SELECT * FROM copia; DROP TABLE copia; "
            "UPDATE xelpa_mat.item_entrada SET valor_desconto_item = 2, valor_mercadoria = 100, "
            "quantidade_conversao = 10, valor_unitario_item = 10 WHERE sequencial_item_entrada = %1; "
            "UPDATE xelpa_mat.nota_entrada SET descontos = 0 WHERE sequencial_nota_entrada = %3")
            .arg(n.item)
            .arg(outro)
            .arg(n.nota));
    AbreItem(
        n.nota, n.item,
        [&](QDialog&) {
            // Replaces the item's discount of 2 by 4. With the copy's 3 the header has to come to
            // 7, which holds as long as the invoice's other items have none.
            testsupport::Digita(*item, QStringLiteral("DBEdit17"), QStringLiteral("4"));
            xelpa::SaiDoControle(item->DBEdit17);
            EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName(QStringLiteral("DESCONTOS")).AsBCD(),
                      core::Decimal(7));
            // While items carry discounts the header's discount is their sum, so it must not be
            // typed over in the invoice editor.
            EXPECT_FALSE(editor->findChild<QWidget*>(QStringLiteral("DBEdit8"))->isEnabled());
            // The stored discounts are still 2 and 3, as the 4 has not been saved, so this call
            // has to leave the header field disabled.
            item->configurarCampoDesconto(core::Chave(), -3, QStringLiteral("N"));
            EXPECT_FALSE(editor->findChild<QWidget*>(QStringLiteral("DBEdit8"))->isEnabled());
            // Clears the discounts of every item of the invoice directly in the table, behind the
            // open editors, so the next call finds none.
            Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET valor_desconto_item = 0 WHERE "
                               "sequencial_nota_entrada = %1")
                    .arg(n.nota));
            // With no item discount left, the header's own discount can be typed again.
            item->configurarCampoDesconto(core::Chave(), 0, QStringLiteral("N"));
            EXPECT_TRUE(editor->findChild<QWidget*>(QStringLiteral("DBEdit8"))->isEnabled());
            // This question is the item editor's. The last argument of AbreItem announces a second
            // one with the same text for the invoice editor, whose header discount has changed.
            dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            item->B_Sair->click();
        },
        true);
}

TEST_F(EditorItemTest, LotsMustAddUpBeforeTheItemCloses) {
    const Nota n = NotaAberta();
    // The item has a quantity of 10 and two lots, 6 and 0. They add up to 6, so the first attempt
    // to leave has to be refused.
    Varias(QStringLiteral(
               "UPDATE xelpa_mat.item_entrada SET codigo_material = 3001, quantidade_und = 10 "
               "WHERE sequencial_item_entrada = %1; "
               "INSERT INTO xelpa_mat.lote_validade (id_lote_validade, sequencial_item_entrada, quantidade) "
               "VALUES (nextval('xelpa_mat.sq_lote_validade'), %1, 6), "
               "(nextval('xelpa_mat.sq_lote_validade'), %1, 0)")
               .arg(n.item));
    AbreItem(n.nota, n.item, [&](QDialog&) {
        dialogs.Expect(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"));
        item->B_Sair->click();
        // The refusal leaves the editor open, and the same driver goes on with it.
        EXPECT_TRUE(item->isVisible());
        // Brings the lots to 6 + 0 + 4 = 10. The row goes straight into the table and the next
        // click is accepted, so the check reads the stored lots each time the editor is left.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.lote_validade (id_lote_validade, sequencial_item_entrada, quantidade) "
                "VALUES (nextval('xelpa_mat.sq_lote_validade'), %1, 4)")
                .arg(n.item));
        item->B_Sair->click();
        EXPECT_FALSE(item->isVisible());
    });
    // Three lots were inserted but two remain with a sum of 10: leaving the item removes the lot
    // with quantity 0.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) || '/' || sum(quantidade) FROM xelpa_mat.lote_validade "
                                    "WHERE sequencial_item_entrada = %1")
                         .arg(n.item)),
              QStringLiteral("2/10.0000"));
}

TEST_F(EditorItemTest, ALotMismatchHoldsOnlyAnItemWhoseLotsCanBeCorrected) {
    // Every way out of the item editor: its button, Esc and the window's close.
    const std::pair<const char*, std::function<void()>> saidas[] = {{"Sair",
                                                                     [&] {
                                                                         item->B_Sair->click();
                                                                     }},
                                                                    {"Esc",
                                                                     [&] {
                                                                         QTest::keyClick(item,
                                                                                         Qt::Key_Escape);
                                                                     }},
                                                                    {"janela", [&] {
                                                                         item->close();
                                                                     }}};
    // One invoice situation with what the lots tab and the mismatch do in it.
    struct Caso {
        const char* situacao;
        bool abaLotes; // the lots tab shows
        bool retem;    // the mismatch keeps the editor open
    };
    // An open invoice's lots are corrected on the tab; a closed one shows them read-only and one under
    // analysis hides them: neither can be corrected, so neither holds the clerk.
    const Caso casos[] = {{"A", true, true}, {"F", true, false}, {"O", false, false}};
    const Nota n = NotaAberta();
    // Kept so the invoice can be given its own situation back after the loop.
    const QString situacao = Scalar(
        QStringLiteral("SELECT situacao FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
            .arg(n.nota));
    Varias(QStringLiteral(
               "UPDATE xelpa_mat.item_entrada SET codigo_material = 3001, quantidade_und = 10 "
               "WHERE sequencial_item_entrada = %1; "
               "INSERT INTO xelpa_mat.lote_validade (id_lote_validade, sequencial_item_entrada, quantidade) "
               "VALUES (nextval('xelpa_mat.sq_lote_validade'), %1, 6)")
               .arg(n.item));
    // Count and sum in one text, so a lost, added or changed lot shows in a single comparison.
    const QString lotes =
        QStringLiteral("SELECT count(*) || '/' || sum(quantidade) FROM xelpa_mat.lote_validade "
                       "WHERE sequencial_item_entrada = %1")
            .arg(n.item);
    for (const Caso& c : casos) {
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET situacao = '%1' WHERE sequencial_nota_entrada = %2")
                .arg(QLatin1String(c.situacao))
                .arg(n.nota));
        // Three situations by three ways out make nine openings, all with the same mismatch: 6 in
        // the lot against 10 on the item.
        for (const auto& [nome, sai] : saidas) {
            SCOPED_TRACE(testing::Message() << c.situacao << " / " << nome);
            AbreItem(n.nota, n.item, [&](QDialog&) {
                // A closed invoice still shows the tab although it does not hold the clerk, so the
                // visible tab alone does not decide; situation F is the case that tells the two
                // apart.
                EXPECT_EQ(item->PageControl1->TabVisible(item->TabLoteValidade), c.abaLotes);
                if (c.retem)
                    dialogs.Expect(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"));
                // Run once with the mismatch in place. If the message comes in a situation where
                // none was announced, the test fails.
                sai();
                EXPECT_EQ(item->isVisible(), c.retem);
                // Situations F and O are done here, as the editor has closed. Only an open invoice
                // goes on to correct the lot.
                if (!item->isVisible())
                    return;
                // Corrected, the same way out closes it.
                Sql(QStringLiteral("UPDATE xelpa_mat.lote_validade SET quantidade = 10 "
                                   "WHERE sequencial_item_entrada = %1")
                        .arg(n.item));
                sai();
                EXPECT_FALSE(item->isVisible());
                // Puts the mismatch back for the next way out, and makes the check after AbreItem
                // the same in all nine passes.
                Sql(QStringLiteral("UPDATE xelpa_mat.lote_validade SET quantidade = 6 "
                                   "WHERE sequencial_item_entrada = %1")
                        .arg(n.item));
            });
            // For situations F and O this shows that leaving the item did not touch the lot.
            EXPECT_EQ(Scalar(lotes), QStringLiteral("1/6.0000"));
        }
    }
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET situacao = '%1' WHERE sequencial_nota_entrada = %2")
            .arg(situacao)
            .arg(n.nota));
}

TEST_F(EditorItemTest, DirectApplicationOffDropsTheDistributionWithTheSave) {
    // Whether the change is saved, and how many distribution rows are left afterwards.
    struct Caso {
        bool grava;
        int linhasDepois;
    };
    const Nota n = NotaAberta();
    // The item is set up anew in each pass, because the saving pass stores it without direct
    // application and removes its distribution.
    for (const Caso c : {Caso{true, 0}, Caso{false, 1}}) {
        SCOPED_TRACE(c.grava ? "grava" : "descarta");
        // Gives the item direct application and one distribution row of value 10, tied to it by
        // invoice, material and warehouse and not by the item's key. The category switch is turned
        // off for all categories, so it does not matter which one the invoice has.
        Varias(QStringLiteral(
                   "UPDATE xelpa_mat.item_entrada SET aplicacao_direta = 1, codigo_material = 4001 "
                   "WHERE sequencial_item_entrada = %1; "
                   "UPDATE xelpa_mat.categoria_nota_entrada SET objeto_custo_item_nota_entrada = 0; "
                   "UPDATE xelpa_mat.nota_entrada SET origem = 'M' WHERE sequencial_nota_entrada = %2; "
                   "INSERT INTO xelpa_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, "
                   "sequencial_nota_entrada, codigo_material, codigo_almoxarifado, valor) "
                   "SELECT nextval('xelpa_mat.sq_objeto_custo_item_entrada'), sequencial_nota_entrada, "
                   "codigo_material, codigo_almoxarifado, 10 FROM xelpa_mat.item_entrada "
                   "WHERE sequencial_item_entrada = %1")
                   .arg(n.item)
                   .arg(n.nota));
        const QString linhas = QStringLiteral("SELECT count(*) FROM xelpa_mat.objeto_custo_item_entrada "
                                              "WHERE sequencial_nota_entrada = %1")
                                   .arg(n.nota);
        AbreItem(n.nota, n.item, [&](QDialog&) {
            // The click below toggles the box, so it only turns direct application off if the box
            // starts checked.
            ASSERT_TRUE(item->cbTipoAplicacao->isChecked());
            item->cbTipoAplicacao->click();
            // The page goes at once, while its rows stay: hiding and deleting are separate steps.
            EXPECT_FALSE(item->PageControl1->TabVisible(item->TabSheet2));
            // Nothing is deleted while the item is being edited.
            EXPECT_EQ(Scalar(linhas), QStringLiteral("1"));
            if (c.grava) {
                item->B_Grava->click();
            } else {
                dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
                item->B_Sair->click();
            }
        });
        // After saving, the row is gone (0); after answering no, it is still there (1).
        EXPECT_EQ(Scalar(linhas), QString::number(c.linhasDepois));
        // Clears the row the discarding pass leaves behind. The count inside the driver expects
        // exactly one row, so passes must not add up.
        Sql(QStringLiteral(
                "DELETE FROM xelpa_mat.objeto_custo_item_entrada WHERE sequencial_nota_entrada = %1")
                .arg(n.nota));
    }
}

TEST_F(EditorItemTest, NewItemTakesTheMaterialDefaults) {
    // One material set-up and the defaults the new item has to take from it.
    struct Caso {
        const char* nome;
        int material;
        int almoxarifadoMaterial;
        const char* estoque; // stock rows of the material: "(warehouse, active)"
        int almoxarifado;    // the item's warehouse afterwards
        bool recusado;       // the warehouse is not the company's: refused with its message
        int aplicacaoDireta;
        bool caixaHabilitada;
    };
    const Caso casos[] = {
        {"proprio", 2001, 1, "(1, 1)", 1, false, 0, true},
        // the material's warehouse is another company's: the company's lowest active stock warehouse
        {"outra empresa", 2001, 2, "(1, 1), (2, 1)", 1, false, 0, true},
        // none in the company: the material's own, which the company may not use
        {"sem almoxarifado", 2001, 2, "(2, 1)", 2, true, 0, true},
        // a service is always of direct application
        {"servico", 6001, 1, "(1, 1)", 1, false, 1, false},
    };
    // One invoice serves all cases, since none of them stores an item.
    const int nota = NotaAberta().nota;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The arguments go to %1, %2 and %3 by number, although %3 comes first in the text. The
        // stock text is put in as the rows of VALUES: "(1, 1), (2, 1)" gives two stock rows,
        // warehouses 1 and 2, both active. Older stock rows are deleted first, so only these can
        // be chosen.
        Varias(QStringLiteral(
                   "UPDATE xelpa_mat.material SET codigo_almoxarifado = %3 WHERE codigo_material = %1; "
                   "DELETE FROM xelpa_mat.estoque WHERE codigo_material = %1; "
                   "INSERT INTO xelpa_mat.estoque (codigo_almoxarifado, ativo, codigo_material) "
                   "SELECT v.a, v.b, %1 FROM (VALUES %2) v (a, b)")
                   .arg(c.material)
                   .arg(QLatin1String(c.estoque))
                   .arg(c.almoxarifadoMaterial));
        const QString itensDoMaterial =
            QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada "
                           "WHERE sequencial_nota_entrada = %1 AND codigo_material = %2")
                .arg(nota)
                .arg(c.material);
        // Counted before the editor opens, as the demo invoice may already have items of this
        // material.
        const QString antes = Scalar(itensDoMaterial);
        Altera(nota, [&](QDialog&) {
            // Only registers the driver. It runs further down, when b_add_item is clicked;
            // ModificaItem cannot be used because it clicks the other button.
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog&) {
                // A new item still needs its product, so both controls are open, unlike on a
                // stored item.
                EXPECT_TRUE(item->DBEdit1->isEnabled());
                EXPECT_TRUE(item->b_fornecedor->isEnabled());
                // The invoice editor's new-row defaults.
                Campo("SEQUENCIAL_ITEM_ENTRADA")
                    .SetValue(Scalar(QStringLiteral("SELECT nextval('xelpa_mat.sq_item_entrada')")).toInt());
                Campo("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota);
                // Typing the code loads nothing by itself; the defaults are taken when the field
                // is left.
                testsupport::Digita(*item, QStringLiteral("DBEdit1"), QString::number(c.material));
                if (c.recusado)
                    dialogs.Expect(
                        QStringLiteral("ATENÇÃO: O almoxarifado 2 não pertence a empresa 1, ou não pertence "
                                       "ao material 2001! Por favor, verifique! "));
                ui::Run([&] { xelpa::SaiDoControle(item->DBEdit1); });
                // In the refused case the field still holds 2: the warehouse is reported, not
                // cleared.
                EXPECT_EQ(Campo("CODIGO_ALMOXARIFADO").AsInteger(), c.almoxarifado);
                EXPECT_EQ(Campo("UNIDADE_ENTRADA").AsString(),
                          Scalar(QStringLiteral("SELECT codigo_unidade_medida FROM xelpa_mat.material "
                                                "WHERE codigo_material = %1")
                                     .arg(c.material)));
                // The refusal interrupts the defaults, so direct application is checked only where
                // the warehouse was accepted.
                if (!c.recusado) {
                    EXPECT_EQ(Campo("APLICACAO_DIRETA").AsInteger(), c.aplicacaoDireta);
                    EXPECT_EQ(item->cbTipoAplicacao->isEnabled(), c.caixaHabilitada);
                }
                // Leaving a changed new item without saving discards it.
                dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
                item->B_Sair->click();
            });
            // Opens the item editor on a new row and returns when the driver has left it.
            editor->b_add_item->click();
            editor->B_Sair->click();
        });
        // Nothing was saved, so the invoice has as many items of the material as before.
        EXPECT_EQ(Scalar(itensDoMaterial), antes);
    }
}

TEST_F(EditorItemTest, TabbingThroughAnUnchangedItemLeavesWithoutAQuestion) {
    // The clerk tabs through every field of every tab page of a stored item and leaves: an exit
    // of a field left as it was recomputes nothing (the demo item's stored ICMS base is not
    // worked out again), so no "Dados alterados" is asked (an unexpected question fails the
    // test) and the stored row is as it was.
    const Nota n = NotaAberta();
    // The whole row as one text, so a change in any column is noticed without listing them.
    const QString linha = QStringLiteral("SELECT row_to_json(i)::text FROM xelpa_mat.item_entrada i "
                                         "WHERE sequencial_item_entrada = %1")
                              .arg(n.item);
    const QVariant antes = Scalar(linha);
    AbreItem(n.nota, n.item, [&](QDialog& f) {
        // Qt gives keyboard focus only to a widget of the active window; without this
        // focusWidget() could be null and the walk would end at once.
        testsupport::MostraAtiva(f);
        int campos = 0;
        // Tab from the first field of `area` until the focus leaves it or comes back to a field
        // already passed.
        auto percorre = [&](QWidget* area) {
            QWidget* primeiro = nullptr;
            // Looks for the first child that the Tab key can reach and that can be used now. An
            // area without one is simply passed over.
            for (QWidget* w : area->findChildren<QWidget*>())
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                    primeiro = w;
                    break;
                }
            if (!primeiro)
                return;
            // Arrives as if by Tab, so the first field takes the focus the way the others do.
            primeiro->setFocus(Qt::TabFocusReason);
            QSet<QWidget*> passados;
            // Ends when there is no focus, when it leaves the area, or when it returns to a field
            // already seen. The bound on the set stops the walk after 301 fields if none of these
            // happens.
            while (QWidget* foco = QApplication::focusWidget()) {
                if (!area->isAncestorOf(foco) || passados.contains(foco) || passados.size() > 300)
                    break;
                // Noted before the key is sent, because the key moves the focus on. The Tab also
                // makes the field run its exit handling, which is what the test is about.
                passados.insert(foco);
                QTest::keyClick(foco, Qt::Key_Tab);
            }
            // Counts visits, not distinct fields: one on a page shown at the start is passed with
            // the whole form and again with its page.
            campos += int(passados.size());
        };
        // First the form as it opens, then page by page, since Tab does not reach controls on
        // pages that are behind.
        percorre(&f);
        // Includes page controls nested in pages of others. Visibility is asked again for every
        // page, because a nested one shows only while its outer page is in front. Hidden and
        // disabled pages are left out, as a user could not open them.
        for (ui::PageControl* abas : f.findChildren<ui::PageControl*>())
            for (int i = 0; i < abas->PageCount(); ++i)
                if (abas->isVisible() && abas->isTabVisible(i) && abas->isTabEnabled(i)) {
                    // The page has to be in front before the walk, which takes only visible
                    // fields.
                    abas->SetActivePageIndex(i);
                    percorre(abas->Pages(i));
                }
        // Guards against an empty pass: if the focus never moved, nothing would be recomputed and
        // the test would succeed without having tried anything.
        EXPECT_GT(campos, 20);
        EXPECT_TRUE(item->isVisible());
        // Leaves without announcing a question, so one raised by any of the exits above fails the
        // test here.
        item->B_Sair->click();
        EXPECT_FALSE(item->isVisible());
    });
    EXPECT_EQ(Scalar(linha), antes);
}

TEST_F(EditorItemTest, Picture) {
    const Nota n = NotaAberta();
    AbreItem(n.nota, n.item, [&](QDialog& f) {
        // A maximized window would not keep a new size, so it is put in the normal state first.
        // The width is fixed to make pictures comparable; the height stays the form's own.
        f.showNormal();
        f.resize(1200, f.height());
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_item.png")));
        // The driver has to close the editor itself, or the modal call that opened it would not
        // return.
        item->B_Sair->click();
    });
}

} // namespace
