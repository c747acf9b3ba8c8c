// The HSBC page of the modality editor: the launch form chooses the credit sheet or the slip
// sheet, which account edits take typing, and whether the INSS payment code is asked.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/FamiliasPaginas.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/FormasLancamento.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/PageControl.h"

#include <QLayout>

namespace banking {

namespace {

// Which account edits of the credit sheet take typing.
enum class Conta { Aberta, Agencia, SoConta, Fechada };

// One row per launch form, and estadosHSBC does the work that the row describes. For a slip
// (boleto true) the method returns before it reads the last three fields, so the values of 30 and
// 31 there have no effect. Those two fields of a credit form decide which edits open and what is
// written.
struct FormaHSBC {
    const char* codigo;
    const char* legenda;         // the sheet's caption
    // Null means that legenda serves on opening too; 31 is the one form with a second text.
    const char* legendaAbertura; // on opening, when it differs
    bool boleto;
    Conta conta;
    // The same flag makes a change of form run the exit handler of DBEdit6, also when the bank was
    // already filled.
    bool banco399;       // an empty supplier bank becomes 399
    bool valorNaMudanca; // the value edit opened on change (always on opening)
};

// Looked up by code, so the order of the rows is free. A code without a row here can still be
// stored in MODALIDADE_PAGAMENTO, but the page then keeps the state it had.
constexpr FormaHSBC kFormas[] = {
    {"01", "Crédito em Conta Corrente", nullptr, false, Conta::Aberta, true, true},
    {"02", "Crédito Administrativo", nullptr, false, Conta::Agencia, true, false},
    {"03", "DOC - Documento de Ordem de Crédito", nullptr, false, Conta::Aberta, false, true},
    {"05", "Crédito em Conta Poupança", nullptr, false, Conta::SoConta, true, true},
    {"07", "Emissão de Cheque Salário", nullptr, false, Conta::Fechada, true, false},
    {"34", "Arrecadação de Tributos Federeais", nullptr, false, Conta::Fechada, true, false},
    {"30", "Liquidação de Títulos em Carteira de Cobrança no HSBC", nullptr, true, Conta::Aberta, false,
     false},
    {"31", "Liquidação de Títulos em Carteira de Cobrança em outros Bancos",
     "Liquidação de Títulos em Carteira em outros Bancos", true, Conta::Aberta, false, false},
};

// Exact comparison: "1" does not find "01". Null comes back for an empty or unlisted code. The
// pointer is to the constant table, so it stays valid after the call.
const FormaHSBC* formaHSBC(const QString& codigo) {
    for (const FormaHSBC& f : kFormas)
        if (codigo == QLatin1String(f.codigo))
            return &f;
    return nullptr;
}

} // namespace

// Called from the constructor after the tabs exist and before the data controls are bound. The
// page's setupUi has to come first, because it fills the control members that the rest of the
// method configures.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaHSBC() {
    auto* pagina = new QWidget(TabHSBC);
    Ui::PaginaHSBC::setupUi(pagina);
    TabHSBC->layout()->addWidget(pagina);
    // The combo holds captions alone. DBComboBox2Change finds the code again from the caption, so
    // it must ask with the same bank and the same false as here.
    preencheFormas(DBComboBox2, 399, false);
    DBEdit4->SetCharCase(ui::CharCase::UpperCase);
    TessumDBRadioGroup4->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                                  {QStringLiteral("F"), QStringLiteral("J")});
    TessumDBRadioGroup4->SetColumns(2);
    TessumDBRadioGroup6->SetItems({QStringLiteral("1 - Conta Corrente"), QStringLiteral("2 - Poupança")},
                                  {QStringLiteral("1"), QStringLiteral("2")});
    TessumDBRadioGroup6->SetColumns(2);
    TessumDBRadioGroup16->SetItems({QStringLiteral("DOC"), QStringLiteral("TED")},
                                   {QStringLiteral("700"), QStringLiteral("018")});
    TessumDBRadioGroup16->SetColumns(2);
    // Captions and stored values pair up by position, and the values are not in ascending order:
    // 30 to 39 for salaries come after 95. A new item has to go in at the same place in both
    // lists. The codes 20 and 95 are also written to FINALIDADE_DOC by code on this page.
    TessumDBRadioGroup12->SetItems(
        {QStringLiteral("Pagamento de Dividendos"), QStringLiteral("Pagamento de Fornecedores"),
         QStringLiteral("Paramento de Tributos de Impostos"), QStringLiteral("Pagamento de Empréstimos"),
         QStringLiteral("Pagamento de Comissões"), QStringLiteral("Pagamento de Lojistas"),
         QStringLiteral("Pagamento Despesas Viajante em Trânsito"),
         QStringLiteral("Pag. Adiantamento/Acerto despesa de Viagens"),
         QStringLiteral("Reembolso de Despesas"), QStringLiteral("Reembolso Autorizado"),
         QStringLiteral("Pagamento de Benefícios (Complementação Aposentaria/Pensão)"),
         QStringLiteral("Pagamento Assistência Médica/Odontológica"), QStringLiteral("Pagamento PIS/PASEP"),
         QStringLiteral("Pagamento da Guia da Previdência Social"), QStringLiteral("Pagamento Salário"),
         QStringLiteral("Pagamento Adiantamento Salário"), QStringLiteral("Pagamento Décimo Terceiro"),
         QStringLiteral("Pagamento de Férias"), QStringLiteral("Pagamento Aposentadoria/Outras")},
        {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("34"),
         QStringLiteral("36"), QStringLiteral("40"), QStringLiteral("60"), QStringLiteral("61"),
         QStringLiteral("62"), QStringLiteral("70"), QStringLiteral("90"), QStringLiteral("91"),
         QStringLiteral("92"), QStringLiteral("95"), QStringLiteral("30"), QStringLiteral("31"),
         QStringLiteral("32"), QStringLiteral("33"), QStringLiteral("39")});
    TessumDBRadioGroup12->SetColumns(3);

    // Qt emits activated for a choice of the user, not when the index is set by code, so filling
    // the combo writes nothing to the row.
    ui::Connect(DBComboBox2, qOverload<int>(&QComboBox::activated), this,
                [this](int) { DBComboBox2Change(); });
    // A credit without a purpose pays a supplier.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit5, TessumDBRadioGroup6})
        xelpa::SetOnExit(w, [this](QObject*) {
            // A purpose already in the row is kept, such as the 95 that form 34 writes.
            if (emEdicao() && campo("FINALIDADE_DOC").IsNull())
                campo("FINALIDADE_DOC").SetAsInteger(20);
        });
}

// Stores the code of the chosen caption, then sets the page's states and defaults, and last
// recomputes the common layout, which reads the row with those defaults already in it.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBComboBox2Change() {
    // The table is tested first because emEdicao reads the state through it.
    if (!MainTable || !emEdicao())
        return;
    const QString codigo = CodigoDaForma(399, false, DBComboBox2->currentText());
    if (codigo.isEmpty())
        return; // the blank item
    campo("MODALIDADE_PAGAMENTO").SetAsString(codigo);
    estadosHSBC(codigo, true);
    MostraCamposModalidade();
}

// With mudanca false no default is written to the row; only sheets, captions and edits follow the
// stored form. An exit handler may still run for a slip that has a bank.
void TF_Titulo_Pagar_Detalhe_Modalidade::abrePaginaHSBC() {
    estadosHSBC(campo("MODALIDADE_PAGAMENTO").AsString(), false);
}

// Applies one launch form to the page. Changing the form also writes defaults and clears columns;
// opening a stored row passes mudanca false and skips those writes. Slip forms finish early, and
// the rest of the method concerns the credit sheet alone.
void TF_Titulo_Pagar_Detalhe_Modalidade::estadosHSBC(const QString& codigo, bool mudanca) {
    const FormaHSBC* forma = formaHSBC(codigo);
    if (!forma)
        return;
    // Inside this method the name hides the member function escreve, so the columns are written
    // through campo.
    const bool escreve = mudanca && emEdicao();
    const bool insercao = modalidade().State() == db::DataSetState::Insert;
    PageControl3->setVisible(true);
    PageControl3->SetTabVisible(TabSheet1, !forma->boleto);
    PageControl3->SetTabVisible(TabSheet2, forma->boleto);
    QWidget* folha = forma->boleto ? TabSheet2 : TabSheet1;
    PageControl3->SetActivePage(folha);
    // For 31, opening shows "Liquidação de Títulos em Carteira em outros Bancos", while choosing
    // it shows the longer text with "de Cobrança". Forms without an opening text show the same
    // caption both ways.
    const char* legenda = !mudanca && forma->legendaAbertura ? forma->legendaAbertura : forma->legenda;
    PageControl3->setTabText(PageControl3->indexOf(folha), QString::fromUtf8(legenda));

    if (forma->boleto) {
        if (escreve) {
            db::Field& banco = campo("CODIGO_BANCO_FORNECEDOR");
            if (codigo == QLatin1String("31") && !banco.IsNull() && banco.AsInteger() == 399)
                banco.Clear(); // another bank's slip: its bank must be given
            campo("TIPO_CONTA").SetAsInteger(1);
            campo("FINALIDADE_DOC").SetAsInteger(1);
            // Going from 30 to 31 clears a bank of 399, and going back to 30 fills it again. Any
            // other bank in the row, such as 341, survives both changes.
            if (codigo == QLatin1String("30") && banco.IsNull())
                banco.SetAsInteger(399);
        }
        const db::Field& banco = campo("CODIGO_BANCO_FORNECEDOR");
        // Runs after the writes above, so on a change to 30 the handler finds the bank filled. A
        // change to 31 does not run it, and on opening it needs a stored bank above zero.
        if ((mudanca && codigo == QLatin1String("30")) ||
            (!mudanca && !banco.IsNull() && banco.AsInteger() > 0))
            xelpa::ExecutaOnExitDe(DBEdit13);
        return;
    }

    const bool tributos = codigo == QLatin1String("34");
    if (escreve) {
        // A new row gets account type 1 for 01, while a stored row keeps the type it has. Form 05
        // sets type 2 in both cases.
        if (codigo == QLatin1String("01") && insercao)
            campo("TIPO_CONTA").SetAsInteger(1);
        if (codigo == QLatin1String("05"))
            campo("TIPO_CONTA").SetAsInteger(2);
        if (tributos)
            campo("FINALIDADE_DOC").SetAsInteger(95);
        // The INSS edit is hidden for these forms further down, so its two columns are emptied and
        // no unseen payment code stays in the row.
        if (!tributos) {
            campo("CODIGO_PARAMETRO_PAG_INSS").Clear();
            campo("ID_PARAMETRO_PAGAMENTO_INSS").Clear();
        }
        if (forma->banco399 && campo("CODIGO_BANCO_FORNECEDOR").IsNull())
            campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(399);
        // Comes after the default bank is written, so that the handler works with 399 and not with
        // an empty bank.
        if (forma->banco399)
            xelpa::ExecutaOnExitDe(DBEdit6);
    }
    // The purpose of 34 is fixed at 95, so the group stops taking input for that form.
    xelpa::HabilitaEdicaoCampo(TessumDBRadioGroup12, !tributos);
    // 01 and 03 open both pairs of edits, 02 the agency pair, 05 the account pair, and 07 and 34
    // neither.
    const bool agencia = forma->conta == Conta::Aberta || forma->conta == Conta::Agencia;
    const bool conta = forma->conta == Conta::Aberta || forma->conta == Conta::SoConta;
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit7, DBEdit9})
        xelpa::HabilitaEdicaoCampo(w, agencia);
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit8, DBEdit10})
        xelpa::HabilitaEdicaoCampo(w, conta);
    // This step can open the value edit but never closes it. 02 opens it on opening and leaves it
    // as it was on a change; 07 and 34 leave it alone both ways.
    if (forma->valorNaMudanca || (!mudanca && codigo == QLatin1String("02")))
        xelpa::HabilitaEdicaoCampo(DBEdit3, true);
    for (QWidget* w : std::initializer_list<QWidget*>{Label17, DBEdit11, DBText4, SpeedButton9})
        w->setVisible(tributos);
}

} // namespace banking
