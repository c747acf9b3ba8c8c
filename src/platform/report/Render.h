#pragma once
// Outputs of a report: a PDF file, a printer (the system's print queues), and prepared pages for
// a preview. Each call runs the report: its handlers run and its dataset is read from the first
// row; the dataset's controls stay still meanwhile and it returns to the record it was on.

#include "platform/report/Report.h"

#include <QImage>
#include <QSizeF>
#include <memory>

class QPrinter;

namespace report {

namespace detail {
class PageStore;
class Resources;
} // namespace detail

// Prints the report to a PDF file; returns the number of pages. The file is replaced only once
// the whole report was written, and a report without pages writes no file.
int PrintToPdf(Report& report, const QString& fileName);

// Prints the report on a printer, within the printer's page range; returns the pages printed. An
// error cancels the print job.
int Print(Report& report, QPrinter& printer);

// The pages of one run of a report, kept in a temporary file and drawn on demand, for a preview.
class PreparedReport {
public:
    explicit PreparedReport(Report& report);
    ~PreparedReport();
    PreparedReport(const PreparedReport&) = delete;
    PreparedReport& operator=(const PreparedReport&) = delete;

    int PageCount() const;
    // Millimetres.
    QSizeF PageSizeMm() const { return m_pageMm; }
    // A page (0-based) as a picture at a resolution; 96 dots per inch is its size on screen at 100 %.
    QImage PageImage(int index, qreal dotsPerInch = 96) const;
    // Prints the pages on a printer, within its page range, without running the report again.
    int Print(QPrinter& printer) const;
    // Writes the pages to a PDF file, replaced only once every page was written; returns the pages
    // (none: no file).
    int SaveToPdf(const QString& fileName) const;

private:
    std::unique_ptr<detail::Resources> m_resources;
    std::unique_ptr<detail::PageStore> m_store;
    QSizeF m_pageMm;
    QString m_title;
};

} // namespace report
