// The Banco do Brasil page of the modality editor. The launch form's code, the sheet shown and
// the panels opened are the layout's (LeiauteModalidade); the page only sets its lists and runs it.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

// Builds the Banco do Brasil page and fills its lists with caption and code pairs, then leaves the
// rest to two calls made when a launch form is chosen: SetaModalidadeBrasil, then
// MostraCamposModalidade. It also holds two list fillers, itensServicoTributo and
// itensContribuinte; the second also serves other banks' pages, so a change to its items or codes
// reaches them too.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaBrasil() {
    auto* pagina = new QWidget(TabBrasil);
    Ui::PaginaBrasil::setupUi(pagina);
    TabBrasil->layout()->addWidget(pagina);
    preencheFormas(dbFormaLancamento, 1, false);
    rgTipoPessoaBB->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                             {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaBB->SetColumns(2);
    rgCamaraCompensacaoBB->SetItems({QStringLiteral("DOC"), QStringLiteral("TED")},
                                    {QStringLiteral("700"), QStringLiteral("018")});
    rgCamaraCompensacaoBB->SetColumns(2);
    // Captions and codes pair by position and are not in numeric order throughout: the tenth
    // caption, for accounts and taxes, stores "22". Inserting an item in only one list would shift
    // the codes after it.
    rgTipoServicoBB->SetItems(
        {QStringLiteral("Pagamento Fornecedor"), QStringLiteral("Pagamento Salários"),
         QStringLiteral("Pagamento Sinistros Segurados"),
         QStringLiteral("Pagamento Despesas Viajante em Trânsito"), QStringLiteral("Pagamento Autorizado"),
         QStringLiteral("Pagamento Credenciados"),
         QStringLiteral("Pagto Representantes/Vendedores Autorizados"),
         QStringLiteral("Pagamento Benefícios"), QStringLiteral("Pagamento Diversos"),
         QStringLiteral("Pagamento de Contas, Tributos e Impostos")},
        {QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("60"),
         QStringLiteral("70"), QStringLiteral("75"), QStringLiteral("80"), QStringLiteral("90"),
         QStringLiteral("98"), QStringLiteral("22")});
    rgTipoServicoBB->SetColumns(2);
    // The slip and the tax sheets offer the same four services.
    for (ui::DBRadioGroup* g : {rgTipoServicoDupBB, cxDBRadioGroup6})
        itensServicoTributo(g);
    itensContribuinte(cxDBRadioGroup5);
    for (ui::DBEdit* e : {DBEdit15, DBEdit38, DBEdit41, DBEdit78, DBEdit79, DBEdit80, DBEdit81, DBEdit82,
                          DBEdit83, DBEdit84, DBEdit86, DBEdit94, DBEdit95, DBEdit96})
        e->SetCharCase(ui::CharCase::UpperCase);
    // The combo stores its caption first; the code and the sheet follow it.
    ui::Connect(dbFormaLancamento, qOverload<int>(&QComboBox::activated), this, [this](int) {
        // The order is needed: the fields shown depend on the launch form's code, so it has to be
        // set before they are laid out.
        SetaModalidadeBrasil();
        MostraCamposModalidade();
    });
}

// Codes "22", "90" and "98" mean the same here as in the page's ten-service list; "14", the tax
// enquiry, is offered only by this one.
void TF_Titulo_Pagar_Detalhe_Modalidade::itensServicoTributo(ui::DBRadioGroup* g) {
    g->SetItems({QStringLiteral("Consulta de Tributos a pagar"),
                 QStringLiteral("Pagamento de Contas, Tributos e Impostos"),
                 QStringLiteral("Pagamento Benefícios"), QStringLiteral("Pagamentos Diversos")},
                {QStringLiteral("14"), QStringLiteral("22"), QStringLiteral("90"), QStringLiteral("98")});
    g->SetColumns(2);
}

// The flag swaps only the first two codes, because banks number them differently: CNPJ stores "1"
// and CPF "2" by default, and the reverse when cnpjDois is true. The captions keep their order, so
// code that tests the item index is unaffected by the flag. The codes skip 5: "NB", the fifth
// item, stores "6".
void TF_Titulo_Pagar_Detalhe_Modalidade::itensContribuinte(ui::DBRadioGroup* g, bool cnpjDois) {
    g->SetItems({QStringLiteral("CNPJ"), QStringLiteral("CPF"), QStringLiteral("NIT / PIS / PASEP"),
                 QStringLiteral("CEI"), QStringLiteral("NB"), QStringLiteral("Nº do Título"),
                 QStringLiteral("DEBCAD"), QStringLiteral("REFERÊNCIA")},
                {cnpjDois ? QStringLiteral("2") : QStringLiteral("1"),
                 cnpjDois ? QStringLiteral("1") : QStringLiteral("2"), QStringLiteral("3"),
                 QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                 QStringLiteral("9")});
    // Eight items in four columns make two rows. A page that wants them in one row must call
    // SetColumns(8) after this method, since this line would override an earlier setting.
    g->SetColumns(4);
}

} // namespace banking
