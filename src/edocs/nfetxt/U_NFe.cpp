/*
 * Shows the progress of an NF-e text run and asks the questions that end it. The window hands
 * itself to GeraNFe as the observer, and the run drives it through the AcompanhamentoNFe methods.
 * Inicia has to come before Etapa and Avanca, since it resets the gauge and hides the step labels
 * the others build on.
 */
#include "edocs/nfetxt/U_NFe.h"

#include "edocs/nfetxt/DanfeConferencia.h"
#include "edocs/nfetxt/U_NFe_Msg.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QDesktopServices>
#include <QScreen>

namespace edocs {

namespace {
void negrito(QLabel* rotulo, bool sim) {
    QFont f = rotulo->font();
    f.setBold(sim);
    rotulo->setFont(f);
}
} // namespace

TF_NFe::TF_NFe(QWidget* parent)
    : QDialog(parent) {
    setupUi(this);
    setObjectName(QStringLiteral("F_NFe"));
    setWindowModality(Qt::ApplicationModal);
    // Centred on the screen.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TF_NFe::gerarNFe(const TNronf& nronf, int count, const QString& tpnf, qint64 nfini, int funcaoEmissor) {
    GeraNFe(nronf, count, tpnf, nfini, funcaoEmissor, *this);
}

// Lets the window paint during the run. User input is left out, so a click cannot start another
// action in the middle of it.
void TF_NFe::repinta() {
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_NFe::Inicia(int quantidade) {
    // At least 1, so that a count of zero does not leave the gauge with an empty range.
    GaugeProgressao->setMaximum(std::max(quantidade, 1));
    GaugeProgressao->setValue(0);
    lblBuscandoNFs->setText(quantidade < 2 ? QStringLiteral("Buscando dados da Nota Fiscal")
                                           : QStringLiteral("Buscando dados das Notas Fiscais"));
    for (QLabel* l : {lblBuscandoNFs, lblMontandoNFe, lblGravandoNFe})
        l->setVisible(false);
}

void TF_NFe::Etapa(EtapaNFe etapa) {
    // Any step other than Buscando and Montando selects the writing label.
    QLabel* atual = etapa == EtapaNFe::Buscando   ? lblBuscandoNFs
                    : etapa == EtapaNFe::Montando ? lblMontandoNFe
                                                  : lblGravandoNFe;
    for (QLabel* l : {lblBuscandoNFs, lblMontandoNFe, lblGravandoNFe})
        negrito(l, l == atual);
    // Labels of earlier steps stay visible in normal weight; only the current one is bold.
    atual->setVisible(true);
    repinta();
}

void TF_NFe::MostraJanela() {
    show();
    repinta();
}

void TF_NFe::Avanca() {
    // Stops at the maximum, so surplus calls do no harm.
    GaugeProgressao->setValue(std::min(GaugeProgressao->value() + 1, GaugeProgressao->maximum()));
}

void TF_NFe::Informa(const QString& mensagem) {
    ui::MessageDlg(mensagem, ui::mtInformation, ui::mbOK);
}

void TF_NFe::Faltantes(const TMnota& notas, int linhas) {
    TF_NFe_Msg F_NFe_Msg(this);
    F_NFe_Msg.preencher_grid(notas, qint16(linhas));
    ui::ShowModal(&F_NFe_Msg);
}

void TF_NFe::Fecha() {
    negrito(lblGravandoNFe, false);
    close();
}

bool TF_NFe::Conferencia() {
    return MostraDanfeConferencia();
}

bool TF_NFe::PerguntaTransmitir() {
    return ui::MessageDlg(QStringLiteral("NF-e(s) gerada(s) com sucesso!\rDeseja transmití-la(s)?"),
                          ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
}

void TF_NFe::AbreEmissorWeb(const QUrl& endereco) {
    QDesktopServices::openUrl(endereco);
}

} // namespace edocs
