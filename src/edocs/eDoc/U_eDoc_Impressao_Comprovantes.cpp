/*
 * Closes the print form as accepted once at least one paper is ticked, with vVisualiza telling
 * viewing from printing; with none ticked it warns and stays open.
 */
#include "edocs/eDoc/U_eDoc_Impressao_Comprovantes.h"

#include "platform/ui/Dialogs.h"

namespace edocs {

TF_eDoc_Impressao_Comprovantes::TF_eDoc_Impressao_Comprovantes(QWidget* parent)
    : TF_Print_Form5(parent) {
    setObjectName(QStringLiteral("F_eDoc_Impressao_Comprovantes"));
    SetupClient(static_cast<Ui::TF_eDoc_Impressao_Comprovantes&>(*this));
    setWindowTitle(QStringLiteral("Impressão Comprovantes"));
    B_Imprime->setText(QStringLiteral("Im&prime"));
}

void TF_eDoc_Impressao_Comprovantes::FormShow() {
    TF_Print_Form5::FormShow();
    // Resets the outcome at each showing, so leaving without a choice does not report the
    // acceptance of an earlier one.
    setResult(Rejected);
    vVisualiza = false;
}

bool TF_eDoc_Impressao_Comprovantes::escolheu() {
    if (cbxComprovanteEntrega->isChecked() || cbxRelacaoCanhotos->isChecked())
        return true;
    ui::MessageDlg(QStringLiteral("Não foi selecionado uma opção para impressão!"), ui::mtWarning, ui::mbOK);
    return false;
}

void TF_eDoc_Impressao_Comprovantes::B_VisualizaClick() {
    if (!escolheu())
        return;
    // Set before accept, so the flag is ready when the modal run returns.
    vVisualiza = true;
    accept();
}

void TF_eDoc_Impressao_Comprovantes::B_ImprimeClick() {
    if (!escolheu())
        return;
    vVisualiza = false;
    accept();
}

} // namespace edocs
