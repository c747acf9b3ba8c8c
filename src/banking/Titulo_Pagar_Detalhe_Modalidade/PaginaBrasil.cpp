// The Banco do Brasil page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaBrasil() {
    auto* pagina = new QWidget(TabBrasil);
    Ui::PaginaBrasil::setupUi(pagina);
    TabBrasil->layout()->addWidget(pagina);
    preencheFormas(dbFormaLancamento, 1, false);
    rgTipoLayoutBB->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoPessoaBB->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                             {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaBB->SetColumns(2);
}

} // namespace banking
