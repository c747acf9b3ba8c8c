// The Banco Real page of the modality editor. The combo's item writes its code and defaults
// (EscritasForma); the sheet and panels shown are the layout's (LeiauteModalidade).

#include "banking/Titulo_Pagar_Detalhe_Modalidade/EscritasFormas.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/FormasLancamento.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

// Builds the page once, from the editor's constructor, and handles a choice in its launch-form
// combo. The choice goes to mudaFormaFixa, which turns the caption back into a code, gets the
// columns to write for it, stores them and recomputes the layout. mudaFormaFixa knows nothing of
// this page's controls beyond the combo it is given, and the Unibanco page uses it too. The tab
// and its layout must exist before the page is built, and the combo has to be filled with the same
// bank number that its handler passes on.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaReal() {
    auto* pagina = new QWidget(TabReal);
    Ui::PaginaReal::setupUi(pagina);
    TabReal->layout()->addWidget(pagina);
    preencheFormas(dbFormaLancamentoReal, 356, false);
    rgTipoPessoaReal->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                               {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaReal->SetColumns(2);
    // The stored codes are text: 018 needs its leading zero.
    rgCamaraCompensacaoReal->SetItems({QStringLiteral("DOC"), QStringLiteral("TED")},
                                      {QStringLiteral("700"), QStringLiteral("018")});
    rgCamaraCompensacaoReal->SetColumns(2);
    // Fourteen captions and fourteen codes, matched by position and kept in ascending order of
    // code.
    rgTipoServicoReal->SetItems(
        {QStringLiteral("Bloqueto Eletrônico"), QStringLiteral("Pagamento Dividendos"),
         QStringLiteral("Consulta de Tributos a pagar"), QStringLiteral("Pagamento Fornecedor"),
         QStringLiteral("Pagamento de Contas, Tributos e Impostos"), QStringLiteral("Alegação do Sacado"),
         QStringLiteral("Pagamento Salários"), QStringLiteral("Pagamento Sinistros Segurados"),
         QStringLiteral("Pagamento Despesas Viajante em Trânsito"), QStringLiteral("Pagamento Autorizado"),
         QStringLiteral("Pagamento Credenciados"),
         QStringLiteral("Pagamento Representantes/Vendedores Autorizados"),
         QStringLiteral("Pagamento Benefícios"), QStringLiteral("Pagamentos Diversos")},
        {QStringLiteral("03"), QStringLiteral("10"), QStringLiteral("14"), QStringLiteral("20"),
         QStringLiteral("22"), QStringLiteral("29"), QStringLiteral("30"), QStringLiteral("50"),
         QStringLiteral("60"), QStringLiteral("70"), QStringLiteral("75"), QStringLiteral("80"),
         QStringLiteral("90"), QStringLiteral("98")});
    rgTipoServicoReal->SetColumns(3);
    // The two tax sheets share their service and contributor lists, so both offer the same
    // choices.
    for (ui::DBRadioGroup* g : {rgTipoServicoDupReal, cxDBRadioGroup2})
        itensServicoTributo(g);
    for (ui::DBRadioGroup* g : {cxDBRadioGroup1, cxDBRadioGroup3})
        itensContribuinte(g);
    // The stored value is not the instalment number. 1 and 2 are the single payment with and
    // without discount, so "Parcela Nº 1" stores 3 and "Parcela Nº 6" stores 8.
    cxDBRadioGroup4->SetItems(
        {QStringLiteral("Parcela Única com Desconto"), QStringLiteral("Parcela Única sem Desconto"),
         QStringLiteral("Parcela Nº 1"), QStringLiteral("Parcela Nº 2"), QStringLiteral("Parcela Nº 3"),
         QStringLiteral("Parcela Nº 4"), QStringLiteral("Parcela Nº 5"), QStringLiteral("Parcela Nº 6")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
         QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    cxDBRadioGroup4->SetColumns(4);
    for (ui::DBEdit* e : {DBEdit20,
                          DBEdit42,
                          dbeIdentContribuinte,
                          DBEdit35,
                          dbeReferenciaTributo,
                          dbeReceitaBrutaAc,
                          DBEdit43,
                          DBEdit44,
                          DBEdit45,
                          DBEdit53,
                          DBEdit54,
                          DBEdit55,
                          DBEdit56,
                          DBEdit105,
                          DBEdit46,
                          DBEdit47,
                          DBEdit48,
                          DBEdit49,
                          DBEdit50,
                          DBEdit51,
                          DBEdit52,
                          DBEdit57})
        e->SetCharCase(ui::CharCase::UpperCase);
    ui::Connect(dbFormaLancamentoReal, qOverload<int>(&QComboBox::activated), this,
                [this](int) { mudaFormaFixa(dbFormaLancamentoReal, 356); });
}

// The combo must have been filled by preencheFormas with this same bank and the false list, since
// the code is found from the caption shown. Outside insert and edit nothing is written and the
// layout is not recomputed.
void TF_Titulo_Pagar_Detalhe_Modalidade::mudaFormaFixa(QComboBox* combo, int banco) {
    // The combo has stored its caption already (its own activation).
    if (!MainTable || !emEdicao())
        return;
    const bool insercao = modalidade().State() == db::DataSetState::Insert;
    // Blanks around the flag are dropped before the comparison, and a value other than "1" counts
    // as no.
    const bool fgts = campo("PAGAMENTO_FGTS").AsString().trimmed() == QLatin1String("1");
    // EscritasForma only supplies pairs of column and value. The member escreve stores them,
    // leaving out columns the row lacks and values it already holds.
    escreve(EscritasForma(banco, insercao, CodigoDaForma(banco, false, combo->currentText()), fgts));
    // Last, because the layout is computed from the code and defaults just stored.
    MostraCamposModalidade();
}

} // namespace banking
