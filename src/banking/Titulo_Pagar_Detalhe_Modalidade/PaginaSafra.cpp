// The Safra page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/ItensPaginas.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaSafra() {
    auto* pagina = new QWidget(tabSafra);
    Ui::PaginaSafra::setupUi(pagina);
    tabSafra->layout()->addWidget(pagina);
    // The launch forms come from the bank's list (Q_ModalidadePagFor).
    ItensPessoa(rgpSafraTipoFavorecido);
    // Both sheets carry the occurrence and the document kind of Safra's file.
    for (ui::DBRadioGroup* g : {rgSafraCodigoOcorrencia, rgSafraCodigoOcorrenciaTT})
        ItensOcorrenciaSafra(g);
    for (ui::DBRadioGroup* g : {rgSafraTipoDocumento, rgSafraTipoDocumentoTT})
        ItensDocumentoSafra(g);
    Maiusculas({edtSafraFavorecido});
    edtSafraAgenciaFornecedor->setMaxLength(5);
    rgpSafraCamaraCompensacao->SetItems({QStringLiteral("DOC"), QStringLiteral("TED"), QStringLiteral("CC")},
                                        {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")});
    rgpSafraCamaraCompensacao->SetColumns(3);
}

} // namespace banking
