// The Santander page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/EscolhaForma.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "platform/ui/Application.h"

#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaSantander() {
    auto* pagina = new QWidget(TabSantander);
    Ui::PaginaSantander::setupUi(pagina);
    TabSantander->layout()->addWidget(pagina);
    preencheFormas(dbFormaLancamentoSantander, 33, false);
    // The combo has stored the caption by then: the choice writes its code and lays the page out.
    ui::Connect(dbFormaLancamentoSantander, qOverload<int>(&QComboBox::activated), this,
                [this] { FormaSantanderChange(*this, m_contexto.Titulo()); });
    rgTipoLayoutSantander->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    cxDBRadioGroup16->SetItems(
        {QStringLiteral("Bloqueto Eletrônico"), QStringLiteral("Pagamento Dividendos"),
         QStringLiteral("Consulta de Tributos a Pagar"), QStringLiteral("Pagamento Fornecedor"),
         QStringLiteral("Pagamento de Contas, Tributos e Impostos"), QStringLiteral("Alegação do Sacado"),
         QStringLiteral("Pagamento Sinistros Segurados"),
         QStringLiteral("Pagamento Despesas Viajante em Trânsito"), QStringLiteral("Pagamento Autorizado"),
         QStringLiteral("Pagamento Credenciados"), QStringLiteral("Pagamento Representantes/Vendedores "),
         QStringLiteral("Pagamento Benefícios"), QStringLiteral("Pagamentos Diversos")},
        {QStringLiteral("03"), QStringLiteral("10"), QStringLiteral("14"), QStringLiteral("20"),
         QStringLiteral("22"), QStringLiteral("29"), QStringLiteral("50"), QStringLiteral("60"),
         QStringLiteral("70"), QStringLiteral("75"), QStringLiteral("80"), QStringLiteral("90"),
         QStringLiteral("98")});
    cxDBRadioGroup16->SetColumns(2);
    rgTipoLayoutSantanderCtaTriComCodigoBarra->SetItems(
        {QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoPessoaSantander->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                                    {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaSantander->SetColumns(2);
}

} // namespace banking
