// The generator's window from the register's print road: the progress window while the file is
// written, the file's message, the missing-documents dialog with its hint (pictures of both).

#include "NFeFixture.h"

#include "edocs/nfetxt/U_NFe.h"
#include "edocs/nfetxt/U_NFe_Msg.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace nfetexto;

namespace {

// The progress window, pictured as it closes.
class NFeFotografado : public edocs::TF_NFe {
public:
    using TF_NFe::TF_NFe;
    // These fields keep what the window showed at the moment it closed. By the time gerarNFe
    // returns the window is hidden, so the test reads them instead of the live widgets.
    bool vista = false;
    QString negrito;
    int progresso = 0;
    // The readings and the picture come before the base class's Fecha, because isVisible() would
    // be false for the window and its labels once it has closed.
    void Fecha() override {
        vista = isVisible();
        progresso = GaugeProgressao->value();
        // Names are joined without a separator, so comparing the result with one label's name also
        // proves that no other step was bold at the same time.
        for (QLabel* l : {lblBuscandoNFs, lblMontandoNFe, lblGravandoNFe})
            if (l->isVisible() && l->font().bold())
                negrito += l->objectName();
        testsupport::SavePicture(*this, QStringLiteral("edocs_nfetxt"), QStringLiteral("nfe_progresso.png"));
        TF_NFe::Fecha();
    }
};

} // namespace

TEST_F(NFeTextoTest, ThePrintRoadWritesTheInvoicesFileThroughTheWindow) {
    // The pre-print dialog of a supplier's invoice (its producer's property, no client asked).
    Config(QStringLiteral("calculo_faturamento"), QStringLiteral("'METODO_C'"));
    // The register's save asks an electronic model for its key: the key the NF-e is made with.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET chave_acesso_nfe = "
            "xelpa_mat.chave_acesso_nfe(sequencial_nota_entrada, 'E') WHERE sequencial_nota_entrada = %1")
            .arg(kNotaEmpresa));
    auto lista = Abre(false);
    Posiciona(*lista, kNotaEmpresa);
    lista->utiliza_nfe = 1;
    lista->tipo_ambiente = 1; // production: no layout after the NF-e
    // Both expectations are set before the click, since the dialog and the message come up while
    // the click is still being handled.
    modals.Drive(QStringLiteral("F_Nota_Entrada_Impressao"),
                 [](QDialog& d) { testsupport::Clica(d, QStringLiteral("B_OK")); });
    dialogs.ExpectContaining(QStringLiteral(" gerado com sucesso!\rSalvo em: ") + pasta.path());
    testsupport::Clica(*lista, QStringLiteral("b_imprime_nota"));
    // Stops the test here when no file was written, because first() on an empty list is undefined.
    ASSERT_EQ(Arquivos().size(), 1);
    // The key is compared up to the invoice number: state 41, year and month 2611, the issuer's
    // CNPJ 11222333000181, model 55, series 002, number 000001501. The digits after it are left
    // open.
    EXPECT_TRUE(Conteudo(Arquivos().first())
                    .startsWith("NOTA FISCAL|1|\rA|4.00|NFe4126111122233300018155002000001501"));
    EXPECT_TRUE(Armazenado(kNotaEmpresa).startsWith(QStringLiteral("NOTA FISCAL|1|\r")));
    // The print road leaves no progress window behind among the form's children.
    EXPECT_FALSE(lista->findChild<edocs::TF_NFe*>());
}

TEST_F(NFeTextoTest, TheProgressWindowAndTheMissingDocumentsDialog) {
    NFeFotografado F_NFe;
    // Value-initialised, so the slots after the three filled here stay zero; the count passed to
    // gerarNFe is 3.
    edocs::TNronf nronf{};
    nronf[0] = kNotaEmpresa;
    nronf[1] = kNotaSemCidade;
    nronf[2] = kNotaProdutor;
    dialogs.ExpectContaining(QStringLiteral(" gerado com sucesso!"));
    modals.Drive(QStringLiteral("F_NFe_Msg"), [](QDialog& d) {
        auto& msg = static_cast<edocs::TF_NFe_Msg&>(d);
        // Shown and laid out first, so that the heights and column widths read below are the final
        // ones.
        d.show();
        testsupport::SettleLayouts();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Atenção"));
        EXPECT_EQ(msg.height(), 233);
        EXPECT_TRUE(msg.Panel_Dica->isHidden());
        // An assertion rather than an expectation, as the item(0, n) pointers below are
        // dereferenced unchecked.
        ASSERT_EQ(msg.StringGrid1->rowCount(), 1);
        EXPECT_EQ(msg.StringGrid1->item(0, 0)->text(), QStringLiteral("Nota: 000001503"));
        EXPECT_EQ(msg.StringGrid1->item(0, 1)->text(), QStringLiteral("Série: 002"));
        EXPECT_EQ(msg.StringGrid1->item(0, 2)->text(),
                  QStringLiteral("Destinatário: 122 - Lenha e Biomassa Oeste Ltda"));
        EXPECT_EQ(msg.StringGrid1->columnWidth(0) + msg.StringGrid1->columnWidth(1) +
                      msg.StringGrid1->columnWidth(2),
                  486);
        // Opening the hint makes the dialog 137 pixels taller, from 233 to 370; the second click
        // must undo exactly that.
        msg.BitBtn_Dica->click();
        EXPECT_EQ(msg.BitBtn_Dica->text(), QStringLiteral("Dica <<"));
        EXPECT_EQ(msg.height(), 370);
        EXPECT_FALSE(msg.Panel_Dica->isHidden());
        EXPECT_TRUE(msg.Memo_Dica->toPlainText().startsWith(
            QStringLiteral("Possivelmente as notas acima não foram geradas")));
        testsupport::SavePicture(d, QStringLiteral("edocs_nfetxt"), QStringLiteral("nfe_faltantes.png"));
        // Twice: back to the short dialog.
        msg.BitBtn_Dica->click();
        EXPECT_EQ(msg.BitBtn_Dica->text(), QStringLiteral("Dica >>"));
        EXPECT_EQ(msg.height(), 233);
        msg.BitBtn_Ok->click();
    });
    // One call covers both outcomes: the file is written and announced, and the one invoice left
    // out is listed in the dialog.
    F_NFe.gerarNFe(nronf, 3, QStringLiteral("ES"), -1, 1);
    EXPECT_TRUE(F_NFe.vista);
    EXPECT_EQ(F_NFe.progresso, 2);
    EXPECT_EQ(F_NFe.negrito, QStringLiteral("lblGravandoNFe"));
    EXPECT_FALSE(F_NFe.isVisible());
    EXPECT_EQ(F_NFe.windowTitle(), QStringLiteral(" Nota Fiscal Eletrônica"));
    EXPECT_EQ(F_NFe.lblBuscandoNFs->text(), QStringLiteral("Buscando dados das Notas Fiscais"));
}
