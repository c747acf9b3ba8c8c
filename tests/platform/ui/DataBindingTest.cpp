// Screens declared in .ui files: the controls name their data source and field as properties, and
// one call binds every control of the form to the form's data sources.
#include "platform/ui/DataBinding.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/ScriptedDialogs.h"

#include "ui_FichaProduto.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {

// A product record and a group list behind the controls of FichaProduto.ui.
struct Ficha : ::testing::Test {
    QDialog form;
    db::MemDataSet produto;
    db::MemDataSet grupo;
    db::DataSource* DS_Produto = new db::DataSource(&form, &produto);
    db::DataSource* DS_Grupo = new db::DataSource(&form, &grupo);
    Ui::FichaProduto tela;
    ui::ScriptedDialogs dialogs;

    void SetUp() override {
        dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
        form.setObjectName(QStringLiteral("F_Ficha"));
        DS_Produto->setObjectName(QStringLiteral("DS_Produto"));
        DS_Grupo->setObjectName(QStringLiteral("DS_Grupo"));
        grupo.AddField(QStringLiteral("ID"), db::FieldType::Integer);
        grupo.AddField(QStringLiteral("NOME"), db::FieldType::String, 30);
        grupo.Open();
        for (auto [id, nome] : {std::pair{1, "Suínos"}, std::pair{2, "Bovinos"}}) {
            grupo.Append();
            grupo.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
            grupo.FieldByName(QStringLiteral("NOME")).SetAsString(QString::fromUtf8(nome));
            grupo.Post();
        }
        produto.AddField(QStringLiteral("NOME"), db::FieldType::String, 40);
        produto.AddField(QStringLiteral("OBSERVACAO"), db::FieldType::Memo);
        produto.AddField(QStringLiteral("ATIVO"), db::FieldType::String, 1);
        produto.AddField(QStringLiteral("TIPO"), db::FieldType::String, 1);
        produto.AddField(QStringLiteral("EMISSAO"), db::FieldType::Date);
        produto.AddField(QStringLiteral("GRUPO"), db::FieldType::Integer);
        produto.Open();
        produto.Append();
        produto.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("PICANHA"));
        produto.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("Peça inteira"));
        produto.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("S"));
        produto.FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("V"));
        produto.FieldByName(QStringLiteral("EMISSAO")).SetAsDate(QDate(2024, 6, 5));
        produto.FieldByName(QStringLiteral("GRUPO")).SetAsInteger(2);
        produto.Post();
        tela.setupUi(&form);
        tela.Cb_Tipo->SetItems({QStringLiteral("Compra"), QStringLiteral("Venda")},
                               {QStringLiteral("C"), QStringLiteral("V")});
        tela.Rg_Tipo->SetItems({QStringLiteral("Compra"), QStringLiteral("Venda")},
                               {QStringLiteral("C"), QStringLiteral("V")});
    }
};

TEST_F(Ficha, EveryDeclaredControlShowsItsFieldOnceTheFormIsBound) {
    tela.E_Livre->SetDataSource(DS_Grupo); // bound in code: the binding leaves it alone
    tela.E_Livre->SetDataField(QStringLiteral("NOME"));
    ASSERT_EQ(tela.E_Nome->DataSource(), nullptr);
    // A dialog the form owns, whose data source of the same name comes first in the form's
    // object tree: that source and the dialog's controls are the dialog's own.
    auto* dialogo = new QDialog(&form);
    auto* dsDialogo = new db::DataSource(dialogo, &grupo);
    dsDialogo->setObjectName(QStringLiteral("DS_Produto"));
    auto* editDialogo = new ui::DBEdit(dialogo);
    editDialogo->setProperty("dataSource", QStringLiteral("DS_Produto"));
    DS_Produto->setParent(nullptr);
    DS_Produto->setParent(&form);

    ui::BindDataControls(&form);

    EXPECT_EQ(tela.E_Nome->text(), QStringLiteral("PICANHA"));
    EXPECT_EQ(tela.Tx_Nome->text(), QStringLiteral("PICANHA"));
    EXPECT_EQ(tela.M_Obs->Text(), QStringLiteral("Peça inteira"));
    EXPECT_TRUE(tela.Ck_Ativo->isChecked()); // "S" is the checked value the .ui gives
    EXPECT_EQ(tela.Cb_Tipo->currentText(), QStringLiteral("Venda"));
    EXPECT_EQ(tela.Rg_Tipo->ItemIndex(), 1);
    EXPECT_EQ(tela.De_Emissao->Date(), QDate(2024, 6, 5));
    EXPECT_EQ(tela.Lk_Grupo->currentText(), QStringLiteral("Bovinos"));
    EXPECT_EQ(tela.Lk_Grupo->ListSource(), DS_Grupo);
    EXPECT_EQ(tela.Grid->DataSet(), &produto);
    EXPECT_EQ(tela.Ficha_Grid->DataSource(), DS_Produto);
    EXPECT_EQ(tela.E_Livre->DataSource(), DS_Grupo);
    EXPECT_EQ(tela.E_Livre->property("dataSource").toString(), QStringLiteral("DS_Grupo"));
    EXPECT_EQ(editDialogo->DataSource(), nullptr);

    // The binding is live: a click writes the field.
    tela.Ck_Ativo->click();
    EXPECT_EQ(produto.FieldByName(QStringLiteral("ATIVO")).AsString(), QStringLiteral("N"));
}

TEST_F(Ficha, ANameThatIsNoDataSourceOfTheFormRaisesAndNamesTheControl) {
    tela.Lk_Grupo->setProperty("listSource", QStringLiteral("DS_Grupos"));
    try {
        ui::BindDataControls(&form);
        FAIL() << "no exception";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Lk_Grupo"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("DS_Grupos"))) << e.what();
    }
    EXPECT_EQ(tela.Lk_Grupo->ListSource(), nullptr);
}

} // namespace
