// The console's custom-layout invoice printing (the print panel of a company without NF-e): the
// selected invoices printed in their categories' layouts after the number confirmation, and the
// cancellation of printed invoices in full ("Integral") or of their form only ("Formulário").
#include "edocs/contingencia/Contingencia.h"
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocValidaNumeroNota.h"
#include "platform/core/Exception.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "printing/layoutnota/CancelamentoNotaImpressa.h"
#include "printing/layoutnota/ImpressaoNotasLayout.h"

#include <QToolButton>

namespace edocs {

// The selection must come first, since NotasSelecionadas() is given no list here and has to find
// the chosen invoices already in place.
void TF_eDoc::btnImprimeNotaClick() {
    selecionarNFe();
    printing::layoutnota::ImpressoraDoConsole impressora(
        [this](qint64 numero) {
            // A new dialog for each number asked about; closing it in any way other than OK
            // answers false.
            TF_eDocValidaNumeroNota confirmacao(this);
            confirmacao.v_numero_nota = double(numero);
            return ui::ShowModal(&confirmacao) == ui::mrOk;
        },
        CarregaPreferenciaImpressao().impressora);
    printing::layoutnota::ImprimirNotasLayout(printing::layoutnota::NotasSelecionadas(), impressora);
}

void TF_eDoc::BtnCancelaIntegralClick() {
    cancelarImpressao(false);
}

void TF_eDoc::BtnCancelaFormularioClick() {
    cancelarImpressao(true);
}

// The second flag keeps the receipt and document buttons usable while cancelling is barred:
// (false, true) disables both cancel buttons and enables the other two. Cancelling the form only
// also needs the load page in front.
void TF_eDoc::habilitaControlesImpressao(bool habilitar, bool habilitarCasoException) {
    BtnCancelaIntegral->setEnabled(habilitar);
    BtnCancelaFormulario->setEnabled(habilitar && PageControl1->currentWidget() == TabSheetRomaneio);
    btnComprovanteImpressao->setEnabled(habilitar || habilitarCasoException);
    btnDocumentosImpressao->setEnabled(habilitar || habilitarCasoException);
}

void TF_eDoc::cancelarImpressao(bool formulario) {
    db::DataSet& selecao = *selecionarNFe();
    // Checked before the question, so the user confirms only a selection that passed.
    verificaSelecaoCancelamento(selecao);
    if (ui::MessageDlg(QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"), ui::mtConfirmation,
                       ui::mbYesNo) != ui::mrYes)
        return;
    // Data of an earlier cancellation is dropped, and the reprint mode is set before
    // gerenciaCancelamento runs.
    cancelamento = DadosCancelamento{};
    m_reimpressaoCancelamento = printing::layoutnota::ReimpressaoDoCancelamento(formulario);
    habilitaControlesImpressao(false, false);
    try {
        gerenciaCancelamento(selecao);
        if (cancelamento.cancelamento_nota && TabSheetNFe->isVisible())
            GroupCancelamento->setVisible(true);
    } catch (const core::EAbort&) {
        // An abort marks the rows again without a log line; other failures do the same and log
        // their message.
        remarcarSelecionados(*selecionarNFe());
    } catch (const core::Exception& erro) {
        remarcarSelecionados(*selecionarNFe());
        exibirLog(QString(), kCorFalha);
        exibirLog(erro.Message(), kCorFalha);
    }
    // Reached after success and after both handled failures, so the mode does not carry over into
    // a later cancellation.
    m_reimpressaoCancelamento = 0;
    habilitaControlesImpressao(true, false);
}

} // namespace edocs
