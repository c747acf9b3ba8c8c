#pragma once
// Prints to PDF files instead of asking for a printer, for the length of a scope: each print goes
// to the next file of the list (the last one again when the list runs out), and is counted.

#include "platform/report/PrinterChoice.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace testsupport {

class PdfPrinter : public report::PrinterChoice {
public:
    explicit PdfPrinter(QStringList files);
    ~PdfPrinter() override;
    PdfPrinter(const PdfPrinter&) = delete;
    PdfPrinter& operator=(const PdfPrinter&) = delete;

    bool Choose(QPrinter& printer, int pageCount, QWidget* parent) override;

    // Prints asked for so far.
    int Count() const { return m_count; }
    // The page count each print was asked with.
    const QList<int>& PageCounts() const { return m_pageCounts; }
    // Answer the next questions with Cancel.
    bool Cancel = false;
    // Called while a print is being chosen (a test may click again here).
    std::function<void()> WhileChoosing;

private:
    QStringList m_files;
    int m_count = 0;
    QList<int> m_pageCounts;
    report::PrinterChoice* m_previous;
};

} // namespace testsupport
