// The Itaú page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/ChavePix.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaItau() {
    auto* pagina = new QWidget(TabItau);
    Ui::PaginaItau::setupUi(pagina);
    TabItau->layout()->addWidget(pagina);
    preencheFormas(dbFormaLancamentoItau, 341, false);
    rgTipoLayoutItau->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoPessoaItau->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                               {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaItau->SetColumns(2);
    ItensTipoChave(cxTipoChave, false);
    ItensTipoConta(rgTipoConta);
    // A change of key type starts the key afresh.
    InstalaRegrasChavePix(cxTipoChave, memoChave, true);
}

} // namespace banking
