// The distribution row dialog and the trip-expense dialog, driven as a user would, with their
// pictures.
#include "ItemPatrimonioDb.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/Decimals.h"
#include "support/TestOutput.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace invoice_items;
using testsupport::D;

namespace {

void Foto(QWidget& w, const QString& nome) {
    EXPECT_TRUE(testsupport::SavePicture(w, QStringLiteral("invoice_items"), nome));
}

// Holds the row dialog together with the datasets it works on, set up for a unified chart in which
// account 501 lists a single cost object. A test registers a script for the dialog, then calls the
// method that opens it; the script runs while the dialog is open.
class DialogoDistribuicaoTest : public invoice_items_test::ItemPatrimonioDb {
protected:
    void SetUp() override {
        ItemPatrimonioDb::SetUp();
        if (IsSkipped())
            return;
        Varias(QStringLiteral(
            "UPDATE xelpa.config_xelpa SET plano_contas_unificado = 1;"
            "INSERT INTO xelpa_ger.grupo_empenho VALUES (81, 'D');"
            "INSERT INTO xelpa_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, "
            "codigo_grupo_empenho) VALUES (501, 'MANUTENCAO DE MAQUINAS', 1, '1', 81);"
            "INSERT INTO xelpa_fis.conta_contabil (codigo_conta_contabil, conta, codigo_empresa, "
            "codigo_grupo_empenho, "
            "possui_centro_custo) VALUES (7501, '501', 1, 81, 1);"
            "INSERT INTO xelpa_ger.objeto_custo VALUES (61, 'OFICINA CENTRAL', 1);"
            "INSERT INTO xelpa_fis.conta_contabil_objeto_custo VALUES (7501, 61)"));
        // The update above changes nothing when the configuration table is empty, so in that case
        // the row is inserted.
        if (Scalar(QStringLiteral("SELECT count(*) FROM xelpa.config_xelpa")) == u"0")
            Sql(QStringLiteral("INSERT INTO xelpa.config_xelpa (plano_contas_unificado) VALUES (1)"));
        item = Item();
        item->Cancel();
        linhas.reset(CriaObjetoCustoEmpenho(nullptr));
        total.reset(CriaTotalCusto(nullptr));
        viagem.reset(CriaViagemDespesa(nullptr));
        AbreObjetoCustoEmpenho(*linhas, *item);
        AbreTotalCusto(*total, *item);
        form = std::make_unique<TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo>();
        // The context holds plain pointers to datasets owned by the fixture, so these must stay
        // alive as long as the form does.
        form->Contexto.item = item.get();
        form->Contexto.totalCusto = total.get();
        form->Contexto.viagemDespesa = viagem.get();
        form->Contexto.nota = 900001;
        form->Contexto.empresa = 1;
        form->Contexto.situacao = QStringLiteral("A");
    }
    // Counts what is stored in the table, so a row still being typed in the dialog is not
    // included.
    int Linhas() { return Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.objeto_custo_item_entrada")); }

    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modals;
    std::unique_ptr<db::Query> item, linhas, total, viagem;
    // Declared last so that it is destroyed first, while the datasets its context points to still
    // exist.
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo> form;
};

TEST_F(DialogoDistribuicaoTest, NewRowTakesTheBalanceAndTheAccountsOnlyCostObject) {
    // Only registers the script. It runs later, inside the NovoRegistro call below, once the
    // dialog with this name is shown.
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"), [&](QDialog& f) {
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("VALOR")).AsBCD(), D("200"));
        EXPECT_FALSE(form->pnBem->isVisibleTo(&f)) << "the category asks for no equipment";
        EXPECT_FALSE(form->gbFrotas->isVisibleTo(&f));
        linhas->FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetAsInteger(501);
        // The code was set through the dataset, so no edit has lost the focus. The exit handler is
        // called by hand to look up the account.
        form->DBEdit2Exit();
        // The account's only cost object fills the row and locks its edit.
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).AsInteger(), 61);
        EXPECT_TRUE(form->DBEdit1->isReadOnly());
        EXPECT_FALSE(form->b_objeto_custo->isEnabled());
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("DESCRICAO_EMPENHO")).AsString(),
                  QStringLiteral("MANUTENCAO DE MAQUINAS"));
        Foto(f, QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.png"));

        // One cent above the balance is refused before anything is written; the dialog stays.
        dialogs.Expect(QStringLiteral("Valor maior que saldo a ser Distribuído!!!"));
        // The balance is 200, so 200.01 is the smallest value in cents that must be refused.
        linhas->FieldByName(QStringLiteral("VALOR")).SetAsBCD(D("200.01"));
        form->B_Grava->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(Linhas(), 0);
        // A refused save must not leave a transaction open, because the dialog stays and the user
        // will try again.
        EXPECT_FALSE(Db().InTransaction());

        linhas->FieldByName(QStringLiteral("VALOR")).SetAsBCD(D("200"));
        // The same row is saved on the second try: the refusal left the dataset in editing, with
        // its commitment and cost object kept.
        form->B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    form->NovoRegistro(*linhas);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT codigo_empenho || ':' || codigo_objeto_custo || ':' || valor "
                                    "FROM xelpa_mat.objeto_custo_item_entrada")),
              QStringLiteral("501:61:200.00"));
    // Reports expected messages that never appeared, which the table contents alone would not
    // show.
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(u'\n').toStdString();

    // Everything distributed: a further row is refused.
    AbreTotalCusto(*total, *item);
    // The totals were reopened just above because the dataset still held the balance from before
    // the save. It now has 0 left and 200 distributed.
    EXPECT_TRUE(SemSaldoParaDistribuir(*total));
    dialogs.Expect(QStringLiteral("Não há mais Saldo a ser Distribuído!!!"));
    // After its message the refusal ends in EAbort, so no dialog is opened and none is scripted
    // here.
    EXPECT_THROW(form->B_NovoClick(), core::EAbort);
}

// A row made from trip expenses takes its commitment and cost object from them, so both are locked
// in the dialog, while the row can still be deleted as a whole.
TEST_F(DialogoDistribuicaoTest, RowWithTripExpensesOpensLockedAndItsDeleteFreesThem) {
    Varias(QStringLiteral(
        "INSERT INTO xelpa_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, "
        "sequencial_nota_entrada, "
        "codigo_material, codigo_almoxarifado, codigo_empenho, codigo_objeto_custo, valor) "
        "VALUES (1, 900001, 900001, 1, 501, 61, 120.50);"
        "INSERT INTO xelpa_fis.cte_viagem_despesa (id_cte_viagem_despesa, id_cte_viagem, codigo_fornecedor, "
        "despesa_valor, id_objeto_custo_item_entrada) VALUES (11, 1, 77, 120.50, 1), (12, 2, 77, 5, NULL)"));
    AbreObjetoCustoEmpenho(*linhas, *item);
    // The fixture opened its datasets before these rows existed. The expenses of row 1 must be
    // loaded before the dialog opens for it to find the row linked.
    AbreViagemDespesa(*viagem, 1);
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"), [&](QDialog& f) {
        // The casts give the list one element type, as the edits and buttons are of different
        // classes.
        for (QWidget* w :
             {static_cast<QWidget*>(form->DBEdit2), static_cast<QWidget*>(form->DBEdit3),
              static_cast<QWidget*>(form->b_empenho), static_cast<QWidget*>(form->b_objeto_custo)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(form->DBEdit2->font().bold());
        Foto(f, QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.despesa.png"));
        form->B_Sair->click();
    });
    form->AlteraRegistro(*linhas);

    // The answer is queued first, because the delete asks its question before it returns.
    dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
    form->ExcluiLinha(*linhas);
    EXPECT_EQ(Linhas(), 0);
    // Expense 11 was freed by the delete and expense 12 was never linked, which makes two.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM xelpa_fis.cte_viagem_despesa "
                                    "WHERE id_objeto_custo_item_entrada IS NULL")),
              QStringLiteral("2"));
}

// Seeds three free expenses of supplier 77: two for vehicle 41, adding up to 200, and one of 10
// for vehicle 42. The amounts make it plain from the total alone which ones are ticked.
class DialogoDespesaTest : public invoice_items_test::ItemPatrimonioDb {
protected:
    void SetUp() override {
        ItemPatrimonioDb::SetUp();
        if (IsSkipped())
            return;
        Varias(QStringLiteral(
            "INSERT INTO xelpa_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa) "
            "VALUES "
            "(7701, '3.1.1', 'COMBUSTIVEL', 1);"
            "INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, descricao) VALUES (41, 410, 'CAMINHAO TRUCK'), "
            "(42, 420, 'CARRETA');"
            "INSERT INTO xelpa_fis.cte_viagem_despesa (id_cte_viagem_despesa, id_cte_viagem, "
            "codigo_fornecedor, id_bem, "
            "codigo_conta_contabil, despesa_valor) VALUES (21, 1, 77, 41, 7701, 120.50), (22, 1, 77, 41, "
            "7701, 79.50), "
            "(23, 2, 77, 42, 7701, 10)"));
        item = Item();
        item->Cancel();
    }
    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modals;
    std::unique_ptr<db::Query> item;
};

TEST_F(DialogoDespesaTest, TicksTotalSearchAndSave) {
    TF_Nota_Entrada_Detalhe_Item_Despesa_Novo form(*item);
    // Company first, then supplier, the reverse of the order in which the other tests set these
    // parameters.
    form.AbreDespesas(1, 77);
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Despesa_Novo"), [&](QDialog& f) {
        // The label still shows its starting text, which has more digits than a computed zero;
        // compare the text expected after all ticks are cleared.
        EXPECT_EQ(form.lblTotal->text(), QStringLiteral("0.000.000.000,00"));
        EXPECT_EQ(form.cbCampo->currentText(), QStringLiteral("Cód. Veiculo"));
        EXPECT_FALSE(form.B_Novo->isVisible());
        db::Query& q = *form.Q_ViagemDespesa;
        for (int despesa : {21, 22}) {
            ASSERT_TRUE(q.Locate(QStringLiteral("ID_CTE_VIAGEM_DESPESA"), despesa));
            q.Edit();
            q.FieldByName(QStringLiteral("SELECIONADO")).SetAsInteger(1);
            // Posting the tick is what brings the total up to date: 120.50 + 79.50 = 200.00.
            q.Post();
        }
        EXPECT_EQ(form.lblTotal->text(), QStringLiteral("00.000.200,00"));
        Foto(f, QStringLiteral("F_Nota_Entrada_Detalhe_Item_Despesa_Novo.png"));

        // Inverting leaves only the third ticked.
        form.btnInverterTodosImportar->click();
        // Expenses 21 and 22 lose their ticks and 23 gains one, leaving 10. Ticking everything
        // then gives 210.
        EXPECT_EQ(form.lblTotal->text(), QStringLiteral("00.000.010,00"));
        form.btnMarcarTodosImportar->click();
        EXPECT_EQ(form.lblTotal->text(), QStringLiteral("00.000.210,00"));
        form.btnDesmarcarTodosImportar->click();
        EXPECT_EQ(form.lblTotal->text(), QStringLiteral("00.000.000,00"));

        // The vehicle's description, containing the typed text in any case.
        form.cbCampo->setCurrentIndex(3);
        form.cbOperador->setCurrentText(QStringLiteral("Contendo"));
        // Taken as a plain value, this text occurs in no description, so the list is empty. Read
        // as part of the statement, its OR would match every expense.
        form.edPesquisa->setText(QStringLiteral("caminhao' OR '1'='1"));
        form.btnLocalizarClick();
        EXPECT_EQ(q.RecordCount(), 0) << "the typed text is a value, never SQL";
        form.edPesquisa->setText(QStringLiteral("caminhao"));
        form.btnLocalizarClick();
        // Both expenses of vehicle 41 match, although the description is stored in capitals.
        EXPECT_EQ(q.RecordCount(), 2);
        // A number column refuses a text that is no number.
        form.cbCampo->setCurrentIndex(2);
        form.edPesquisa->setText(QStringLiteral("abc"));
        dialogs.Expect(QStringLiteral("Valor Inválido!"));
        form.btnLocalizarClick();
        form.cbOperador->setCurrentText(QStringLiteral("="));
        form.edPesquisa->setText(QStringLiteral("42"));
        // The number matches the vehicle's id, 42, and not its code, 420, so only expense 23 is
        // listed.
        form.btnLocalizarClick();
        EXPECT_EQ(q.RecordCount(), 1);
        // Ticks only the rows the search has left in the list, so the save below writes expense 23
        // and leaves 21 and 22 free.
        form.btnMarcarTodosImportar->click();
        form.btnGravar->click();
        EXPECT_FALSE(f.isVisible());
    });
    // The script above runs within this call, which returns once the save has closed the dialog.
    ui::ShowModal(&form);
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT string_agg(d.id_cte_viagem_despesa || '=' || o.valor, ' ') "
                  "FROM xelpa_fis.cte_viagem_despesa d JOIN xelpa_mat.objeto_custo_item_entrada o "
                  "ON o.id_objeto_custo_item_entrada = d.id_objeto_custo_item_entrada")),
              QStringLiteral("23=10.00"));
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(u'\n').toStdString();
}

} // namespace
