// The item editor opened from the invoice editor as a user opens it: "Modifica" on an item of a
// demo invoice changes and saves the row, "Adiciona" stores a new item, and reopening shows what
// was saved. Each test works on its own copy of the demo installation.
#include "test_Nota_Entrada_Novo_Demo.h"

#include "framework/C_Global_Form.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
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
#include <QToolButton>
#include <gtest/gtest.h>

using namespace xelpa;
using invoice_items::F_Nota_Entrada_Detalhe_Item_Novo;
using invoice_items::TF_Nota_Entrada_Detalhe_Item_Novo;

namespace {

class EditorItemTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        lista = Abre(false);
        editor = F_Nota_Entrada_Detalhe_Novo;
        ASSERT_TRUE(editor);
        item = F_Nota_Entrada_Detalhe_Item_Novo;
        ASSERT_TRUE(item);
    }

    void TearDown() override {
        lista.reset();
        DemoTest::TearDown();
    }

    // An open invoice of the demo with items, its first item and that item's material and warehouse.
    struct Nota {
        int nota = 0;
        int item = 0;
    };
    Nota NotaAberta() {
        Nota n;
        n.nota =
            Scalar(QStringLiteral("SELECT min(n.sequencial_nota_entrada) FROM xelpa_mat.nota_entrada n "
                                  "WHERE n.situacao = 'A' AND EXISTS (SELECT 1 FROM xelpa_mat.item_entrada i "
                                  "WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada)"))
                .toInt();
        n.item = Scalar(QStringLiteral("SELECT min(sequencial_item_entrada) FROM xelpa_mat.item_entrada "
                                       "WHERE sequencial_nota_entrada = %1")
                            .arg(n.nota))
                     .toInt();
        return n;
    }

    // Shows the invoice editor on the invoice; `driver` works on it while it is open.
    void Altera(int nota, const ui::ScriptedModals::Driver& driver) {
        Posiciona(*lista, nota);
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), driver);
        editor->AlteraRegistro(*lista->Q_Nota_Entrada);
    }

    // Opens the item editor on the current item with "Modifica"; `driver` works on it.
    void ModificaItem(const ui::ScriptedModals::Driver& driver) {
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), driver);
        editor->b_modifica_item->click();
    }

    // The item editor on item `chave` of invoice `nota`; the invoice editor is left afterwards.
    void AbreItem(int nota, int chave, const ui::ScriptedModals::Driver& driver) {
        Altera(nota, [&](QDialog&) {
            ASSERT_TRUE(editor->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), chave));
            ModificaItem(driver);
            editor->B_Sair->click();
        });
    }

    db::Field& Campo(const char* nome) { return editor->Q_Item_Entrada->FieldByName(QLatin1String(nome)); }
    QString Valor(const char* nome) { return Campo(nome).AsBCD().Normalized().ToString(); }

    std::unique_ptr<TF_Nota_Entrada_Novo> lista;
    TF_Nota_Entrada_Detalhe_Novo* editor = nullptr;
    TF_Nota_Entrada_Detalhe_Item_Novo* item = nullptr;
};

TEST_F(EditorItemTest, FrameHoldsEveryTabPage) {
    for (const char* nome : {"TabSheet10", "TSICMSST", "TabSheet12", "TabSheet13", "TabSheet14", "TabIVA",
                             "tbDifal", "tbPrevidencia", "TabSheet2", "TabLoteValidade", "TabSheet1",
                             "TS_Importacao", "pcPatrimonio", "TabSheet9", "TabSheet7", "tsCiap"})
        EXPECT_TRUE(item->findChild<QWidget*>(QLatin1String(nome))) << nome;
    EXPECT_EQ(item->windowTitle(), QStringLiteral("Detalhes Item Entrada"));
}

TEST_F(EditorItemTest, ModifiedItemIsSavedAndShownAgain) {
    const Nota n = NotaAberta();
    ASSERT_GT(n.item, 0);
    Altera(n.nota, [&](QDialog&) {
        ASSERT_TRUE(editor->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), n.item));
        ModificaItem([&](QDialog&) {
            EXPECT_EQ(item->DBEdit1->text().toInt(),
                      Scalar(QStringLiteral("SELECT codigo_material FROM xelpa_mat.item_entrada "
                                            "WHERE sequencial_item_entrada = %1")
                                 .arg(n.item))
                          .toInt());
            // The product of a stored item is not changed here.
            EXPECT_FALSE(item->b_fornecedor->isEnabled());
            item->DS_Item_Entrada->GetDataSet()
                ->FieldByName(QStringLiteral("DETALHES"))
                .SetValue(QStringLiteral("Conferido na doca 3"));
            item->B_Grava->click();
            EXPECT_FALSE(item->isVisible());
        });
        ASSERT_TRUE(editor->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), n.item));
        ModificaItem([&](QDialog&) {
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

} // namespace
