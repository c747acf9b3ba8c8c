/*
 * Takes the place of the installed printer choice from construction to destruction and then puts
 * the previous one back, so nested instances must end in reverse order.
 */
#include "support/PdfPrinter.h"

#include <QFile>
#include <QPrinter>

namespace testsupport {

PdfPrinter::PdfPrinter(QStringList files)
    : m_files(std::move(files))
    , m_previous(report::PrinterChoice::Install(this)) {}

PdfPrinter::~PdfPrinter() {
    report::PrinterChoice::Install(m_previous);
}

bool PdfPrinter::Choose(QPrinter& printer, int pageCount, QWidget*) {
    m_pageCounts << pageCount;
    // Runs before Cancel is read, so the callback can still cancel this print.
    if (WhileChoosing)
        WhileChoosing();
    if (Cancel)
        return false;
    // With two files, successive prints take indexes 0, 1 and 1. A cancelled print has returned by
    // now and uses up no file.
    const QString file = m_files.value(std::min<int>(m_count, int(m_files.size()) - 1));
    ++m_count;
    QFile::remove(file);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return true;
}

} // namespace testsupport
