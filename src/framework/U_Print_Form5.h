#pragma once
// The base of the print-parameter dialogs: the tool bar View / Print / Export / Send / Leave, with
// View and Print guarded against a second click while the first still runs; the report preview;
// and the exports of report data to a spreadsheet (XLSX) and to a PDF file.

#include "framework/BaseForm.h"

#include "ui_U_Print_Form5.h"
#include <QPrinter>

class QToolButton;

namespace db {
class DataSet;
class Query;
} // namespace db

namespace report {
class Report;
}

namespace xelpa {

class TF_Print_Form5 : public BaseForm, public Ui::TF_Print_Form5_ToolBar {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);

    // The printer the heirs print on (PrintDialog1 sets it up).
    QPrinter PrintDialog1{QPrinter::HighResolution};

    // For heirs; the base does not use them.
    db::Query* MainTable = nullptr;
    report::Report* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    // What the heirs put behind View and Print; they run guarded (VisualizaProtegido,
    // ImprimeProtegido).
    virtual void B_VisualizaClick() {}
    virtual void B_ImprimeClick() {}
    void B_SairClick();
    void ToolButton6Click();
    // The printer dialog.
    void B_ConfiguraClick();

    // A View or Print is running.
    bool Running() const { return BotaoClicado; }

    // Shows the report in the preview (released also after an error).
    void Preview(QObject* Sender, report::Report& Report);
    // The export dialog for a query and a report.
    void exportar_relatorio(db::Query* Q_Registro, report::Report* Relatorio, int NumeroTotalColunas);
    // Every row of the dataset to an XLSX file, then the offer to open it.
    void exportar_excel2(db::DataSet& Q_Registro, const QString& arquivo);
    // The report to a PDF file; an existing file is replaced only when the user agrees.
    void exportar_pdf(report::Report& Relatorio, const QString& arquivo);
    // Opens a spreadsheet file with the desktop's program for it.
    static void AbrePlanilha(const QString& arquivo);

protected:
    void FormShow() override {}

private:
    // Caption, button texts and hints in the session's language.
    void aplicaIdioma();
    void VisualizaProtegido();
    void ImprimeProtegido();
    // Clears the active control, then runs the handler unless a View or Print is running.
    void protegido(void (TF_Print_Form5::*handler)());

    bool BotaoClicado = false;
};

// The instance the export dialog creates for its exports.
extern TF_Print_Form5* F_Print_Form5;

} // namespace xelpa
