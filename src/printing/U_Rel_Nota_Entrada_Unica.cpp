/*
 * Asks for the destination company of the register's current invoice, checks it against the
 * company table and hands both to the single-invoice report. A code typed in the edit, or picked
 * in the search, ends in EmpresaDestinoIDExit, which shows the company's name and sets
 * EmpresaDestinoOK. B_VisualizaClick relies on that flag instead of querying again, then builds
 * the report and previews or prints it. The invoice comes from m_notas, a reference to the
 * caller's record, which has to outlive the dialog.
 */
#include "U_Rel_Nota_Entrada_Unica.h"

#include "U_Relatorio_Nota_Entrada_Unica.h"
#include "framework/C_Global_Form.h"
#include "framework/Rotinas.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_Preview.h"
#include "platform/db/Query.h"
#include "platform/report/PrinterChoice.h"
#include "platform/report/Render.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include "ui_U_Rel_Nota_Entrada_Unica.h"

#include <QToolButton>

namespace printing {

TF_Rel_Nota_Entrada_Unica::TF_Rel_Nota_Entrada_Unica(db::Query& notas, QWidget* parent)
    : TF_Print_Form(parent)
    , m_notas(notas) {
    setObjectName(QStringLiteral("F_Rel_Nota_Entrada_Unica"));
    // The cast picks this class's own Ui base. It comes before the connections below, which need
    // the form's widgets.
    SetupClient(static_cast<Ui::TF_Rel_Nota_Entrada_Unica&>(*this));

    BuscaEmpresa = new db::Query(this);
    BuscaEmpresa->setObjectName(QStringLiteral("BuscaEmpresa"));
    BuscaEmpresa->SQL().SetText(QStringLiteral(
        "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM XELPA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CodEmpresa"));

    ui::Connect(BtnPesquisaEmpresaDestino, &QToolButton::clicked, this,
                [this] { BtnPesquisaEmpresaDestinoClick(); });
    ui::SetLookupButton(EmpresaDestinoID, BtnPesquisaEmpresaDestino);
    xelpa::SetOnExit(EmpresaDestinoID, [this](QObject*) { EmpresaDestinoIDExit(); });
}

TF_Rel_Nota_Entrada_Unica::~TF_Rel_Nota_Entrada_Unica() = default;

void TF_Rel_Nota_Entrada_Unica::FormShow() {
    // The print permission counts here as in every print dialog.
    TF_Print_Form::FormShow();
    NotaEntradaID->setText(m_notas.FieldByName(QStringLiteral("NOTA_ENTRADA")).AsString());
    EmpresaOrigemID->setText(m_notas.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsString());
    EmpresaOrigemRazaoSocial->setText(m_notas.FieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA")).AsString());
    EmpresaDestinoID->setFocus();
}

void TF_Rel_Nota_Entrada_Unica::BtnPesquisaEmpresaDestinoClick() {
    if (EmpresaDestinoID->isEnabled())
        EmpresaDestinoID->setFocus();
    const QVariant codigo = xelpa::PesquisaGlobal2(
        this,
        QStringLiteral("SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\" "
                       "FROM XELPA_FIS.EMPRESA"),
        {}, 1, 2);
    // Without a picked company, the typed code, its name and the flag stay as they were.
    if (codigo.isNull() || !codigo.isValid())
        return;
    EmpresaDestinoID->setText(codigo.toString());
    // Setting the text does not make the edit lose focus, so the check is run here directly.
    EmpresaDestinoIDExit();
}

void TF_Rel_Nota_Entrada_Unica::EmpresaDestinoIDExit() {
    // Dropped first, so that an empty edit, a bad number or a failing query leaves it false; only
    // a row found sets it again.
    EmpresaDestinoOK = false;
    const QString texto = EmpresaDestinoID->text().trimmed();
    if (texto.isEmpty()) {
        EmpresaDestinoRazaoSocial->clear();
        return;
    }
    bool inteiro = false;
    const qint64 codigo = texto.toLongLong(&inteiro);
    // The whole text has to be a 64-bit integer: "12" passes, "12a" and "1.5" do not. The old name
    // is cleared before the throw, so it never stands beside a rejected code.
    if (!inteiro) {
        EmpresaDestinoRazaoSocial->clear();
        throw xelpa::EConvertError(core::TextoNaoInteiro(texto));
    }
    // Closes the query on the way out, also when Open or a field read throws.
    struct Fecha {
        db::Query& q;
        ~Fecha() { q.Close(); }
    } fecha{*BuscaEmpresa};
    BuscaEmpresa->Close();
    BuscaEmpresa->ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(codigo);
    BuscaEmpresa->Open();
    EmpresaDestinoRazaoSocial->setText(
        BuscaEmpresa->IsEmpty() ? QString()
                                : BuscaEmpresa->FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString());
    // Still reads the open query: fecha closes it only when the function returns.
    EmpresaDestinoOK = !BuscaEmpresa->IsEmpty();
}

void TF_Rel_Nota_Entrada_Unica::B_VisualizaClick(QObject* Sender) {
    const QString destino = EmpresaDestinoID->text().trimmed();
    if (destino.isEmpty()) {
        ui::MessageDlg(QStringLiteral("A empresa destino deve ser informada!"), ui::mtError, ui::mbOK);
        EmpresaDestinoID->setFocus();
        ui::Abort();
    }
    if (!EmpresaDestinoOK) {
        ui::MessageDlg(QStringLiteral("A empresa %1 não existe.").arg(EmpresaDestinoID->text()),
                       ui::mtWarning, ui::mbOK);
        EmpresaDestinoID->setFocus();
        ui::Abort();
    }
    TF_Relatorio_Nota_Entrada_Unica relatorio(m_notas);
    relatorio.SetEmpresaDestino(EmpresaDestinoID->text());
    // Only the View button previews; another sender goes through the printer dialog, and
    // cancelling that prints nothing. B_ImprimeClick therefore has to pass its own Sender on
    // unchanged.
    if (Sender == B_Visualiza)
        xelpa::Preview(relatorio);
    else if (report::ChoosePrinter(PrintDialog1, 0, this))
        report::Print(relatorio, PrintDialog1);
}

void TF_Rel_Nota_Entrada_Unica::B_ImprimeClick(QObject* Sender) {
    B_VisualizaClick(Sender);
}

void TF_Rel_Nota_Entrada_Unica::BtnCloseClick() {
    close();
}

} // namespace printing
