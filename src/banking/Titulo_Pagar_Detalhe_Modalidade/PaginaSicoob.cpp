// The SICOOB page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaSicoob() {
    auto* pagina = new QWidget(TbSSicoob);
    Ui::PaginaSicoob::setupUi(pagina);
    TbSSicoob->layout()->addWidget(pagina);
    // The launch forms come from the bank's list (Q_ModalidadePagFor).
    RdGTipoLayoutSicoob->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    RdGTipoLayoutTributosSicoob->SetItems(
        {QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoPessoaSicoob->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                                 {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaSicoob->SetColumns(2);
    cxDBRadioGroup28->SetItems({QStringLiteral("DOC"), QStringLiteral("TED")},
                               {QStringLiteral("700"), QStringLiteral("018")});
    cxDBRadioGroup28->SetColumns(2);
}

} // namespace banking
