#pragma once
// The export dialog: a path and a format (Excel or PDF) for a query's rows or a report.

#include "framework/U_Consult_Form5.h"
#include "ui_U_RelatorioExportar.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace db {
class Query;
}

namespace report {
class Report;
}

namespace xelpa {

class TF_Print_Form5;

class TF_RelatorioExportar : public TF_Consult_Form5, public Ui::TF_RelatorioExportar {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    // The query to export as a spreadsheet and the report to export as PDF.
    db::Query* Q_Registro = nullptr;
    report::Report* ppRelatorio = nullptr;
    // Kept for the callers; the export does not use it.
    int NumeroTotalColunas = 0;

    void b_arquivoClick();
    void B_LocalizaClick() override;

protected:
    void FormShow() override;

private:
    TF_Print_Form5* impressao = nullptr;
};

extern TF_RelatorioExportar* F_RelatorioExportar;

} // namespace xelpa
