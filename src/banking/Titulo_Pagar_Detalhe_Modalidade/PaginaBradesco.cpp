// The Bradesco page of the modality editor for payment-file layouts other than CNAB 240: the
// launch form chooses one of five sheets (current-account credit, DOC/TED, third-party slip,
// payment-order cheque, DDA tracking); the page sets which edits of the sheet take typing.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/FamiliasPaginas.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/FormasLancamento.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

namespace {

// Builds the Bradesco page, fills its choice lists and keeps its fields in step with the launch
// form. Choosing a form runs DBComboBox1Change, which turns the caption into a code, stores it,
// has the sheet shown and then calls estadosBradesco; opening a record enters through
// abrePaginaBradesco, which calls estadosBradesco with the code already stored. The exit handlers
// supply defaults and steer the focus, writing to the record only while it is being edited.
const QStringList kTiposDocumento{QStringLiteral("01- Nota Fiscal / Fatura"), QStringLiteral("02 - Fatura"),
                                  QStringLiteral("03 - Nota Fiscal"), QStringLiteral("04 - Duplicata"),
                                  QStringLiteral("05 - Outros")};
// Paired with the captions by position, so both lists must keep the same length and order: the
// fourth caption, "04 - Duplicata", stores "04".
const QStringList kValoresTiposDocumento{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                         QStringLiteral("04"), QStringLiteral("05")};

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaBradesco() {
    auto* pagina = new QWidget(TabBradesco);
    Ui::PaginaBradesco::setupUi(pagina);
    TabBradesco->layout()->addWidget(pagina);
    // The bank 237 and the false flag must match those DBComboBox1Change gives CodigoDaForma, or a
    // listed caption might not translate back into a code.
    preencheFormas(DBComboBox1, 237, false);
    DBEdit32->SetCharCase(ui::CharCase::UpperCase);
    TessumDBRadioGroup2->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                                  {QStringLiteral("F"), QStringLiteral("J")});
    TessumDBRadioGroup2->SetColumns(2);
    for (ui::DBRadioGroup* g : {TessumDBRadioGroup3, cxDBRadioGroup10}) {
        g->SetItems({QStringLiteral("1 - Conta Corrente"), QStringLiteral("2 - Poupança")},
                    {QStringLiteral("1"), QStringLiteral("2")});
        g->SetColumns(2);
    }
    for (ui::DBRadioGroup* g : {TessumRadioGroup5, cxDBRadioGroup18}) {
        g->SetItems(kTiposDocumento, kValoresTiposDocumento);
        g->SetColumns(3);
    }
    TessumRadioGroup3->SetItems(
        {QStringLiteral("Crédito em Conta Corrente"), QStringLiteral("Pagamento de Aluguel/Condomínios"),
         QStringLiteral("Pagamento de Duplicatas/Títulos"), QStringLiteral("Pagamento de Dividendos"),
         QStringLiteral("Pagamento de Mensalidades Escolares"), QStringLiteral("Pagamento de Salários"),
         QStringLiteral("Pagamento de Fornec/Honor."),
         QStringLiteral("Operações de Câmbio/Fundos/Bolsa Valores"),
         QStringLiteral("Repasse Arrec./Pagto Tributos"), QStringLiteral("Transferência Internac. em Reais"),
         QStringLiteral("DOC/TED para Poupança"), QStringLiteral("DOC/TED para Depósito Judicial"),
         QStringLiteral("Pensão Alimentícia"), QStringLiteral("Restituição de Imposto de Renda"),
         QStringLiteral("Outros")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
         QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
         QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
         QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("99")});
    TessumRadioGroup3->SetColumns(3);
    // Both codes also exist in the fifteen-item list above with the same sense, 1 for the current
    // account and 12 for the judicial deposit. A purpose such as 3 has no item here.
    TessumRadioGroup4->SetItems(
        {QStringLiteral("Crédito em Conta Corrente"), QStringLiteral("DOC para Depósito Judicial")},
        {QStringLiteral("1"), QStringLiteral("12")});
    // The order matters: TessumRadioGroup2Click recognises "D" by its index 1, not by its stored
    // value.
    TessumRadioGroup2->SetItems(
        {QStringLiteral("C (Outra Titularidade)"), QStringLiteral("D (Mesma Titularidade)")},
        {QStringLiteral("C"), QStringLiteral("D")});
    // The account codes here have two digits, unlike the "1" and "2" of the account groups above.
    // Joint accounts are the individual codes plus ten: "02" is an individual savings account,
    // "12" a joint one.
    TessumDBRadioGroup1->SetItems(
        {QStringLiteral("Conta Corrente Individual"), QStringLiteral("Conta Poupança Individual"),
         QStringLiteral("Cota Depósito judicial/Dep. consignação Individual"),
         QStringLiteral("Conta Corrente Conjunta"), QStringLiteral("Conta Poupança Conjunta"),
         QStringLiteral("Conta depósito judicial/Dep. consignação conjunta")},
        {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("11"),
         QStringLiteral("12"), QStringLiteral("13")});
    TessumDBRadioGroup1->SetColumns(2);

    // The combo stores its caption first (its own activation), then the page follows the code.
    ui::Connect(DBComboBox1, qOverload<int>(&QComboBox::activated), this,
                [this](int) { DBComboBox1Change(); });
    ui::Connect(TessumRadioGroup2, &ui::DBRadioGroup::itemClicked, this,
                [this](int) { TessumRadioGroup2Click(); });
    // Only an empty purpose gets the default and the forced focus; a purpose already stored leaves
    // the normal tab order alone. The default 1 is an item of both purpose groups, so it is valid
    // whichever one is visible.
    xelpa::SetOnExit(TessumRadioGroup2, [this](QObject*) {
        if (!emEdicao() || !campo("FINALIDADE_DOC").IsNull())
            return;
        campo("FINALIDADE_DOC").SetAsInteger(1);
        FocaDe(TessumRadioGroup2,
               TessumRadioGroup3->isVisibleTo(this) ? TessumRadioGroup3 : TessumRadioGroup4);
    });
    // An empty account type, or a one-digit "1" or "2", which this sheet's group does not list, is
    // replaced by "01". A two-digit code such as "11" is kept, and the focus is then not forced.
    xelpa::SetOnExit(TessumRadioGroup3, [this](QObject*) {
        db::Field& conta = campo("TIPO_CONTA");
        const QString t = conta.AsString().trimmed();
        if (!emEdicao() || !(conta.IsNull() || t == QLatin1String("1") || t == QLatin1String("2")))
            return;
        conta.SetAsString(QStringLiteral("01"));
        FocaDe(TessumRadioGroup3, TessumDBRadioGroup1);
    });
    // The write of "C" depends on the edit state alone and does not look at the value already
    // stored; the focus moves to the holder group even when the record is not being edited.
    xelpa::SetOnExit(TessumDBDateTimeEdit4, [this](QObject*) {
        if (emEdicao())
            campo("CAMPO_LIVRE").SetAsString(QStringLiteral("C"));
        FocaDe(TessumDBDateTimeEdit4, TessumRadioGroup2);
    });
    // The tracked slip's bar-code detail is asked only for another bank's slip.
    xelpa::SetOnExit(DBEdit115, [this](QObject*) { mostraDetalheDda(); });
    // The handler acts only when the document-type group is shown on the sheet. An empty type
    // becomes "01", while a stored one is kept; the focus moves on in both cases.
    xelpa::SetOnExit(cxDBRadioGroup10, [this](QObject*) {
        if (!cxDBRadioGroup18->isVisibleTo(this))
            return;
        if (emEdicao() && campo("TIPO_DOCUMENTO").IsNull())
            campo("TIPO_DOCUMENTO").SetAsString(QStringLiteral("01"));
        FocaDe(cxDBRadioGroup10, cxDBRadioGroup18);
    });
}

void TF_Titulo_Pagar_Detalhe_Modalidade::mostraDetalheDda() {
    const db::Field& banco = campo("CODIGO_BANCO_FORNECEDOR");
    // Null and blank are tested before the number is read, so a slip without a bank hides the
    // panel. Bank 237 hides it too, while 341, for example, shows it.
    Panel14->setVisible(!banco.IsNull() && !banco.AsString().trimmed().isEmpty() && banco.AsInteger() != 237);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit19Exit() {
    // The name of the account's bank (the supplier-bank family's exit).
    xelpa::ExecutaOnExitDe(DBEdit19);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::TessumRadioGroup2Click() {
    // "D (Mesma Titularidade)" offers only the two purposes of a transfer between one's own accounts.
    const bool mesma = TessumRadioGroup2->ItemIndex() == 1;
    // Exactly one of the two purpose groups is visible at a time. With nothing chosen the index is
    // -1, which counts as another holder and shows the long list.
    TessumRadioGroup3->setVisible(!mesma);
    TessumRadioGroup4->setVisible(mesma);
}

// Does nothing without a table or outside editing, and a caption that has no code leaves the
// record and the page as they were. The code is stored before the fields are laid out, so that the
// record already holds the new form when the page is rearranged.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBComboBox1Change() {
    if (!MainTable || !emEdicao())
        return;
    const QString codigo = CodigoDaForma(237, false, DBComboBox1->currentText());
    if (codigo.isEmpty())
        return;
    campo("MODALIDADE_PAGAMENTO").SetAsString(codigo);
    MostraCamposModalidade();
    estadosBradesco(codigo, true);
}

// Passes false because the form is being displayed, not chosen; estadosBradesco skips the work
// reserved for a change.
void TF_Titulo_Pagar_Detalhe_Modalidade::abrePaginaBradesco() {
    estadosBradesco(campo("MODALIDADE_PAGAMENTO").AsString(), false);
}

// Sets which fields are visible and editable for one launch-form code. A code without a branch
// changes nothing, so the widgets keep the state the previous code gave them. The mudanca flag
// matters only for "30", whose detail panel is recalculated here just when the user picks the
// form.
void TF_Titulo_Pagar_Detalhe_Modalidade::estadosBradesco(const QString& codigo, bool mudanca) {
    const auto valorEditavel = [this](bool sim) {
        xelpa::HabilitaEdicaoCampo(DBEdit1, sim);
    };
    // The click handler is called directly to choose the visible purpose group from the current
    // holder, since no click happens when a record opens. The two flags vary by form: "03" opens
    // DBEdit1 and hides the time, "07" locks DBEdit1 and shows the time, "08" opens and shows
    // both.
    const auto docTed = [&](bool valor, bool hora) {
        TessumRadioGroup2->setEnabled(true);
        TessumRadioGroup2Click();
        TessumRadioGroup3->setEnabled(true);
        TessumRadioGroup4->setEnabled(true);
        valorEditavel(valor);
        Label2->setVisible(hora);
        TessumDBDateTimeEdit4->setVisible(hora);
    };
    // The document type and the date edit exclude each other: "01" shows the document type, "05"
    // shows the date edit. DBEdit1 takes typing in both.
    const auto contaCorrente = [&](bool tempoReal) {
        Label45->setVisible(!tempoReal);
        TessumRadioGroup5->setVisible(!tempoReal);
        valorEditavel(true);
        Label3->setVisible(tempoReal);
        TessumDBDateTimeEdit1->setVisible(tempoReal);
    };
    if (codigo == QLatin1String("01")) {
        // Form "01" carries no instruction, so one left from another form is cleared, also on
        // opening if the record is already in edit. The null test avoids a needless write.
        if (emEdicao() && !campo("INSTRUCAO").IsNull())
            campo("INSTRUCAO").Clear();
        contaCorrente(false);
    } else if (codigo == QLatin1String("05")) {
        contaCorrente(true);
    } else if (codigo == QLatin1String("02")) {
        valorEditavel(false);
    } else if (codigo == QLatin1String("03")) {
        docTed(true, false);
    } else if (codigo == QLatin1String("07")) {
        docTed(false, true);
    } else if (codigo == QLatin1String("08")) {
        docTed(true, true);
    } else if (codigo == QLatin1String("31")) {
        const db::Field& banco = campo("CODIGO_BANCO_FORNECEDOR");
        // Runs the bank edit's exit handler as if the user had left the field, but only for a bank
        // number above zero.
        if (!banco.IsNull() && banco.AsInteger() > 0)
            xelpa::ExecutaOnExitDe(edBanco);
        valorEditavel(false);
    } else if (codigo == QLatin1String("30") && mudanca) {
        mostraDetalheDda();
    }
}

} // namespace banking
