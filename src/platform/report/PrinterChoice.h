#pragma once
// Where a print goes. The system's print dialog picks the printer, the copies and the page range;
// tests install a choice of their own (a PDF file), the way they script the message dialogs.

class QPrinter;
class QWidget;

namespace report {

class PrinterChoice {
public:
    virtual ~PrinterChoice();
    // Sets the printer up for a document of pageCount pages (0: not known yet); false when the
    // user cancelled.
    virtual bool Choose(QPrinter& printer, int pageCount, QWidget* parent) = 0;

    // Installs a choice (null: back to the print dialog) and returns the previous one.
    static PrinterChoice* Install(PrinterChoice* choice);
};

// Asks through the installed choice, else through the system's print dialog.
bool ChoosePrinter(QPrinter& printer, int pageCount, QWidget* parent = nullptr);

} // namespace report
