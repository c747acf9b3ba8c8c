// The Itaú page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/EscolhaForma.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "platform/ui/Application.h"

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
    // The combo has stored the caption by then: the choice writes its code and lays the page out.
    ui::Connect(dbFormaLancamentoItau, qOverload<int>(&QComboBox::activated), this,
                [this] { FormaItauChange(*this, m_contexto.Titulo()); });
    rgTipoLayoutItau->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoServicoDupItau->SetItems({QStringLiteral("Pagamento Fornecedores"),
                                    QStringLiteral("Pagamentos Diversos"), QStringLiteral("Tributos")},
                                   {QStringLiteral("20"), QStringLiteral("98"), QStringLiteral("22")});
    rgTipoPessoaItau->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                               {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaItau->SetColumns(2);
    ItensTipoChave(cxTipoChave, false);
    ItensTipoConta(rgTipoConta);
    // A change of key type starts the key afresh.
    InstalaRegrasChavePix(cxTipoChave, memoChave, true);
}

} // namespace banking
