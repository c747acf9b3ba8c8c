/*
 * Gives the print dialogs their button wiring, their texts in three languages and the preview and
 * export actions. View and Print go through a wrapper that hands the handler and the busy flag to
 * AcaoProtegida, so heirs only override the two click handlers. exportar_relatorio opens a modal
 * export dialog, which in turn calls exportar_excel2 or exportar_pdf on a form of its own. Both
 * exports tell the user their outcome in message boxes; the caller gets no return value.
 */
#include "framework/U_Print_Form5.h"

#include "framework/C_Global_Form.h"
#include "framework/U_Preview.h"
#include "framework/U_RelatorioExportar.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/os/Desktop.h"
#include "platform/report/PrinterChoice.h"
#include "platform/report/Render.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/ModalRunner.h"

#include "ui_U_Print_Form5.h"

#include <QToolButton>

namespace xelpa {

TF_Print_Form5* F_Print_Form5 = nullptr;

TF_Print_Form5::TF_Print_Form5(QWidget* parent)
    : BaseForm(parent, QStringLiteral("F_Print_Form5")) {
    setWindowFlags(kJanelaFixa);
    SetupToolBar(static_cast<Ui::TF_Print_Form5_ToolBar&>(*this));
    ui::Connect(B_Visualiza, &QToolButton::clicked, this, [this] { VisualizaProtegido(); });
    ui::Connect(B_Imprime, &QToolButton::clicked, this, [this] { ImprimeProtegido(); });
    ui::Connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    ui::EnterAsTab::Install(this, ui::EnterRules::SingleForm5);
    aplicaIdioma();
}

// Writes through the button pointers, so the tool bar must be set up first; the constructor
// therefore calls it last.
void TF_Print_Form5::aplicaIdioma() {
    setWindowTitle(
        ui::Translated(QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report")));
    struct Texto {
        QToolButton* botao;
        const char* texto[3];
        const char* dica[3];
    };
    // The ampersand marks the Alt key of a button, and each language may use its own letter:
    // "E&xit" answers to Alt+X, "&Salir" to Alt+S.
    const Texto textos[] = {
        {B_Visualiza,
         {"&Visualiza", "&Ver", "&View"},
         {"Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"}},
        {B_Imprime,
         {"&Imprime", "&Imprime", "&Print"},
         {"Imprimir o relatório", "Imprimir el informe", "Print the report"}},
        {B_Envia, {"&Envia", "&Envia", "&Send"}, {"Enviar E-mail", "Enviar correo", "Send E-mail"}},
        {B_Sair, {"&Sair", "&Salir", "E&xit"}, {"Fechar a janela", "Cierre la ventana", "Close the window"}},
    };
    // Accepts only arrays of exactly three texts, in the order Portuguese, Spanish, English;
    // fromUtf8 keeps the accents of the literals.
    auto traduz = [](const char* const(&t)[3]) {
        return ui::Translated(QString::fromUtf8(t[0]), QString::fromUtf8(t[1]), QString::fromUtf8(t[2]));
    };
    for (const Texto& t : textos) {
        t.botao->setText(traduz(t.texto));
        t.botao->setToolTip(traduz(t.dica));
    }
}

void TF_Print_Form5::protegido(void (TF_Print_Form5::*handler)()) {
    // A call through a member pointer is still virtual, so the heir's override runs and not the
    // empty body of this class.
    AcaoProtegida(this, BotaoClicado, [&] { (this->*handler)(); });
}

void TF_Print_Form5::VisualizaProtegido() {
    protegido(&TF_Print_Form5::B_VisualizaClick);
}

void TF_Print_Form5::ImprimeProtegido() {
    protegido(&TF_Print_Form5::B_ImprimeClick);
}

void TF_Print_Form5::B_SairClick() {
    close();
}

void TF_Print_Form5::ToolButton6Click() {
    close();
}

void TF_Print_Form5::B_ConfiguraClick() {
    report::ChoosePrinter(PrintDialog1, 0, this);
}

void TF_Print_Form5::Preview(QObject* /*Sender*/, report::Report& Report) {
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    xelpa::Preview(Report);
}

void TF_Print_Form5::exportar_relatorio(db::Query* Q_Registro, report::Report* Relatorio,
                                        int NumeroTotalColunas) {
    // The dialog keeps bare pointers to the query and the report, so both must live until
    // ShowModal returns. Leaving the scope destroys the dialog, and its destructor clears
    // F_RelatorioExportar.
    auto dialogo = std::make_unique<TF_RelatorioExportar>(QApplication::activeWindow());
    F_RelatorioExportar = dialogo.get();
    dialogo->Q_Registro = Q_Registro;
    dialogo->ppRelatorio = Relatorio;
    dialogo->NumeroTotalColunas = NumeroTotalColunas;
    ui::ShowModal(dialogo.get());
}

void TF_Print_Form5::exportar_excel2(db::DataSet& Q_Registro, const QString& arquivo) {
    // Only core::Exception turns into this message; an exception of another type passes on to the
    // caller.
    try {
        ui::ExportDataSetToXlsx(Q_Registro, arquivo, QStringLiteral("Relatório"));
    } catch (const core::Exception&) {
        ui::MessageDlg(
            QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                           "Office ou OpenOffice."),
            ui::mtInformation, ui::mbOK);
        // Without this return the success question below would follow a failed export.
        return;
    }
    if (ui::MessageBox(QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                       QStringLiteral(".:: Processo Concluído ::."),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
        AbrePlanilha(arquivo);
}

void TF_Print_Form5::exportar_pdf(report::Report& Relatorio, const QString& arquivo) {
    // A new name skips the question. For an existing file, any answer other than Yes ends here
    // with the file untouched.
    if (QFileInfo::exists(arquivo) &&
        ui::MessageDlg(
            QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?"),
            ui::mtWarning, ui::mbYesNo) != ui::mrYes)
        return;
    if (report::PrintToPdf(Relatorio, arquivo) == 0) {
        // A report without pages writes no file: no success to report.
        ui::MessageDlg(QStringLiteral("O relatório não tem páginas: nenhum arquivo foi gerado."),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    ui::MessageDlg(QStringLiteral("Relatório exportado com sucesso"), ui::mtInformation, ui::mbOK);
}

void TF_Print_Form5::AbrePlanilha(const QString& arquivo) {
    if (!os::OpenWithDesktop(arquivo))
        ui::MessageBox(
            QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\nVerifique se "
                           "algum destes softwares estão instalado!"),
            ui::kCaptionAdvertencia, ui::MB_ICONWARNING);
}

} // namespace xelpa
