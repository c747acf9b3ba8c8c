// The trip page on the demo installation: the trip tab of a load, the undo of CT-e invoicing and
// the observations of a CT-e being typed.
#include "ViagemDemo.h"
#include "edocs/eDoc/U_eDoc.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

// Shared helpers for the trip page tests. Outcomes are read back from the database rather than
// from the form, so an assertion proves what was stored and not just what the page shows.
class ViagemTest : public edocstest::ViagemDemoTest {
protected:
    bool Visivel(TF_eDoc& form) { return Aba(form, form.TabSheetViagem); }
    // Joins both columns into one text: situacao 'D' with fechado 1 reads "D1". A NULL in either
    // column would make the whole SQL result NULL.
    QString Situacao(qint64 id) {
        return Scalar(
            QStringLiteral("SELECT situacao || fechado FROM xelpa_fis.cte WHERE id_cte = %1").arg(id));
    }
    // The username is taken from session_user, trimmed and in upper case, so the row belongs to
    // whatever login the test connection uses.
    void Permissao() {
        Sql(QStringLiteral(
            "INSERT INTO xelpa_rh.funcionario (codigo_funcionario, nome, username, cte_permitir_faturar) "
            "VALUES (929801, 'CLERK', trim(upper(session_user)), 1)"));
    }
};

} // namespace

TEST_F(ViagemTest, TheTripTabOfALoad) {
    TF_eDoc form;
    // preparaRomaneio takes no argument: the load reaches it through list 14, which is cleared
    // first so that one load alone is selected.
    xelpa::LimpaClausulaIn(14);
    xelpa::InsereClausulaIn(14, 929502);
    ASSERT_TRUE(form.preparaRomaneio());
    // A load without trip CT-e keeps the trip tab hidden.
    EXPECT_FALSE(Visivel(form));
    EXPECT_TRUE(form.Q_VerificaFat_NFe_CTe->IsEmpty());
    EXPECT_EQ(form.v_sequencial_romaneio_viagem, 0);

    // A fresh form, so nothing the first load left behind can make the tab visible. Load 929501
    // leads to trip 920102.
    TF_eDoc comViagem;
    xelpa::LimpaClausulaIn(14);
    xelpa::InsereClausulaIn(14, 929501);
    ASSERT_TRUE(comViagem.preparaRomaneio());
    EXPECT_TRUE(Visivel(comViagem));
    EXPECT_EQ(comViagem.v_id_viagem_romaneio, 920102);
    EXPECT_EQ(comViagem.v_sequencial_romaneio_viagem, 929501);
    ASSERT_EQ(comViagem.Q_Viagem->RecordCount(), 1);
    EXPECT_EQ(comViagem.Q_Viagem->FieldByName(QStringLiteral("ID_CTE")).AsLargeInt(), kSegundoCTe);
}

TEST_F(ViagemTest, UndoOfInvoicingOfTheTickedCTe) {
    Permissao();
    TF_eDoc form;
    AbreViagens(form);
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'A' WHERE id_cte = %1").arg(kSegundoCTe));
    Marca(form, {kPrimeiroCTe, kSegundoCTe});
    dialogs.Expect(QStringLiteral("Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!"),
                   ui::mrOk);
    form.btnDesfazerFaturamentoCTe->click();
    // One CT-e outside typing refuses the whole selection: the first, still 'D', is not undone
    // either.
    EXPECT_EQ(Situacao(kPrimeiroCTe), u"D1");

    Marca(form, {kPrimeiroCTe});
    dialogs.Expect(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"), ui::mrNo);
    form.btnDesfazerFaturamentoCTe->click();
    EXPECT_EQ(Situacao(kPrimeiroCTe), u"D1");

    // Both dialogs are queued before the click, in the order they appear: the question, then the
    // closing message.
    dialogs.Expect(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"), ui::mrYes);
    dialogs.Expect(QStringLiteral("Processamento Concluído!"), ui::mrOk);
    form.btnDesfazerFaturamentoCTe->click();
    // The undo turns fechado from 1 to 0 and leaves situacao at 'D'. The unticked second CT-e
    // keeps "A1".
    EXPECT_EQ(Situacao(kPrimeiroCTe), u"D0");
    EXPECT_EQ(Situacao(kSegundoCTe), u"A1");
    // Not a load's trip: the trip's own undo, with the trip of the current trip row.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.log_xelpa WHERE action = 'DESFATURAR_CTE' "
                                   "AND observacao LIKE 'CTe %1 viagem 9201%'")
                        .arg(kPrimeiroCTe)),
              1);

    Marca(form, {});
    dialogs.Expect(QStringLiteral("Selecione um CTe para prosseguir!"), ui::mrOk);
    form.btnDesfazerFaturamentoCTe->click();
}

TEST_F(ViagemTest, ObservationsOnlyOfCTeBeingTyped) {
    TF_eDoc form;
    AbreViagens(form);
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'A' WHERE id_cte = %1").arg(kSegundoCTe));
    Marca(form, {kPrimeiroCTe, kSegundoCTe});
    int aberto = 0;
    // Replaces the editor: it counts its openings, hands the new text back through the reference
    // and returns true to accept it.
    form.editarObservacaoCTe = [&](QString& obs) {
        ++aberto;
        obs = QStringLiteral("Entregar pela doca 3");
        return true;
    };
    dialogs.Expect(
        QStringLiteral("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!"),
        ui::mrOk);
    form.btnObservacoesViagem->click();
    // The refusal comes before the editor opens, so the mixed selection never reaches the
    // callback.
    EXPECT_EQ(aberto, 0);
    Marca(form, {});
    dialogs.Expect(QStringLiteral("Selecione um conhecimento para prosseguir!"), ui::mrOk);
    form.btnObservacoesViagem->click();
    // With only the CT-e in typing ticked no dialog is expected, and the accepted text must land
    // in observacoes_gerais.
    Marca(form, {kPrimeiroCTe});
    form.btnObservacoesViagem->click();
    EXPECT_EQ(aberto, 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT observacoes_gerais FROM xelpa_fis.cte WHERE id_cte = %1")
                         .arg(kPrimeiroCTe)),
              u"Entregar pela doca 3");
}
