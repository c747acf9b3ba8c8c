// The asset history tab: notes only for assets of the invoice's cost distribution, refused at the
// code's exit and at the save, their summaries, changes and deletes.
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "framework/U_PesquisaGlobal.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"
#include "platform/core/Exception.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/PageControl.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QToolButton>

using namespace xelpa;
using testsupport::Clica;

namespace itens {
namespace {

// This text and the next differ by one letter, "lançamento" against "lançamentos", so an expected
// message also tells which of the two checks refused the asset. Keep both spellings exactly.
const QString kBemInvalidoCodigo =
    QStringLiteral("Bem Inválido! Não existe lançamento para o mesmo nesta nota !");
const QString kBemInvalidoGravacao =
    QStringLiteral("Bem Inválido! Não existe lançamentos para o mesmo nesta nota !");

// Each test prepares its rows first, opens the copied invoice through Altera and works inside its
// callback, where the editor exists. What must be stored is then read with SQL, apart from the
// form's own data sets.
class HistoricoBemTest : public ItensTest {
protected:
    // Assets 7001 "Caldeira" (in the invoice's cost distribution) and 7002 "Compressor" (not).
    int NotaComBem() {
        const int nota = Copia(4);
        // Both assets exist, but the cost distribution gets a row for 990001 alone, so a refusal
        // of 7002 is due to the distribution and not to an unknown code. Users type the code
        // (7001), while notes store the id (990001).
        Roteiro(
            QStringLiteral("INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, codigo_empresa, descricao) VALUES "
                           "(990001, 7001, 1, 'Caldeira'), (990002, 7002, 1, 'Compressor');"
                           "INSERT INTO xelpa_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, "
                           "sequencial_nota_entrada, id_bem, valor) VALUES (990001, %1, 990001, 10)")
                .arg(nota));
        return nota;
    }

    // Gives "id:text" pairs in the order of the notes' ids, such as "990001:Segunda". With no
    // notes the aggregate is NULL, which the tests read as an empty string.
    QString Notas(int nota) {
        return Scalar(
            QStringLiteral("SELECT string_agg(id_bem || ':' || observacoes, ',' ORDER BY "
                           "id_historico_nota_equipamento) FROM xelpa_mat.historico_nota_equipamento "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(nota));
    }

    using Dialogo = TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo;
    // Drives the note dialog that the button opens.
    void NoDialogo(QToolButton* botao, const std::function<void(Dialogo&)>& passos) {
        // The steps are handed over before the click, since the click is what opens the dialog.
        // The cast is unchecked, so the form name and Dialogo must go on meaning the same class.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo"),
                     [&](QDialog& d) { passos(static_cast<Dialogo&>(d)); });
        // Qt ignores click() on a disabled button. Enabling it here means these tests say nothing
        // about when the editor itself enables it.
        botao->setEnabled(true);
        botao->click();
    }

    // The tab as the user opens it (its notes are read when it becomes active).
    void MostraAba() {
        editor->PageControl1->SetTabVisible(editor->TabSheetEquipamento, true);
        editor->PageControl1->SetActivePage(editor->TabSheetEquipamento);
    }

    db::Query& Historico() { return *editor->Q_HistoricoEquip; }
    // Reads the summary of the row the list currently stands on, so the result depends on the
    // cursor.
    QString Resumo() { return Historico().FieldByName(QStringLiteral("OBSERVACAO")).AsString().trimmed(); }
};

TEST_F(HistoricoBemTest, ANoteTakesOnlyAnAssetOfTheCostDistributionAndShowsItsSummary) {
    const int nota = NotaComBem();
    const QString texto = QStringLiteral("Troca das válvulas e revisão completa do queimador a gás nº 2");
    // The text has 61 characters, so the cuts at 40 and at 50 both shorten it and give different
    // results. They end on "do" and "queimador", so the trimming in Resumo() takes nothing from
    // either.
    ASSERT_GT(texto.size(), 50);
    Altera(nota, [&](QDialog&) {
        MostraAba();
        NoDialogo(editor->b_AdicionaHistorico, [&](Dialogo& d) {
            db::DataSet& q = *d.MainTable;
            // A code outside the distribution is refused at its exit.
            q.FieldByName(QStringLiteral("CODIGO_BEM")).SetValue(7002);
            dialogs.Expect(kBemInvalidoCodigo);
            // The handler is called directly so that its abort reaches this check instead of
            // passing through Qt's event handling.
            EXPECT_THROW(d.DBEdit4Exit(), core::EAbort);
            // The search offers the distribution's assets alone.
            QStringList oferecidos;
            modals.Drive(QStringLiteral("F_PesquisaGlobal"), [&](QDialog& p) {
                db::Query& r = *static_cast<TF_PesquisaGlobal&>(p).Query;
                for (r.First(); !r.Eof(); r.Next())
                    oferecidos << r.Fields(0).AsString();
                // The loop has run to the end of the rows; going back to the first makes B_OK
                // choose 7001.
                r.First();
                Clica(p, QStringLiteral("B_OK"));
            });
            d.b_equipamento->click();
            EXPECT_EQ(oferecidos, QStringList{QStringLiteral("7001")});
            // The chosen asset replaces the refused 7002, with its id and description filled in
            // from the search.
            EXPECT_EQ(q.FieldByName(QStringLiteral("ID_BEM")).AsInteger(), 990001);
            EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Caldeira"));
            // The memo keeps to the table's length.
            d.DBMemo1->setPlainText(QString(600, QLatin1Char('x')));
            EXPECT_EQ(d.DBMemo1->toPlainText().size(), kTamanhoHistoricoBem);
            q.FieldByName(QStringLiteral("OBSERVACOES")).SetAsString(texto);
            d.DBMemo1->setFocus();
            d.B_Grava->click();
        });
        // Right after the save the list shows 40 characters; once the query is read again it shows
        // 50. The close and reopen between the two checks is what separates them.
        EXPECT_EQ(Resumo(), texto.left(40));
        Historico().Close();
        Historico().Open();
        EXPECT_EQ(Resumo(), texto.left(50));
        editor->B_Sair->click();
    });
    EXPECT_EQ(Notas(nota), QStringLiteral("990001:") + texto);
}

TEST_F(HistoricoBemTest, TheSaveRefusesAnAssetNoLongerInTheDistributionAndWritesNothing) {
    const int nota = NotaComBem();
    Altera(nota, [&](QDialog&) {
        MostraAba();
        NoDialogo(editor->b_AdicionaHistorico, [&](Dialogo& d) {
            db::DataSet& q = *d.MainTable;
            q.FieldByName(QStringLiteral("CODIGO_BEM")).SetValue(7001);
            q.FieldByName(QStringLiteral("OBSERVACOES")).SetAsString(QStringLiteral("Revisão"));
            // Moving the focus into the code field and out again runs its exit, which turns code
            // 7001 into the id checked below.
            d.DBEdit4->setFocus();
            d.DBMemo1->setFocus();
            // The asset was accepted at the exit, so the refusal that follows can come only from
            // the save's own check.
            EXPECT_EQ(q.FieldByName(QStringLiteral("ID_BEM")).AsInteger(), 990001);
            // Another session takes the asset out of the invoice's cost distribution meanwhile.
            Sql(QStringLiteral("DELETE FROM xelpa_mat.objeto_custo_item_entrada WHERE id_bem = 990001"));
            dialogs.Expect(kBemInvalidoGravacao);
            d.B_Grava->click();
            EXPECT_TRUE(d.isVisible());
            // The refused note is still pending, so leaving asks about it; answering no discards
            // it, and the table stays empty.
            dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            d.B_Sair->click();
        });
        editor->B_Sair->click();
    });
    EXPECT_TRUE(Notas(nota).isEmpty());
}

TEST_F(HistoricoBemTest, ANoteIsChangedAndDeletedWithoutTouchingTheAsset) {
    const int nota = NotaComBem();
    // The insert names no columns, so its values depend on the table's column order.
    Sql(QStringLiteral("INSERT INTO xelpa_mat.historico_nota_equipamento VALUES "
                       "(nextval('xelpa_mat.sq_historico_nota_equipamento'), 990001, %1, 'Primeira')")
            .arg(nota));
    Altera(nota, [&](QDialog&) {
        MostraAba();
        NoDialogo(editor->b_ModificaHist, [&](Dialogo& d) {
            d.MainTable->FieldByName(QStringLiteral("OBSERVACOES")).SetAsString(QStringLiteral("Segunda"));
            d.DBMemo1->setFocus();
            d.B_Grava->click();
        });
        // Read while the editor is still open: the dialog's save has already reached the table.
        EXPECT_EQ(Notas(nota), QStringLiteral("990001:Segunda"));
        EXPECT_EQ(Resumo(), QStringLiteral("Segunda"));
        // The refusal goes first because it must leave the note in place for the confirmed delete
        // of the second turn.
        for (const int resposta : {ui::mrNo, ui::mrYes}) {
            dialogs.Expect(QStringLiteral("Deseja excluir registro?"), resposta);
            editor->b_ExcluiHistorico->setEnabled(true);
            editor->b_ExcluiHistorico->click();
            EXPECT_EQ(Notas(nota).isEmpty(), resposta == ui::mrYes);
        }
        editor->B_Sair->click();
    });
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM xelpa_fis.bem WHERE id_bem = 990001")).toInt(), 1);
}

TEST_F(HistoricoBemTest, PictureOfTheAssetHistoryTabAndItsDialog) {
    const int nota = NotaComBem();
    Sql(QStringLiteral("INSERT INTO xelpa_mat.historico_nota_equipamento VALUES "
                       "(nextval('xelpa_mat.sq_historico_nota_equipamento'), 990001, %1, "
                       "'Troca das válvulas e revisão completa do queimador a gás nº 2')")
            .arg(nota));
    Altera(nota, [&](QDialog& f) {
        // A maximized window would not keep the size set next, and the picture's dimensions would
        // vary with the screen.
        f.showNormal();
        f.resize(1500, 950);
        MostraAba();
        EXPECT_EQ(Historico().RecordCount(), 1);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_historico_bem.png")));
        NoDialogo(editor->b_ModificaHist, [&](Dialogo& d) {
            EXPECT_TRUE(testsupport::SavePicture(d, QStringLiteral("inbound_invoice"),
                                                 QStringLiteral("historico_bem_detalhe.png")));
            d.B_Sair->click();
        });
        editor->B_Sair->click();
    });
}

} // namespace
} // namespace itens
