/*
 * Collects the count, the due date rule and the forecast data of a series of instalments and turns
 * them into the request for GeraParcelas. Prepara fills the controls before the show, FormShow
 * resets what could remain from an earlier show, and the radio handlers show only the fields the
 * chosen option uses. OK reads the whole request before it opens a unit of work, then stores the
 * edited source, takes its key and generates. The last key and number stay in public members for
 * the editor to read.
 */
#include "payables/Titulo_Pagar_Parcelas/U_GerarParcelasContasPagar.h"

#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Questions.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

namespace payables {
namespace {

const char* const kOrigemPrevisao = "Previsão";

// The field's minimum date stands for "no date": poeData writes it and this test reads it, so the
// two must change together.
bool vazia(const QDateEdit* e) {
    return e->date() == e->minimumDate();
}

// QDateEdit ignores an invalid date, so without the minimum the field would go on showing the date
// it had before.
void poeData(QDateEdit* e, const QDate& d) {
    e->setDate(d.isValid() ? d : e->minimumDate());
}

// A whole number typed into `campo`; `vazio` when nothing is typed. Anything else is refused with
// the field focused.
int inteiro(QLineEdit* campo, int vazio) {
    const QString texto = campo->text().trimmed();
    if (texto.isEmpty())
        return vazio;
    bool ok = false;
    // Text such as "1,5" or "3x", or a number too large for an int, fails here. "-3" passes, so a
    // range is the caller's to check.
    const int n = texto.toInt(&ok);
    if (!ok) {
        ui::MessageDlg(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto), ui::mtError,
                       ui::mbOK);
        xelpa::FocaControle(campo);
        ui::Abort();
    }
    return n;
}

} // namespace

TF_GerarParcelasContasPagar::TF_GerarParcelasContasPagar(QWidget* parent)
    : xelpa::TF_Single_Form(parent) {
    setObjectName(QStringLiteral("F_GerarParcelasContasPagar"));
    SetupClient(static_cast<Ui::TF_GerarParcelasContasPagar&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    setWindowTitle(QStringLiteral("Gerar Parcelas Contas Pagar"));
    // The index is cast straight to PrazoParcelas, so the items must stay in the order of the
    // enum: "Dia Fixo" is item 1 and DiaFixo is 1.
    TessumRadioGroup1->SetItems(
        {QStringLiteral("Data Fixa"), QStringLiteral("Dia Fixo"), QStringLiteral("Projeção Dias")});
    TessumRadioGroup1->SetColumns(3);
    cxRadioGroup1->SetItems({QStringLiteral("Manter  Origem"), QString::fromUtf8(kOrigemPrevisao)});
    cxRadioGroup1->SetColumns(2);
    for (QDateEdit* d : {cxDateEdit1, cxDateEdit2})
        ui::TypeDates(d);
    ui::SetLookupButton(EditEmpresaLocal, B_Local);

    ui::Connect(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    ui::Connect(B_Local, &QToolButton::clicked, this, [this] { B_LocalClick(); });
    ui::Connect(TessumRadioGroup1, &ui::DBRadioGroup::itemClicked, this,
                [this] { TessumRadioGroup1Click(); });
    ui::Connect(cxRadioGroup1, &ui::DBRadioGroup::itemClicked, this, [this] { cxRadioGroup1Click(); });
    xelpa::SetOnExit(Edit1, [this](QObject*) { Edit1Exit(); });
    xelpa::SetOnExit(EditEmpresaLocal, [this](QObject*) { EditEmpresaLocalExit(); });
}

TF_GerarParcelasContasPagar::~TF_GerarParcelasContasPagar() = default;

void TF_GerarParcelasContasPagar::Prepara(const core::Decimal& valor, const QDate& primeiroVencimento) {
    Edit1->setText(QStringLiteral("1"));
    Label7->setText(text::FormatFloat(QStringLiteral("##,###,##0.00"), valor));
    // Kept apart from the control: it comes back when "Data Fixa" is chosen, and Pedido starts
    // from it when the date field is empty.
    m_primeiroVencimento = primeiroVencimento;
    poeData(cxDateEdit1, primeiroVencimento);
    TessumRadioGroup1->SetItemIndex(static_cast<int>(PrazoParcelas::ProjecaoDias));
    TessumRadioGroup1Click();
}

// Runs after Prepara, so it leaves the due date choice and the start alone. It only normalises the
// count ("007" becomes "7") and leaves text that is not a number for Pedido to refuse.
void TF_GerarParcelasContasPagar::FormShow() {
    TF_Single_Form::FormShow();
    bool ok = false;
    const int n = Edit1->text().trimmed().toInt(&ok);
    if (ok)
        Edit1->setText(QString::number(n));
    // A show closed without generating must not hand the editor the key of an earlier show.
    v_new_sequencial = core::Chave();
    cxRadioGroup1->SetItemIndex(0);
    Panel2->setVisible(false);
    Label4->setVisible(false);
    xelpa::FocaControle(Edit1);
}

void TF_GerarParcelasContasPagar::TessumRadioGroup1Click() {
    const auto prazo = static_cast<PrazoParcelas>(TessumRadioGroup1->ItemIndex());
    const bool dataFixa = prazo == PrazoParcelas::DataFixa;
    const bool diaFixo = prazo == PrazoParcelas::DiaFixo;
    const bool projecao = prazo == PrazoParcelas::ProjecaoDias;
    // Choosing "Data Fixa" replaces whatever date was typed before. Under the other two options
    // the field is hidden, but Pedido still takes its date as the start.
    if (dataFixa)
        poeData(cxDateEdit1, m_primeiroVencimento);
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(cxDateEdit1)})
        w->setVisible(dataFixa);
    for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(edtDiaFixo)})
        w->setVisible(diaFixo);
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Edit2)})
        w->setVisible(projecao);
}

void TF_GerarParcelasContasPagar::cxRadioGroup1Click() {
    const bool previsao = cxRadioGroup1->ItemIndex() == 1;
    Panel2->setVisible(previsao);
    // Without a payable the panel opens with its fields as they are. With one, each click on the
    // forecast option overwrites what was typed in them.
    if (!previsao || !editor.titulo)
        return;
    // The forecast starts from the editor's collection place and emission date.
    const db::DataSet& t = *editor.titulo;
    EditEmpresaLocal->setText(t.FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).AsString());
    Label10->setText(t.FieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL")).AsString());
    poeData(cxDateEdit2, t.FieldByName(QStringLiteral("DATA_EMISSAO")).AsDate());
}

void TF_GerarParcelasContasPagar::EditEmpresaLocalExit() {
    const QString codigo = EditEmpresaLocal->text().trimmed();
    Label10->setText(codigo.isEmpty() ? QString()
                                      : xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.EMPRESA"),
                                                          QStringLiteral("RAZAO_SOCIAL"),
                                                          QStringLiteral("CODIGO_EMPRESA"), {}, codigo)
                                            .toString());
}

void TF_GerarParcelasContasPagar::B_LocalClick() {
    const QVariant escolha = xelpa::PesquisaGlobal2(
        this,
        QStringLiteral("SELECT E.CODIGO_EMPRESA \"Código Empresa\", E.RAZAO_SOCIAL \"Razão Social\" "
                       "FROM XELPA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM "
                       "XELPA.EMPRESAS_PERMITIDAS P)"),
        {}, 1, 2);
    if (escolha.isNull())
        return;
    EditEmpresaLocal->setText(escolha.toString());
    // Setting the text by code is no focus change, so the exit handler is called directly to bring
    // the name in line with the new code.
    EditEmpresaLocalExit();
}

void TF_GerarParcelasContasPagar::Edit1Exit() {
    if (Edit1->text().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Digite a quantidade de parcelas !"), ui::mtError, ui::mbOK);
        xelpa::FocaControle(Edit1);
        ui::Abort();
    }
    Label4->setVisible(true);
}

// Fills only what the chosen options use; the rest keeps the defaults of PedidoParcelas. The
// source's key is left to B_OKClick, because the source may still have to be stored.
PedidoParcelas TF_GerarParcelasContasPagar::Pedido() const {
    PedidoParcelas p;
    p.quantidade = inteiro(Edit1, 0);
    p.prazo = static_cast<PrazoParcelas>(std::max(TessumRadioGroup1->ItemIndex(), 0));
    p.inicio = vazia(cxDateEdit1) ? m_primeiroVencimento : cxDateEdit1->date();
    // An empty step is read as 0 and replaces the default of 30, which puts every instalment on
    // the start date.
    if (p.prazo == PrazoParcelas::ProjecaoDias)
        p.passoDias = inteiro(Edit2, 0);
    if (p.prazo == PrazoParcelas::DiaFixo) {
        p.diaFixo = inteiro(edtDiaFixo, 0);
        // 0, also the result of an empty field, is accepted and keeps the start date's day.
        if (p.diaFixo < 0 || p.diaFixo > 31) {
            ui::MessageDlg(QStringLiteral("Dia Fixo deve estar entre 1 e 31 !"), ui::mtError, ui::mbOK);
            xelpa::FocaControle(edtDiaFixo);
            ui::Abort();
        }
    }
    p.previsao = cxRadioGroup1->ItemIndex() == 1;
    // An empty place stays null and an empty emission date stays invalid, which is how
    // GeraParcelas recognises a forecast that lacks them.
    if (p.previsao) {
        const QString local = EditEmpresaLocal->text().trimmed();
        if (!local.isEmpty())
            p.empresaLocal = local;
        if (!vazia(cxDateEdit2))
            p.emissao = cxDateEdit2->date();
    }
    return p;
}

void TF_GerarParcelasContasPagar::B_OKClick() {
    if (ui::MessageDlg(QStringLiteral("Confirma a criação das parcelas?"), ui::mtInformation, ui::mbYesNo) !=
        ui::mrYes) {
        xelpa::FocaControle(Edit1);
        return;
    }
    if (Edit1->text().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Digite a quantidade de parcelas !"), ui::mtError, ui::mbOK);
        xelpa::FocaControle(Edit1);
        return;
    }
    // Read before the unit of work opens, so a mistyped number is refused with nothing stored or
    // locked.
    PedidoParcelas pedido = Pedido();
    v_new_sequencial = core::Chave();
    if (editor.verificaRateio)
        editor.verificaRateio();

    db::DataSet& titulo = *editor.titulo;
    ParcelasGeradas geradas;
    // The unit lives inside the try block, so it has already been destroyed, uncommitted, when the
    // handler below runs. Errors other than RecusaParcelas go on to the caller.
    try {
        // The store of the source and every instalment: one unit of work.
        db::UnitOfWork unit(titulo);
        // The source is stored only while it is being edited or inserted, may be changed and has
        // no settlement date; otherwise the copies are made from the row as it is already stored.
        const db::DataSetState estado = titulo.State();
        if (editor.ativaOuDesativa && editor.grava &&
            titulo.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull() &&
            (estado == db::DataSetState::Edit || estado == db::DataSetState::Insert))
            editor.grava(unit);
        // Read after the store, so that the key is the one the stored row has.
        pedido.chaveOrigem = titulo.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsChave();
        geradas = GeraParcelas(pedido);
        // Shown after the commit, so success is not announced for a commit that fails, and no lock
        // waits for the clerk to close the message.
        unit.AfterCommit([] {
            ui::MessageDlg(QStringLiteral("Parcelas geradas com sucesso !"), ui::mtInformation, ui::mbOK);
        });
        unit.Commit();
    } catch (const RecusaParcelas& recusa) {
        // Shown once the units have ended: nothing is held while the clerk reads it.
        db::Tell([texto = recusa.Message(), tipo = recusa.tipo] { ui::MessageDlg(texto, tipo, ui::mbOK); });
        xelpa::FocaControle(Edit1);
        return;
    }
    v_new_sequencial = geradas.chaves.back();
    v_numero_titulo = geradas.numeros.back();
    // With 1000.00 missing on the invoice and three instalments of 300.00, the last becomes
    // 1000.00 - 600.00 = 400.00, and the label then shows that value.
    if (geradas.saldoNaUltima)
        Label7->setText(text::FormatFloat(QStringLiteral("##,###,##0.00"), geradas.valores.back()));
    xelpa::FocaControle(Edit1);
}

} // namespace payables
