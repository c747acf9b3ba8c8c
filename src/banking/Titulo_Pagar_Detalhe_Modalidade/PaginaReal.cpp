// The Banco Real page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaReal() {
    auto* pagina = new QWidget(TabReal);
    Ui::PaginaReal::setupUi(pagina);
    TabReal->layout()->addWidget(pagina);
    preencheFormas(dbFormaLancamentoReal, 356, false);
    rgTipoLayoutReal->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoPessoaReal->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                               {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaReal->SetColumns(2);
}

} // namespace banking
