// The Bradesco for payment-file layouts other than CNAB 240 page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaBradesco() {
    auto* pagina = new QWidget(TabBradesco);
    Ui::PaginaBradesco::setupUi(pagina);
    TabBradesco->layout()->addWidget(pagina);
    preencheFormas(DBComboBox1, 237, false);
    rg_Linha_Barra->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoPessoaBradesco->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                                   {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaBradesco->SetColumns(2);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit19Exit() {
    // The name of the account's bank (the supplier-bank family's exit).
    xelpa::ExecutaOnExitDe(DBEdit19);
}

} // namespace banking
