// The HSBC page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaHSBC() {
    auto* pagina = new QWidget(TabHSBC);
    Ui::PaginaHSBC::setupUi(pagina);
    TabHSBC->layout()->addWidget(pagina);
    preencheFormas(DBComboBox2, 399, false);
    rgTipoLayoutHSBC->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoPessoaHSBC->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                               {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaHSBC->SetColumns(2);
}

} // namespace banking
