// The console's custom-layout invoice printing (the print panel of a company without NF-e): the
// selected invoices printed in their categories' layouts after the number confirmation.
#include "edocs/contingencia/Contingencia.h"
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocValidaNumeroNota.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "printing/layoutnota/ImpressaoNotasLayout.h"

namespace edocs {

void TF_eDoc::btnImprimeNotaClick() {
    selecionarNFe();
    printing::layoutnota::ImpressoraDoConsole impressora(
        [this](qint64 numero) {
            TF_eDocValidaNumeroNota confirmacao(this);
            confirmacao.v_numero_nota = double(numero);
            return ui::ShowModal(&confirmacao) == ui::mrOk;
        },
        CarregaPreferenciaImpressao().impressora);
    printing::layoutnota::ImprimirNotasLayout(printing::layoutnota::NotasSelecionadas(), impressora);
}

} // namespace edocs
