// The Unibanco page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaUnibanco() {
    auto* pagina = new QWidget(TabUnibanco);
    Ui::PaginaUnibanco::setupUi(pagina);
    TabUnibanco->layout()->addWidget(pagina);
    preencheFormas(dbFormaLancamentoUnb, 409, false);
    rgTipoLayoutUnb->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoPessoaUnb->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                              {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaUnb->SetColumns(2);
}

} // namespace banking
