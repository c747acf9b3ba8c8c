// The transit guides and sanitary certificates of the selected NF-e: the guide dialog of each
// one's outbound invoice, in turn.
#include "edocs/eDoc/U_eDoc.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"

namespace edocs {

// ShowModal keeps the loop on the current row until its dialog is closed, so a selection of three
// notes shows three dialogs in the order of the selection's rows.
void TF_eDoc::BtnCertificadosClick() {
    db::Query* selecionadas = selecionarNFe();
    if (selecionadas->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "), ui::mtWarning,
                       ui::mbOK);
        return;
    }
    for (selecionadas->First(); !selecionadas->Eof(); selecionadas->Next()) {
        const auto nota =
            printing::NotaDaNFe(selecionadas->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsInteger());
        // A selected NF-e without an outbound invoice is named in a warning and skipped, and the
        // notes after it still get their dialog.
        if (!nota) {
            ui::MessageDlg(QStringLiteral("A NF-e %1 não tem nota de saída para a guia ou o certificado.")
                               .arg(selecionadas->FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString()),
                           ui::mtWarning, ui::mbOK);
            continue;
        }
        // A local of the loop body: each dialog is destroyed before the cursor moves to the next
        // note.
        printing::TF_Rel_Nota_Avulsa_Certificado_Inspecao F_Rel_Nota_Avulsa_Certificado_Inspecao(*nota, this);
        ui::ShowModal(&F_Rel_Nota_Avulsa_Certificado_Inspecao);
    }
}

} // namespace edocs
