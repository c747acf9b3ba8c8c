// The print panel's cancellation of printed invoices in the console: "Integral" and "Formulário"
// differ only in the reprint flag the database cancellation is handed, and a company with NF-e
// never asks for the reprint.
#include "edocs/ConsoleSimuladoTest.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using CancelamentoImpressaoTest = edocstest::ConsoleSimuladoTest;
using namespace edocstest;

// Runs three of the four pairings of company and button; NF-e with Integral is left out. The last
// case is the telling one: Formulário is pressed, yet the flag must be 0.
TEST_F(CancelamentoImpressaoTest, OBotaoDoPainelEntregaAReimpressaoAoCancelamento) {
    struct Caso {
        bool utilizaNFe;
        bool formulario;
        const char* reimprime;
    };
    for (const Caso& c : {Caso{false, false, "0"}, Caso{false, true, "1"}, Caso{true, true, "0"}}) {
        SCOPED_TRACE(testing::Message() << "NF-e " << c.utilizaNFe << " formulário " << c.formulario);
        // The counts below read the whole log, so each round starts with it empty. Otherwise the
        // third case would find two rows with "reimprime 0", its own and the first case's, where
        // one is expected.
        Sql(QStringLiteral("DELETE FROM xelpa.log_xelpa"));
        // Each round cancels the same invoice, so it goes back to 'A' without a justification; a
        // text left by the round before would satisfy the later check by itself.
        Sql(QStringLiteral(
            "UPDATE xelpa_nfe.nota_fiscal SET situacao = 'A', justificativa_cancelamento = NULL "
            "WHERE id_nota_fiscal = 8801"));
        Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET utiliza_nfe = %1 WHERE codigo_empresa = 9901")
                .arg(c.utilizaNFe ? 1 : 0));
        TF_eDoc form;
        Abre(form);
        EXPECT_EQ(form.Pnl_Impressao->isVisible(), !c.utilizaNFe);
        dialogs.Expect(QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"), ui::mrYes);
        bool desabilitado = false;
        // Registered before the click, because the form opens while the click is still running.
        modals.Drive(QStringLiteral("F_eDocCancelamento"), [&](QDialog& d) {
            auto& f = static_cast<TF_eDocCancelamento&>(d);
            // The button's state can only be seen while the form is open, so it is kept for the
            // check after the click. It starts false, so a form that never opened fails that check
            // too.
            desabilitado = !form.BtnCancelaIntegral->isEnabled();
            f.MemoJustificativaCancelamento->setPlainText(kJustificativa);
            f.B_Sair->click();
        });
        if (c.formulario)
            form.BtnCancelaFormularioClick();
        else
            form.BtnCancelaIntegral->click();
        EXPECT_TRUE(desabilitado);
        EXPECT_EQ(Cancelamentos("CANCELAR_NFE", 8801), 1) << Log(form).toStdString();
        // The blank after the flag is part of the pattern, so "reimprime 1 " does not match a
        // value such as 10.
        EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.log_xelpa WHERE action = 'CANCELAR_NFE' "
                                       "AND observacao LIKE '%reimprime ") +
                        QString::fromLatin1(c.reimprime) + QStringLiteral(" %'")),
                  1);
        EXPECT_EQ(Nota("justificativa_cancelamento"), kJustificativa);
        // The manager hears of it only from a company with NF-e.
        EXPECT_EQ(Pedidos("/nfe/cancela").isEmpty(), !c.utilizaNFe);
        EXPECT_TRUE(form.BtnCancelaIntegral->isEnabled());
        Roteiro({});
    }
}

// A cancellation the user does not confirm changes nothing and leaves the panel usable.
TEST_F(CancelamentoImpressaoTest, UmaPerguntaRecusadaNaoCancela) {
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET utiliza_nfe = 0 WHERE codigo_empresa = 9901"));
    TF_eDoc form;
    Abre(form);
    dialogs.Expect(QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"), ui::mrNo);
    form.BtnCancelaIntegral->click();
    // The justification form is prepared only now: the first click was answered No and must not
    // reach it. The second click is answered Yes and the form is then left through SpeedButton3,
    // with no justification typed.
    modals.Drive(QStringLiteral("F_eDocCancelamento"),
                 [](QDialog& d) { static_cast<TF_eDocCancelamento&>(d).SpeedButton3->click(); });
    dialogs.Expect(QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"), ui::mrYes);
    form.BtnCancelaIntegral->click();
    EXPECT_EQ(Cancelamentos("CANCELAR_NFE", 8801), 0);
    EXPECT_EQ(Nota("situacao"), u"A");
    EXPECT_TRUE(form.BtnCancelaIntegral->isEnabled());
}

} // namespace
