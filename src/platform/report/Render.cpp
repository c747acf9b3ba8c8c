/*
 * Turns a report into a PDF, a print job or preview pictures. A run hands its pages either
 * straight to a device or to a page store that is replayed later; both ways end in the same device
 * sink, which applies the page range. Pages refer to fonts and pictures by index, so they must be
 * painted with the Resources of the run that built them.
 */
#include "platform/report/Render.h"

#include "platform/core/Exception.h"
#include "platform/report/Engine.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <functional>

namespace report {

namespace {

// Paints stored pages on a device; returns the pages painted.
int replay(const detail::PageStore& store, const detail::Resources& resources, QPagedPaintDevice& device,
           int from, int to) {
    detail::DeviceSink sink(device, resources, from, to);
    // Set before the first page is added, since pages are painted as they come and may show the
    // total.
    sink.setPageCount(store.count());
    for (int i = 0; i < store.count(); ++i)
        sink.add(store.page(i));
    return sink.finish();
}

// Runs the report onto a device. A report that shows the number of pages is built whole first.
int printOn(Report& report, QPagedPaintDevice& device, int from, int to) {
    // Declared before the sinks, which keep a reference to it and so must be destroyed first.
    detail::Resources resources;
    if (detail::showsPageCount(report)) {
        detail::PageStore store;
        detail::run(report, store, resources);
        return replay(store, resources, device, from, to);
    }
    // Without a page total to show, pages go out as they are built and no temporary file is
    // needed.
    detail::DeviceSink sink(device, resources, from, to);
    detail::run(report, sink, resources);
    return sink.finish();
}

void preparePrinter(QPrinter& printer, const QString& title, int& from, int& to) {
    // Page items are measured from the paper's corner, so the painter's origin must be there and
    // not at the corner of the printable area.
    printer.setFullPage(true);
    if (!title.isEmpty())
        printer.setDocName(title);
    // 0 means no limit. With a range of 3 to 5, the sink counts pages 1 and 2 without painting
    // them.
    const bool range = printer.printRange() == QPrinter::PageRange;
    from = range ? printer.fromPage() : 0;
    to = range ? printer.toPage() : 0;
}

// Writes a PDF file through a temporary file that replaces the old one only when `paint` painted
// at least one page; returns the pages.
int writePdf(const QString& fileName, const QString& title, const std::function<int(QPdfWriter&)>& paint) {
    // If paint throws, the save file is destroyed without a commit and the old file stays as it
    // was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw core::Exception(
            QStringLiteral("Cannot write the file %1: %2").arg(fileName, file.errorString()));
    int pages = 0;
    {
        // The block ends the writer's life before the file is committed or cancelled, so it no
        // longer uses the file by then.
        QPdfWriter writer(&file);
        writer.setTitle(title);
        pages = paint(writer);
    }
    if (pages == 0) {
        file.cancelWriting();
        return 0;
    }
    if (!file.commit())
        throw core::Exception(
            QStringLiteral("Cannot write the file %1: %2").arg(fileName, file.errorString()));
    return pages;
}

} // namespace

int PrintToPdf(Report& report, const QString& fileName) {
    return writePdf(fileName, report.Title,
                    [&report](QPdfWriter& writer) { return printOn(report, writer, 0, 0); });
}

int Print(Report& report, QPrinter& printer) {
    int from = 0;
    int to = 0;
    preparePrinter(printer, report.Title, from, to);
    return printOn(report, printer, from, to);
}

// ---------------------------------------------------------------- prepared pages

PreparedReport::PreparedReport(Report& report)
    : m_resources(std::make_unique<detail::Resources>())
    , m_store(std::make_unique<detail::PageStore>())
    , m_pageMm(report.PageSizeMm())
    , m_title(report.Title) {
    detail::run(report, *m_store, *m_resources);
    // A BeforePrint handler can change the page set-up, so the size comes from the first page
    // built; a run without pages keeps the size read before it.
    if (m_store->count() > 0)
        m_pageMm = m_store->page(0).sizeMm();
}

PreparedReport::~PreparedReport() = default;

int PreparedReport::PageCount() const {
    return m_store->count();
}

QImage PreparedReport::PageImage(int index, qreal dotsPerInch) const {
    const detail::Page page = m_store->page(index);
    const qreal dotsPerMm = dotsPerInch / 25.4;
    // A4 portrait at 96 dots per inch: 210 mm x 96 / 25.4 = 793.7, so 794 pixels wide, and 1123
    // high. Every picture takes the first page's size.
    QImage image(qRound(m_pageMm.width() * dotsPerMm), qRound(m_pageMm.height() * dotsPerMm),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is created, because paintPage works at the device's resolution; 96
    // dots per inch gives 3780 dots per metre.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    detail::paintPage(page, *m_resources, painter, m_store->count());
    return image;
}

int PreparedReport::Print(QPrinter& printer) const {
    int from = 0;
    int to = 0;
    preparePrinter(printer, m_title, from, to);
    return replay(*m_store, *m_resources, printer, from, to);
}

int PreparedReport::SaveToPdf(const QString& fileName) const {
    return writePdf(fileName, m_title,
                    [this](QPdfWriter& writer) { return replay(*m_store, *m_resources, writer, 0, 0); });
}

} // namespace report
