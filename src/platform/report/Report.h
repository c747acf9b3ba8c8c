#pragma once
// A banded report, described as data: page set-up, bands and the printables inside them, bound to
// a dataset. A layout is built by adding bands and printables and setting their members; Render.h
// turns the description into pages for a PDF file, a printer or a preview.
//
// How a run lays out the pages:
// - Every page: the page header, the title (first page only), the column header; the page footer
//   at the bottom of the printable area (its room is kept on every page).
// - For each row of the dataset: the headers of the groups whose key changed, the detail band,
//   each sub-detail band once per row of its own dataset, then the footers of the groups that end
//   with this row (innermost first, read while the row is still current). The summary follows the
//   last row.
// - A band that does not fit in what is left of the page starts a new page; a band is never split.
//   Bands grow with their stretching texts.

#include "platform/core/Event.h"
#include "platform/report/Printables.h"

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <memory>
#include <vector>

namespace db {
class DataSet;
}

namespace report {

class Report;
class Group;

// Unit of the positions and sizes of bands and printables (margins are always millimetres).
enum class Unit {
    Millimetre,
    // 1/96 inch: a pixel of a layout designed on screen at 100 % (grid column widths are in it).
    ScreenPixel,
};

struct PageSetup {
    QPageSize::PageSizeId Size = QPageSize::A4;
    // A paper of its own (a pre-printed form, by its name and size): when valid it replaces Size.
    QPageSize Custom;
    QPageSize PaperSize() const { return Custom.isValid() ? Custom : QPageSize(Size); }
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    // Millimetres: left, top, right, bottom.
    QMarginsF Margins{10, 10, 10, 10};
};

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    SubDetail,
    GroupFooter,
    Summary,
    PageFooter
};

class Band {
public:
    Band(Report& report, BandKind kind, QString name, qreal height, Group* group);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind Kind() const { return m_kind; }
    Report& Owner() const { return *m_report; }
    // The group of a group header or footer, else null.
    Group* GroupOf() const { return m_group; }

    QString Name;
    qreal Height;
    // A disabled band is not printed.
    bool Enabled = true;
    // The band starts a new page unless it would be the first on its page.
    bool ForceNewPage = false;
    // Lines along the band's edges (the left and right edges of the printable area).
    bool FrameLeft = false;
    bool FrameTop = false;
    bool FrameRight = false;
    bool FrameBottom = false;
    // Sub-detail band: the rows it prints for each detail row (read from the first row on).
    db::DataSet* DataSet = nullptr;

    // Adds a printable of type T (Label, Memo, DBText, SysData, Image, Shape), in the report's
    // font for texts; the band owns it.
    template <class T> T& Add(const QString& name = {}) {
        auto p = std::make_unique<T>(*this, name);
        T& ref = *p;
        m_printables.push_back(std::move(p));
        return ref;
    }
    const std::vector<std::unique_ptr<Printable>>& Printables() const { return m_printables; }
    // Removes and destroys a printable of this band.
    void Remove(Printable& printable);

    // Before each printing; setting the flag to false leaves the band out this time.
    core::Event<void(Band&, bool&)> BeforePrint;
    core::Event<void(Band&)> AfterPrint;

private:
    Report* m_report;
    BandKind m_kind;
    Group* m_group;
    std::vector<std::unique_ptr<Printable>> m_printables;
};

// Rows with the same value of a key field, with an optional header and footer band. Groups nest in
// the order they were added (the first is the outermost).
class Group {
public:
    Group(Report& report, QString name, QString keyField);
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    QString Name;
    QString KeyField;
    Band* Header() const { return m_header; }
    Band* Footer() const { return m_footer; }
    Band& AddHeader(qreal height, const QString& name = {});
    Band& AddFooter(qreal height, const QString& name = {});

private:
    Report* m_report;
    Band* m_header = nullptr;
    Band* m_footer = nullptr;
};

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString Name;
    // The document's title: the PDF's title and the print job's name.
    QString Title;
    PageSetup Page;
    Unit Units = Unit::Millimetre;
    // The font new texts start with.
    QFont Font;
    // The rows of the detail band; null or closed: no rows.
    db::DataSet* DataSet = nullptr;
    // Without rows, a report that may not print empty produces no page at all.
    bool PrintIfEmpty = true;

    // One band of each kind, except sub-detail bands; group bands come from AddGroup.
    Band& AddBand(BandKind kind, qreal height, const QString& name = {});
    Group& AddGroup(const QString& name, const QString& keyField);
    const std::vector<std::unique_ptr<Band>>& Bands() const { return m_bands; }
    const std::vector<std::unique_ptr<Group>>& Groups() const { return m_groups; }
    // The first band of a kind, or null.
    Band* FindBand(BandKind kind) const;

    // Page size in millimetres for the current orientation.
    QSizeF PageSizeMm() const;
    // Width of the bands (the page between the side margins), in the report's unit.
    qreal BandWidth() const;
    // Conversions between the report's unit and millimetres.
    qreal ToMm(qreal value) const;
    qreal FromMm(qreal millimetres) const;

    // At the start of every run, before the rows are read (a handler may reopen the dataset).
    core::Event<void(Report&)> BeforePrint;
    core::Event<void(Report&)> AfterPrint;

private:
    friend class Group;
    Band& addBand(BandKind kind, qreal height, const QString& name, Group* group);

    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::unique_ptr<Group>> m_groups;
};

// The font of reports: DejaVu Sans, 8 points, so that text measures the same on every machine.
QFont DefaultFont();

} // namespace report
