// The Santander page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/EscolhaForma.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/ItensPaginas.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "platform/ui/Application.h"

#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

// Builds the page once, from the editor's constructor, with fixed item lists and a combo whose
// choice is handled by FormaSantanderChange. Some lists store a code for each caption, while the
// bar-code layout groups have captions alone and are read by position. One service list is copied
// from another group, so that group must be filled first.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaSantander() {
    auto* pagina = new QWidget(TabSantander);
    Ui::PaginaSantander::setupUi(pagina);
    TabSantander->layout()->addWidget(pagina);
    // textoDoSeletor looks this combo up by its object name to give the layout the caption on
    // view, so renaming it would leave that text empty.
    preencheFormas(dbFormaLancamentoSantander, 33, false);
    // The combo has stored the caption by then: the choice writes its code and lays the page out.
    ui::Connect(dbFormaLancamentoSantander, qOverload<int>(&QComboBox::activated), this,
                [this] { FormaSantanderChange(*this, m_contexto.Titulo()); });
    // The position carries the meaning: index 0 is the bar code, which FormShow selects on every
    // opening, and index 1 is the typed line.
    rgTipoLayoutSantander->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    // Thirteen pairs matched by position. Unlike the Real page's list, this one has no salary item
    // with code 30.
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
    cxDBRadioGroup16->SetColumns(4);
    rgTipoLayoutSantanderCtaTriComCodigoBarra->SetItems(
        {QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    ItensPessoa(cxDBRadioGroup19);
    // Takes captions and values from cxDBRadioGroup16, so it must stay after that group's
    // SetItems; before it, the lists would be empty.
    rgTipoServicoSantander->SetItems(cxDBRadioGroup16->Items(), cxDBRadioGroup16->Values());
    rgTipoServicoSantander->SetColumns(3);
    // The digits belong to the captions alone: the row gets CC or PP, where the HSBC page stores 1
    // or 2 for the same captions.
    cxDBRadioGroup21->SetItems({QStringLiteral("1 - Conta Corrente"), QStringLiteral("2 - Poupança")},
                               {QStringLiteral("CC"), QStringLiteral("PP")});
    // Position pairs caption and code: TED CIP is 018, TED STR 810, DOC 700, and the item that
    // leaves the choice open is 888.
    rgCamaraCompensacaoSantander->SetItems(
        {QStringLiteral("TED CIP"), QStringLiteral("TED STR"), QStringLiteral("DOC"),
         QStringLiteral("TED CIP ou STR")},
        {QStringLiteral("018"), QStringLiteral("810"), QStringLiteral("700"), QStringLiteral("888")});
    rgCamaraCompensacaoSantander->SetColumns(2);
    // The two contributor groups are filled differently: this one passes true, as the Sicoob and
    // Sofisa tax sub-pages do, and cxDBRadioGroup17 takes the default.
    itensContribuinte(cxDBRadioGroup15, true);
    itensServicoTributo(cxDBRadioGroup14);
    itensContribuinte(cxDBRadioGroup17);
    // The payable's electronic-payment observation, shown as the payable holds it.
    edtObservacaoPagFor->SetReadOnly(true);
    Maiusculas({DBEdit145, DBEdit122, DBEdit123, DBEdit124, dbeReferenciaTributoSantander,
                DBEdit126, DBEdit127, DBEdit128, DBEdit129, DBEdit130,
                DBEdit131, DBEdit132, DBEdit133, DBEdit134, DBEdit137,
                DBEdit138, DBEdit139, DBEdit140, DBEdit141, DBEdit142,
                DBEdit143, DBEdit144, DBEdit114});
}

} // namespace banking
