// The Bradesco for the CNAB 240 payment-file layout page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaBradescoCNAB240() {
    auto* pagina = new QWidget(TabBradescoCNAB240);
    Ui::PaginaBradescoCNAB240::setupUi(pagina);
    TabBradescoCNAB240->layout()->addWidget(pagina);
    preencheFormas(DBCBFormaLancamentoBradesco, 237, true);
    rgTipoLayoutBradesco->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoLayoutBradescoCtaTriComCodigoBarra->SetItems(
        {QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoPessoaBradescoCNAB->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                                       {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaBradescoCNAB->SetColumns(2);
}

} // namespace banking
