// The Sofisa page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaSofisa() {
    auto* pagina = new QWidget(tabSofisa);
    Ui::PaginaSofisa::setupUi(pagina);
    tabSofisa->layout()->addWidget(pagina);
    // The launch forms come from the bank's list (Q_ModalidadePagFor).
    rgTipoPessoaSofisa->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                                 {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaSofisa->SetColumns(2);
}

} // namespace banking
