/*
 * Lays out one report run as pages of positioned items, in millimetres, and hands each finished
 * page to the sink. Engine::run sorts the bands by kind, opens the first page, walks the rows and
 * closes the last page. Bands pass through wanted, which asks the handlers, measure, which works
 * out contents and height, and place, which adds the items to m_page. measure leaves its result in
 * the shared m_prepared, so place has to follow before another band is measured. m_y is the next
 * free position and m_bodyBottom the limit that makes printBand turn the page.
 */
#include "platform/report/Engine.h"

#include "platform/db/DataSet.h"
#include "platform/report/Metrics.h"

#include <utility>

namespace report::detail {

namespace {

// Below this a band still fits (rounding of unit conversions).
constexpr qreal kFitTolerance = 0.001;
// Band frames: one screen pixel wide.
constexpr float kFramePen = 0.75f;

// Keeps a dataset's controls still while a run moves through its rows, and brings the dataset back
// to the record it was on.
class RowCursor {
public:
    // A null dataset is accepted and makes the whole object do nothing, which is how a report
    // without rows uses it.
    explicit RowCursor(db::DataSet* rows)
        : m_rows(rows) {
        if (m_rows) {
            m_rows->DisableControls();
            m_bookmark = m_rows->GetBookmark();
        }
    }
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;
    ~RowCursor() {
        try {
            restore();
        } catch (...) {
            // The error that ended the run is the one the caller sees.
        }
    }
    void restore() {
        // Emptying m_rows first makes a second call do nothing. A normal run calls restore itself,
        // so its errors reach the caller, and the destructor then has no work left.
        db::DataSet* rows = std::exchange(m_rows, nullptr);
        if (!rows)
            return;
        // The controls are switched on again as this local object goes away, thus after the move
        // back and also when GotoBookmark throws.
        struct Enable {
            db::DataSet* rows;
            ~Enable() { rows->EnableControls(); }
        } enable{rows};
        // A handler may have closed the dataset during the run, and a bookmark may no longer be
        // valid; the record is then left as it is.
        if (rows->Active() && rows->BookmarkValid(m_bookmark))
            rows->GotoBookmark(m_bookmark);
    }

private:
    db::DataSet* m_rows;
    db::Bookmark m_bookmark = 0;
};

// Keeps a dataset's controls still while a sub-detail band moves through its rows.
class ControlsOff {
public:
    // Unlike RowCursor this keeps no bookmark: the dataset stays where the loop over it ended.
    explicit ControlsOff(db::DataSet& rows)
        : m_rows(rows) {
        m_rows.DisableControls();
    }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;
    ~ControlsOff() { m_rows.EnableControls(); }

private:
    db::DataSet& m_rows;
};

// A printable of the band being printed, with what it shows this time.
struct Prepared {
    // Points into the band's own list of printables, so that list must not change between measure
    // and place.
    const Printable* printable = nullptr;
    QString text;
    // Filled only for texts that wrap or stretch; otherwise the text is placed whole from `text`.
    QStringList lines;
    qreal width = 0;  // millimetres
    qreal height = 0; // millimetres
};

// Serves a single run: the page count, the key fields and the band lists are filled as it goes and
// are not reset.
class Engine {
public:
    Engine(Report& report, PageSink& sink, Resources& resources)
        : m_report(report)
        , m_sink(sink)
        , m_resources(resources) {}

    int run();

private:
    void collectBands();
    void startPage();
    void finishPage();
    void newPage();
    // Runs the band's BeforePrint; false when the band is not printed this time.
    bool wanted(Band* band);
    // Prints a band in the flow of the page; false when it was left out.
    bool printBand(Band* band, bool body);
    // Measures what the band shows now; returns its height in millimetres.
    qreal measure(Band& band);
    // Places the measured band on the page and runs its AfterPrint.
    void place(Band& band, qreal top, qreal height);
    void placeText(const Prepared& p, const TextPrintable& text, const QRectF& rect);
    void placeImage(const Image& image, const QRectF& rect);
    void placeShape(const Shape& shape, const QRectF& rect);
    void placeFrame(const Band& band, qreal top, qreal height);
    void printRows(db::DataSet& rows);
    void printSubDetails();
    // Index of the outermost group that ends with the current row (the group count when none).
    std::size_t endingGroup(db::DataSet& rows);
    db::DataSet* rowsOf(const Band& band) const;

    Report& m_report;
    PageSink& m_sink;
    Resources& m_resources;
    PrintState m_state;

    Band* m_title = nullptr;
    Band* m_pageHeader = nullptr;
    Band* m_columnHeader = nullptr;
    Band* m_detail = nullptr;
    Band* m_summary = nullptr;
    Band* m_pageFooter = nullptr;
    std::vector<Band*> m_subDetails;
    std::vector<Group*> m_groups;
    std::vector<int> m_keyFields;

    Page m_page;
    QMarginsF m_margins;
    QSizeF m_pageMm;
    qreal m_bandWidth = 0; // millimetres
    qreal m_y = 0;
    qreal m_bodyBottom = 0;
    bool m_bodyStarted = false;
    int m_pages = 0;
    std::vector<Prepared> m_prepared;
};

int Engine::run() {
    // Runs before anything is read from the report, so a handler can still choose the dataset, the
    // page format or the bands.
    m_report.BeforePrint(m_report);
    collectBands();
    db::DataSet* rows = m_report.DataSet;
    const bool hasRows = rows && rows->Active() && !rows->IsEmpty();
    // Leaves before the first page is started: the sink receives nothing and the report's
    // AfterPrint does not run.
    if (!hasRows && !m_report.PrintIfEmpty)
        return 0;
    // Runs parallel to m_groups. The -1 entries are not looked up, since endingGroup is reached
    // only from printRows, which needs rows.
    for (Group* g : m_groups)
        m_keyFields.push_back(hasRows ? rows->FieldByName(g->KeyField).Index() : -1);

    // Taken once so that the start time is the same on every page, and cut to whole seconds:
    // 10:15:30.750 becomes 10:15:30.
    const QDateTime now = QDateTime::currentDateTime();
    m_state.Started = now.addMSecs(-now.time().msec());
    m_margins = m_report.Page.Margins;
    m_pageMm = m_report.PageSizeMm();
    m_bandWidth = m_pageMm.width() - m_margins.left() - m_margins.right();
    m_page.size = m_report.Page.Size;
    if (m_report.Page.Custom.isValid()) {
        m_page.customMm = m_report.Page.Custom.size(QPageSize::Millimeter);
        m_page.customName = m_report.Page.Custom.name();
    }
    m_page.orientation = m_report.Page.Orientation;

    RowCursor cursor(hasRows ? rows : nullptr);
    startPage();
    if (hasRows)
        printRows(*rows);
    // The summary counts as body, so it moves to a new page when the last one has no room for it.
    printBand(m_summary, true);
    finishPage();
    // Done before AfterPrint, so that handler finds the dataset back on the record it was on
    // before the run.
    cursor.restore();
    m_report.AfterPrint(m_report);
    return m_pages;
}

// Keeps plain pointers to bands that the report owns. Where two bands share a kind that has one
// slot, the later one wins; sub-detail bands are all kept, in the report's order.
void Engine::collectBands() {
    for (const auto& b : m_report.Bands()) {
        Band* band = b.get();
        switch (band->Kind()) {
        case BandKind::Title:
            m_title = band;
            break;
        case BandKind::PageHeader:
            m_pageHeader = band;
            break;
        case BandKind::ColumnHeader:
            m_columnHeader = band;
            break;
        case BandKind::Detail:
            m_detail = band;
            break;
        case BandKind::SubDetail:
            m_subDetails.push_back(band);
            break;
        case BandKind::Summary:
            m_summary = band;
            break;
        case BandKind::PageFooter:
            m_pageFooter = band;
            break;
        // Group bands are reached through their Group's Header and Footer instead.
        case BandKind::GroupHeader:
        case BandKind::GroupFooter:
            break;
        }
    }
    for (const auto& g : m_report.Groups())
        m_groups.push_back(g.get());
}

// ---------------------------------------------------------------- pages

void Engine::startPage() {
    // Raised before any band of the page is measured, so the header already shows the new number.
    ++m_state.Page;
    m_page.items.clear();
    m_y = m_margins.top();
    // Stays false until a body band is placed. printBand turns the page only when this is true,
    // which keeps a fresh page from being abandoned empty.
    m_bodyStarted = false;
    // The page footer's room is kept on every page, also where a handler leaves the footer out.
    m_bodyBottom =
        m_pageMm.height() - m_margins.bottom() - (m_pageFooter ? m_report.ToMm(m_pageFooter->Height) : 0);
    // The header bands are printed with body false: they must not turn the page, because turning
    // it would call startPage again from within itself.
    printBand(m_pageHeader, false);
    if (m_state.Page == 1)
        printBand(m_title, false);
    printBand(m_columnHeader, false);
}

void Engine::finishPage() {
    // The footer starts where the body's room ends. On paper 297 mm high with a bottom margin of
    // 10 and a footer of 15, that is 272 mm from the top.
    if (wanted(m_pageFooter))
        place(*m_pageFooter, m_bodyBottom, measure(*m_pageFooter));
    m_sink.add(m_page);
    ++m_pages;
}

void Engine::newPage() {
    finishPage();
    startPage();
}

// ---------------------------------------------------------------- bands

bool Engine::wanted(Band* band) {
    // Accepts null, so callers can pass a band that the report does not have.
    if (!band || !band->Enabled)
        return false;
    bool print = true;
    band->BeforePrint(*band, print);
    // Enabled is read again because the handler may have switched the band off instead of clearing
    // `print`.
    return print && band->Enabled;
}

bool Engine::printBand(Band* band, bool body) {
    // BeforePrint runs here once, ahead of any page turn, and is not repeated when the band moves
    // to the next page.
    if (!wanted(band))
        return false;
    // A band that is first in the body is already at the top, so forcing a page there would leave
    // an empty one behind.
    if (body && band->ForceNewPage && m_bodyStarted)
        newPage();
    qreal height = measure(*band);
    // With 260 mm used, a band of 15 and a limit of 272, the end at 275 turns the page. A band
    // taller than the whole body is placed on a fresh page all the same; without the m_bodyStarted
    // test it would never find a page with enough room.
    if (body && m_bodyStarted && m_y + height > m_bodyBottom + kFitTolerance) {
        newPage();
        // Needed in every case, not just for the page number: newPage measures the footer and
        // header bands, which overwrites m_prepared and the rows in m_state.
        height = measure(*band); // the page number may show in it
    }
    place(*band, m_y, height);
    m_y += height;
    m_bodyStarted = m_bodyStarted || body;
    return true;
}

db::DataSet* Engine::rowsOf(const Band& band) const {
    // Only a sub-detail band reads its own dataset; one without a dataset falls back to the
    // report's.
    return band.Kind() == BandKind::SubDetail && band.DataSet ? band.DataSet : m_report.DataSet;
}

qreal Engine::measure(Band& band) {
    // Set before any Content call, because texts read their fields through this state.
    m_state.Rows = rowsOf(band);
    m_prepared.clear();
    const qreal bandHeight = m_report.ToMm(band.Height);
    qreal height = bandHeight;
    for (const auto& owned : band.Printables()) {
        const Printable* printable = owned.get();
        if (!printable->Enabled)
            continue;
        Prepared p;
        p.printable = printable;
        p.width = m_report.ToMm(printable->Width);
        p.height = m_report.ToMm(printable->Height);
        if (const auto* text = dynamic_cast<const TextPrintable*>(printable)) {
            p.text = text->Content(m_state);
            // A text that neither wraps nor stretches leaves `lines` empty and is measured and
            // placed as one piece.
            if (text->WordWrap || text->Stretch)
                p.lines = textLines(text->Font, p.text, p.width, text->WordWrap);
            if (text->AutoSize) {
                qreal width = 0;
                // The widest line decides the width; the text's left edge stays where it was.
                for (const QString& line : p.lines.isEmpty() ? QStringList{p.text} : p.lines)
                    width = std::max(width, textWidthMm(text->Font, line));
                p.width = width;
            }
            if (text->Stretch) {
                const qreal needed = p.lines.size() * lineHeightMm(text->Font);
                if (needed > p.height) {
                    // The band grows by what the text lacks, which keeps the space under it: a
                    // band of 10 mm with a text box of 4 that needs 12 becomes 18. With several
                    // stretched texts the largest growth counts, not the sum.
                    height = std::max(height, bandHeight + needed - p.height);
                    p.height = needed;
                }
            }
        }
        m_prepared.push_back(std::move(p));
    }
    return height;
}

// Items are added in the order of the band's printables, so later ones are painted over earlier
// ones and the frame comes last. AfterPrint runs once everything is on the page.
void Engine::place(Band& band, qreal top, qreal height) {
    const qreal left = m_margins.left();
    for (const Prepared& p : m_prepared) {
        const Printable& printable = *p.printable;
        const QRectF rect(left + m_report.ToMm(printable.Left), top + m_report.ToMm(printable.Top), p.width,
                          p.height);
        if (const auto* text = dynamic_cast<const TextPrintable*>(&printable))
            placeText(p, *text, rect);
        else if (const auto* image = dynamic_cast<const Image*>(&printable))
            placeImage(*image, rect);
        else if (const auto* shape = dynamic_cast<const Shape*>(&printable))
            placeShape(*shape, rect);
    }
    placeFrame(band, top, height);
    band.AfterPrint(band);
}

void Engine::placeText(const Prepared& p, const TextPrintable& text, const QRectF& rect) {
    if (p.text.isEmpty())
        return;
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.resource = m_resources.font(text.Font);
    // A text sized to itself is never cut, whatever the device's own text metrics.
    item.alignment = int(text.Alignment) | (text.AutoSize ? int(Qt::TextDontClip) : 0);
    item.rect = rect;
    item.color = text.Color.rgba();
    // Only a text of several lines gets a line height, which tells paintText to draw line by line.
    // A single line is aligned within its whole rectangle.
    if (p.lines.size() > 1) {
        item.text = p.lines.join(QLatin1Char('\n'));
        item.lineHeight = lineHeightMm(text.Font);
    } else {
        item.text = p.lines.isEmpty() ? p.text : p.lines.first();
    }
    // The total is unknown while pages are being laid out, so the mark stays in the text and is
    // replaced when the page is painted.
    item.pageTotal = item.text.contains(kPageTotal);
    m_page.items.push_back(std::move(item));
}

void Engine::placeImage(const Image& image, const QRectF& rect) {
    const QImage& picture = image.Picture;
    if (picture.isNull())
        return;
    QSizeF size = rect.size();
    // With Stretch the picture fills the box exactly and KeepAspect has no effect. Otherwise it
    // starts at its natural size from its resolution, taking 96 dots an inch when it has none: 192
    // pixels then give 50.8 mm.
    if (!image.Stretch) {
        const auto mm = [](int pixels, int dotsPerMetre) {
            return dotsPerMetre > 0 ? pixels * 1000.0 / dotsPerMetre : pixels * 25.4 / 96;
        };
        size = QSizeF(mm(picture.width(), picture.dotsPerMeterX()),
                      mm(picture.height(), picture.dotsPerMeterY()));
        if (image.KeepAspect)
            size.scale(rect.size(), Qt::KeepAspectRatio);
    }
    QRectF target(rect.topLeft(), size);
    if (image.Center)
        target.moveCenter(rect.center());
    PageItem item;
    item.kind = PageItem::Kind::Image;
    item.resource = m_resources.picture(picture);
    // `rect` is the box that clips and `target` the area the picture covers, which may reach
    // beyond the box.
    item.rect = rect;
    item.target = target;
    m_page.items.push_back(std::move(item));
}

void Engine::placeShape(const Shape& shape, const QRectF& rect) {
    PageItem item;
    item.color = shape.PenColor.rgba();
    item.penWidth = float(shape.PenWidth);
    switch (shape.Kind) {
    case ShapeKind::HorizontalLine:
        item.kind = PageItem::Kind::Line;
        // A line runs through the middle of its box, so the box's height moves it without making
        // it thicker.
        item.rect = QRectF(QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y()));
        break;
    case ShapeKind::VerticalLine:
        item.kind = PageItem::Kind::Line;
        item.rect = QRectF(QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()));
        break;
    case ShapeKind::Rectangle:
        item.kind = PageItem::Kind::Rect;
        item.rect = rect;
        // Zero has no opacity, which paintPage takes as a rectangle without filling.
        item.fill = shape.BrushColor.isValid() ? shape.BrushColor.rgba() : 0;
        break;
    }
    m_page.items.push_back(std::move(item));
}

void Engine::placeFrame(const Band& band, qreal top, qreal height) {
    // The frame spans the full width between the margins and the height after stretching, whatever
    // the printables cover.
    const qreal left = m_margins.left();
    const qreal right = left + m_bandWidth;
    const qreal bottom = top + height;
    const auto line = [&](bool on, QPointF from, QPointF to) {
        if (!on)
            return;
        PageItem item;
        item.kind = PageItem::Kind::Line;
        item.rect = QRectF(from, to);
        item.penWidth = kFramePen;
        m_page.items.push_back(std::move(item));
    };
    line(band.FrameTop, {left, top}, {right, top});
    line(band.FrameBottom, {left, bottom}, {right, bottom});
    line(band.FrameLeft, {left, top}, {left, bottom});
    line(band.FrameRight, {right, top}, {right, bottom});
}

// ---------------------------------------------------------------- rows

void Engine::printRows(db::DataSet& rows) {
    std::size_t headersFrom = 0; // every group starts with the first row
    for (rows.First(); !rows.Eof(); rows.Next()) {
        // Headers go from the outermost group that starts here inwards. When no group ended on the
        // previous row, headersFrom equals the group count and none is printed.
        for (std::size_t g = headersFrom; g < m_groups.size(); ++g)
            printBand(m_groups[g]->Header(), true);
        // Leaving out a detail row leaves out its sub-details too, while a report without a detail
        // band still prints them.
        if (!m_detail || printBand(m_detail, true))
            printSubDetails();
        const std::size_t ending = endingGroup(rows);
        // Footers go from the innermost group outwards. With three groups and `ending` 1, the
        // footers of 2 and 1 print here, then the headers of 1 and 2 on the next row. Decrementing
        // inside the test keeps the unsigned index from wrapping at 0.
        for (std::size_t g = m_groups.size(); g-- > ending;)
            printBand(m_groups[g]->Footer(), true);
        headersFrom = ending;
    }
}

void Engine::printSubDetails() {
    for (Band* band : m_subDetails) {
        db::DataSet* rows = band->DataSet;
        if (!band->Enabled || !rows || !rows->Active())
            continue;
        ControlsOff still(*rows);
        // Goes through the whole dataset from its first row for each printed detail row.
        for (rows->First(); !rows->Eof(); rows->Next())
            printBand(band, true);
    }
}

std::size_t Engine::endingGroup(db::DataSet& rows) {
    if (m_groups.empty())
        return 0;
    // The next row is looked at without moving to it: a footer reads the last row of its group.
    const int current = rows.CurrentRow();
    const int next = current + 1;
    // Rows may be loaded in portions, so more are fetched until the next one is there or none
    // remain.
    while (next >= rows.LoadedRowCount() && rows.CanFetchMore())
        rows.FetchMore();
    // On the last row every group ends, so the outermost index is returned.
    if (next >= rows.LoadedRowCount())
        return 0;
    // The outermost change decides: with groups by city and customer, a new city ends both even
    // when the customer value stays the same.
    for (std::size_t g = 0; g < m_groups.size(); ++g)
        if (rows.RowValue(next, m_keyFields[g]) != rows.RowValue(current, m_keyFields[g]))
            return g;
    return m_groups.size();
}

} // namespace

int run(Report& report, PageSink& sink, Resources& resources) {
    return Engine(report, sink, resources).run();
}

bool showsPageCount(const Report& report) {
    // Enabled is read as it stands at the time of the call, before or after any handler.
    for (const auto& band : report.Bands())
        for (const auto& p : band->Printables())
            if (const auto* sys = dynamic_cast<const SysData*>(p.get()))
                if (sys->Enabled && sys->Data == SysDataKind::PageCount)
                    return true;
    return false;
}

} // namespace report::detail
