// The item editor's distribution, lots, asset and CIAP tabs worked as a user works them over a demo
// item: what each tab adds is stored for the item, and the item's own checks still hold.
#include "test_Nota_Entrada_Novo_Demo.h"

#include "framework/U_PesquisaGlobal2.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "support/TestOutput.h"

#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using invoice_items::F_Nota_Entrada_Detalhe_Item_Novo;
using invoice_items::TF_Nota_Entrada_Detalhe_Item_Novo;

namespace {

// Switched off until the demo items pass the item save's warehouse check (the demo warehouse rows
// of their material and company); every tab action here saves the item first.

class AbasItemTest : public registro::EditorDemoTest {
protected:
    void SetUp() override {
        EditorDemoTest::SetUp();
        // A fatal failure or a skip in the base set-up returns from that function alone, so it has
        // to be tested for here; otherwise the lines below would run on a fixture that is not
        // ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        item = F_Nota_Entrada_Detalhe_Item_Novo;
        ASSERT_TRUE(item);
        nota = NovaNota(8, QStringLiteral("A"));
        // Each test works on the copied invoice's lowest item key. Text that is not a number
        // converts to 0, so the check below also stops the test when the invoice has no item.
        chave = Scalar(QStringLiteral("SELECT min(sequencial_item_entrada) FROM xelpa_mat.item_entrada "
                                      "WHERE sequencial_nota_entrada = %1")
                           .arg(nota))
                    .toInt();
        ASSERT_GT(chave, 0);
    }

    // The invoice under an entry category copied from its own with `flags`.
    void Categoria(const QString& flags) {
        // The invoice's present category serves as the model, so the copy differs from it just in
        // `flags`, which is a list of SQL assignments. The tests call this before AbreItem, so
        // that the editor opens on an invoice that already has the new category.
        const int modelo =
            Scalar(QStringLiteral("SELECT sequencial_categoria_entrada FROM xelpa_mat.nota_entrada "
                                  "WHERE sequencial_nota_entrada = %1")
                       .arg(nota))
                .toInt();
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %1 "
                           "WHERE sequencial_nota_entrada = %2")
                .arg(NovaCategoria(modelo, flags))
                .arg(nota));
    }

    // The item editor on the item; `driver` works on it, then the invoice editor is left.
    void AbreItem(const ui::ScriptedModals::Driver& driver) {
        Posiciona(*lista, nota);
        // Drivers are registered from the outside in, each before the call that opens its dialog:
        // the invoice editor's before AlteraRegistro, the item editor's before the click on
        // b_modifica_item. The list must stand on the invoice first, because AlteraRegistro takes
        // its dataset.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            ASSERT_TRUE(editor->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), chave));
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), driver);
            editor->b_modifica_item->click();
            editor->B_Sair->click();
        });
        editor->AlteraRegistro(*lista->Q_Nota_Entrada);
    }

    db::Field& Campo(const char* nome) { return editor->Q_Item_Entrada->FieldByName(QLatin1String(nome)); }

    // The tab is made active before the grab, since the picture shows the form as it stands. A
    // picture that cannot be saved is reported without ending the test.
    void Foto(QDialog& f, QWidget* aba, const char* arquivo) {
        f.showNormal();
        f.resize(1200, f.height());
        item->PageControl1->SetActivePage(aba);
        EXPECT_TRUE(f.grab().save(
            testsupport::TestOutputPath(QStringLiteral("inbound_invoice"), QLatin1String(arquivo))));
    }

    // Borrowed from the global form pointer in SetUp; the fixture never deletes it.
    TF_Nota_Entrada_Detalhe_Item_Novo* item = nullptr;
    int nota = 0;
    int chave = 0;
};

// Adds one distribution row through its own dialog, saves the item and then reads the table. The
// category flag set first is what the visible tab depends on in this test, and code 9001 ties the
// dialog's row to the final query.
TEST_F(AbasItemTest, DISABLED_DistributionRowAddedThroughTheTabIsStoredWithTheItem) {
    Categoria(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro) "
        "VALUES (9001, 'Manutenção da câmara fria', 1, '1')"));
    // Declared outside the callbacks because the innermost one fills it from the new row, while
    // the comparison with the stored sum runs after both editors are closed.
    core::Decimal saldo;
    AbreItem([&](QDialog& f) {
        ASSERT_TRUE(item->PageControl1->TabVisible(item->TabSheet2));
        // The tab has to start empty, so that the count of 1 after the click can come from nothing
        // but the row added here.
        EXPECT_EQ(item->Q_Objeto_Custo_Empenho->RecordCount(), 0);
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"),
                     [&](QDialog& d) {
                         db::DataSet& linha = *item->Q_Objeto_Custo_Empenho;
                         // A new row starts with the whole balance of the item.
                         saldo = linha.FieldByName(QStringLiteral("VALOR")).AsBCD();
                         EXPECT_GT(saldo, core::Decimal());
                         linha.FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetValue(9001);
                         d.findChild<QToolButton*>(QStringLiteral("B_Grava"))->click();
                     });
        item->b_add_obj_custo_empenho->click();
        EXPECT_EQ(item->Q_Objeto_Custo_Empenho->RecordCount(), 1);
        // The product of an item with distribution rows is fixed.
        EXPECT_FALSE(item->DBEdit1->isEnabled());
        Foto(f, item->TabSheet2, "editor_item_distribuicao.png");
        item->B_Grava->click();
    });
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT count(*) || ' ' || sum(valor) FROM xelpa_mat.objeto_custo_item_entrada "
                              "WHERE sequencial_nota_entrada = %1 AND codigo_empenho = 9001")
                   .arg(nota)),
        QStringLiteral("1 ") + saldo.Normalized().ToString());
}

// Tries the limit from both sides on the same lot row: one unit more than the item holds must be
// refused, exactly the item's quantity must be stored.
TEST_F(AbasItemTest, DISABLED_LotAddedThroughTheTabMayNotExceedTheItemsQuantity) {
    const QString material = Scalar(QStringLiteral("SELECT codigo_material FROM xelpa_mat.item_entrada "
                                                   "WHERE sequencial_item_entrada = %1")
                                        .arg(chave));
    Sql(QStringLiteral("UPDATE xelpa_mat.material SET utiliza_lote_validade = 'S' WHERE codigo_material = %1")
            .arg(material));
    // Gives the material a product with a known key, so that the search dialog has something to
    // find; the lot row is later checked to have taken 990001 from it.
    Sql(QStringLiteral("INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_produto, codigo_material, "
                       "descricao, codigo_unidade_medida, quantidade_caixa) SELECT 990001, '990001', "
                       "codigo_material, 'LOTE DE TESTE', codigo_unidade_medida, 1 FROM xelpa_mat.material "
                       "WHERE codigo_material = %1")
            .arg(material));
    const QString lotes =
        QStringLiteral("SELECT count(*) FROM xelpa_mat.lote_validade WHERE sequencial_item_entrada = %1")
            .arg(chave);
    // The material's item may already have lots, so the expectations below count from this figure
    // and not from zero.
    const QString antes = Scalar(lotes);
    AbreItem([&](QDialog& f) {
        ASSERT_TRUE(item->PageControl1->TabVisible(item->TabLoteValidade));
        item->PageControl1->SetActivePage(item->TabLoteValidade);
        modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [&](QDialog& d) {
            d.findChild<QToolButton*>(QStringLiteral("B_Pesquisa"))->click();
            d.findChild<QToolButton*>(QStringLiteral("B_OK"))->click();
        });
        item->b_AdicionaLote->click();
        db::Query& lote = *item->Q_LoteValidade;
        ASSERT_EQ(lote.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).AsInteger(), 990001);
        const core::Decimal quantidade = Campo("QUANTIDADE_UND").AsBCD();
        lote.FieldByName(QStringLiteral("DATA_VALIDADE")).SetValue(QDate::currentDate().addYears(1));
        lote.FieldByName(QStringLiteral("NUMERO_LOTE_FABRICA")).SetValue(QStringLiteral("L-77"));
        struct Caso {
            core::Decimal quantidade;
            bool gravado;
        };
        // The refused case has to come first, as both use one row. With an item of 10 units, 11
        // returns false and leaves the count at `antes`; the corrected 10 returns true and makes
        // it `antes` + 1. In the reverse order the refused case would find a stored lot.
        for (const Caso& c : {Caso{quantidade + core::Decimal(1), false}, Caso{quantidade, true}}) {
            SCOPED_TRACE(c.quantidade.ToString().toStdString());
            lote.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(c.quantidade.ToString());
            if (!c.gravado)
                dialogs.ExpectAny();
            EXPECT_EQ(item->GravaLoteAtual(), c.gravado);
            EXPECT_EQ(Scalar(lotes).toInt(), antes.toInt() + (c.gravado ? 1 : 0));
        }
        Foto(f, item->TabLoteValidade, "editor_item_lotes.png");
        item->B_Grava->click();
    });
}

TEST_F(AbasItemTest, DISABLED_CiapInstalmentsAreGeneratedFromTheTab) {
    Categoria(QStringLiteral("CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'"));
    // The base is half the unit value, rounded to cents: 10.01 gives 5.01. Such an amount does not
    // split evenly into four instalments of whole cents, which makes the comparison of the sum at
    // the end worthwhile.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.item_entrada SET gerar_ciap_bem = 1, "
            "valor_base_ciap_bem = round(valor_unitario_item / 2, 2) WHERE sequencial_item_entrada = %1")
            .arg(chave));
    AbreItem([&](QDialog& f) {
        ASSERT_TRUE(item->PageControl1->TabVisible(item->TabSheet1));
        // Index 4 of the combo box has to yield four instalments, as the row count after the click
        // confirms.
        item->cbParcelasCiap->setCurrentIndex(4);
        item->btnGerarParcelas->click();
        EXPECT_EQ(item->Q_CiapBem->RecordCount(), 4);
        Foto(f, item->TabSheet1, "editor_item_patrimonio.png");
        // The CIAP page sits in a page control nested in TabSheet1, so the inner page is switched
        // first and the outer tab is then photographed a second time.
        item->pcPatrimonio->SetActivePage(item->tsCiap);
        Foto(f, item->TabSheet1, "editor_item_ciap.png");
        item->B_Grava->click();
    });
    // Count and comparison are joined into one text, where PostgreSQL writes the boolean as
    // "true". The instalments must add up to the base exactly, so a cent lost in the division
    // would give "4 false".
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) || ' ' || (sum(c.valor) = i.valor_base_ciap_bem) "
                                    "FROM xelpa_mat.item_entrada_bem_ciap c JOIN xelpa_mat.item_entrada i "
                                    "USING (sequencial_item_entrada) WHERE sequencial_item_entrada = %1 "
                                    "GROUP BY i.valor_base_ciap_bem")
                         .arg(chave)),
              QStringLiteral("4 true"));
}

} // namespace
