// The Citibank page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaCitibank() {
    auto* pagina = new QWidget(TabCitibank);
    Ui::PaginaCitibank::setupUi(pagina);
    TabCitibank->layout()->addWidget(pagina);
    preencheFormas(dbFormaLancamentoCtb, 745, false);
    rgTipoLayoutCtb->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoPessoaCtb->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                              {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaCtb->SetColumns(2);
}

} // namespace banking
