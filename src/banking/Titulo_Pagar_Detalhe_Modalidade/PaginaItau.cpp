// The Itaú page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/EscolhaForma.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "platform/ui/Application.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/ChavePix.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/ItensPaginas.h"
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
    // The favoured party, the payer and the drawer of a slip.
    for (ui::DBRadioGroup* g : {cxDBRadioGroup22, cxDBRadioGroup23, rgTipoPessoaItau})
        ItensPessoa(g);
    // The service type of a credit and of a PIX payment.
    ItensServicoItau(rgTipoServicoItau);
    ItensServicoItau(cxDBRG_itau_pix);
    itensContribuinte(cxDBRadioGroup9, true);
    ItensServicoTributoPagamento(cxDBRadioGroup11);
    itensContribuinte(cxDBRadioGroup12);
    ItensParcelaIpva(cxDBRadioGroup13);
    // The contributor types in one line.
    cxDBRadioGroup9->SetColumns(8);
    cxDBRadioGroup12->SetColumns(8);
    Maiusculas({DBEdit152, DBEdit154, DBEdit69,  DBEdit85, DBEdit87, DBEdit88, DBEdit12,
                DBEdit110, DBEdit111, DBEdit112, DBEdit93, DBEdit92, DBEdit89, DBEdit113,
                DBEdit90,  DBEdit91,  DBEdit31,  DBEdit97, DBEdit98, DBEdit99, DBEdit100,
                DBEdit101, DBEdit102, DBEdit103, DBEdit104});
    ItensTipoChave(cxTipoChave, false);
    ItensTipoConta(rgTipoConta);
    // A change of key type starts the key afresh.
    InstalaRegrasChavePix(cxTipoChave, memoChave, true);
}

} // namespace banking
