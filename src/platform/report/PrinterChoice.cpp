/*
 * Sends the choice of a printer to the installed object, if there is one, else to the system's
 * print dialog.
 */
#include "platform/report/PrinterChoice.h"

#include <QPrintDialog>
#include <QPrinter>

namespace report {

namespace {
// Not owned: whoever installs a choice keeps it alive until another replaces it.
PrinterChoice* installed = nullptr;
} // namespace

PrinterChoice::~PrinterChoice() = default;

PrinterChoice* PrinterChoice::Install(PrinterChoice* choice) {
    return std::exchange(installed, choice);
}

bool ChoosePrinter(QPrinter& printer, int pageCount, QWidget* parent) {
    if (installed)
        return installed->Choose(printer, pageCount, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (pageCount > 0)
        dialog.setMinMax(1, pageCount);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace report
