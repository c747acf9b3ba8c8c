/*
 * Holds laid-out pages and turns them into output: items in millimetres are scaled to a device's
 * pixels and drawn in order. Items name fonts and pictures by an index into Resources, so painting
 * needs the same Resources object that the layout filled. DeviceSink paints pages as they arrive,
 * while PageStore writes them to a temporary file and reads them back by index.
 */
#include "platform/report/Page.h"

#include "platform/core/Exception.h"

#include <QDataStream>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace report::detail {

QPageSize Page::pageSize() const {
    // A custom size takes precedence over the standard one, which is used when the custom size is
    // empty.
    if (customMm.isEmpty())
        return QPageSize(size);
    return QPageSize(customMm, QPageSize::Millimeter, customName, QPageSize::ExactMatch);
}

QPageLayout Page::layout() const {
    // The margins are zero because item positions count from the paper's edge and already include
    // the report's margins.
    return QPageLayout(pageSize(), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QSizeF Page::sizeMm() const {
    // Going through the layout applies the orientation: A4 in landscape gives 297 by 210.
    return layout().fullRect(QPageLayout::Millimeter).size();
}

// ---------------------------------------------------------------- resources

quint32 Resources::font(const QFont& font) {
    // The key comes from the font as passed, before hinting is changed, so that the next request
    // for it finds the same entry.
    const QString key = font.key();
    auto it = m_fontIndex.constFind(key);
    if (it != m_fontIndex.constEnd())
        return *it;
    // Unhinted on every device, as the layout measured it: a preview shows the printed page.
    QFont unhinted = font;
    unhinted.setHintingPreference(QFont::PreferNoHinting);
    m_fonts.push_back(unhinted);
    // Fonts are only appended, so an index stored in an item keeps its meaning while further pages
    // are laid out.
    return m_fontIndex[key] = quint32(m_fonts.size() - 1);
}

quint32 Resources::picture(const QImage& picture) {
    // Copies of a QImage share their cache key until one is changed, so a logo repeated on each
    // page is stored once, without comparing pixels.
    auto it = m_pictureIndex.constFind(picture.cacheKey());
    if (it != m_pictureIndex.constEnd())
        return *it;
    m_pictures.push_back(picture);
    return m_pictureIndex[picture.cacheKey()] = quint32(m_pictures.size() - 1);
}

// ---------------------------------------------------------------- painting

namespace {

// Millimetres to device pixels.
class Scale {
public:
    // At 600 dots an inch, 25.4 mm become 600 pixels and a pen of 0.75 points becomes 6.25. Both
    // axes are scaled separately, as a device's resolutions may differ; pen widths follow the
    // vertical one.
    explicit Scale(const QPaintDevice& device)
        : m_x(device.logicalDpiX() / 25.4)
        , m_y(device.logicalDpiY() / 25.4)
        , m_pt(device.logicalDpiY() / 72.0) {}
    QRectF rect(const QRectF& mm) const {
        return {mm.x() * m_x, mm.y() * m_y, mm.width() * m_x, mm.height() * m_y};
    }
    QPointF point(const QPointF& mm) const { return {mm.x() * m_x, mm.y() * m_y}; }
    qreal y(qreal mm) const { return mm * m_y; }
    qreal points(qreal pt) const { return pt * m_pt; }

private:
    qreal m_x;
    qreal m_y;
    qreal m_pt;
};

void paintText(const PageItem& item, QPainter& painter, const Scale& scale, int pageCount) {
    QString text = item.text;
    if (item.pageTotal)
        text.replace(kPageTotal, QString::number(pageCount));
    const QRectF rect = scale.rect(item.rect);
    // Line breaks were settled by the layout, so the painter must not start a new line by itself.
    const int flags = item.alignment | Qt::TextSingleLine;
    // Without a line height the text is a single piece, and the whole rectangle serves its
    // vertical alignment.
    if (item.lineHeight <= 0) {
        painter.drawText(rect, flags, text);
        return;
    }
    // Lines broken at layout time are drawn where the layout put them, whatever the device's
    // own text metrics, so that a stretched band holds exactly its lines.
    const qreal step = scale.y(item.lineHeight);
    qreal top = rect.top();
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        painter.drawText(QRectF(rect.left(), top, rect.width(), step), flags, line);
        top += step;
    }
}

QPen pen(const PageItem& item, const Scale& scale) {
    QPen p{QColor::fromRgba(item.color)};
    p.setWidthF(scale.points(item.penWidth));
    return p;
}

} // namespace

void paintPage(const Page& page, const Resources& resources, QPainter& painter, int pageCount) {
    const Scale scale(*painter.device());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Empty until the first text, then the index of the font in use, which avoids setting the same
    // font again for neighbouring texts.
    std::optional<quint32> font;
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text:
            if (font != item.resource) {
                font = item.resource;
                painter.setFont(resources.fontAt(item.resource));
            }
            painter.setPen(QColor::fromRgba(item.color));
            paintText(item, painter, scale, pageCount);
            break;
        case PageItem::Kind::Line:
            painter.setPen(pen(item, scale));
            painter.drawLine(scale.point(item.rect.topLeft()), scale.point(item.rect.bottomRight()));
            break;
        case PageItem::Kind::Rect:
            painter.setPen(pen(item, scale));
            // A fill without opacity means an outline alone. The brush is cleared after drawing so
            // that it does not carry over to later items.
            painter.setBrush(qAlpha(item.fill) ? QBrush(QColor::fromRgba(item.fill)) : QBrush());
            painter.drawRect(scale.rect(item.rect));
            painter.setBrush(QBrush());
            break;
        case PageItem::Kind::Image:
            // The clip belongs to this picture alone, and restore removes it again. The font
            // survives, because it was set before the save, so `font` stays right.
            painter.save();
            painter.setClipRect(scale.rect(item.rect), Qt::IntersectClip);
            painter.drawImage(scale.rect(item.target), resources.pictureAt(item.resource));
            painter.restore();
            break;
        }
    }
}

// ---------------------------------------------------------------- temporary page store

namespace {

// The reading operator below takes the same fields in the same order and with the same widths, so
// a change to one needs the same change in the other.
QDataStream& operator<<(QDataStream& out, const PageItem& i) {
    return out << quint8(i.kind) << i.pageTotal << i.resource << qint32(i.alignment) << i.rect << i.target
               << i.text << i.lineHeight << i.color << i.fill << i.penWidth;
}

QDataStream& operator>>(QDataStream& in, PageItem& i) {
    quint8 kind = 0;
    qint32 alignment = 0;
    in >> kind >> i.pageTotal >> i.resource >> alignment >> i.rect >> i.target >> i.text >> i.lineHeight >>
        i.color >> i.fill >> i.penWidth;
    i.kind = PageItem::Kind(kind);
    i.alignment = alignment;
    return in;
}

} // namespace

PageStore::PageStore() {
    if (!m_file.open())
        throw core::Exception(QStringLiteral("Cannot create a temporary file for the report's pages: %1")
                                  .arg(m_file.errorString()));
}

void PageStore::add(const Page& page) {
    // page() moves the file position, so writing has to go back to the end; otherwise a page added
    // after a read would overwrite stored ones.
    m_file.seek(m_file.size());
    m_offsets.push_back(m_file.pos());
    QDataStream out(&m_file);
    // The item count comes last before the items, because page() needs it to size the list it
    // reads into.
    out << qint32(page.size) << page.customMm << page.customName << qint32(page.orientation)
        << quint32(page.items.size());
    for (const PageItem& item : page.items)
        out << item;
    if (out.status() != QDataStream::Ok)
        throw core::Exception(
            QStringLiteral("Cannot write the report's pages: %1").arg(m_file.errorString()));
}

Page PageStore::page(int index) const {
    // Pages differ in length, so the offset noted by add is what finds one; the index counts from
    // 0.
    m_file.seek(m_offsets.at(index));
    QDataStream in(&m_file);
    qint32 size = 0;
    qint32 orientation = 0;
    quint32 count = 0;
    Page page;
    in >> size >> page.customMm >> page.customName >> orientation >> count;
    page.size = QPageSize::PageSizeId(size);
    page.orientation = QPageLayout::Orientation(orientation);
    page.items.resize(count);
    for (PageItem& item : page.items)
        in >> item;
    // Checked after the last item: a stream keeps its first error, so one test covers the page
    // header and the items.
    if (in.status() != QDataStream::Ok)
        throw core::Exception(QStringLiteral("Cannot read the report's pages: %1").arg(m_file.errorString()));
    return page;
}

// ---------------------------------------------------------------- device output

DeviceSink::DeviceSink(QPagedPaintDevice& device, const Resources& resources, int from, int to)
    : m_device(device)
    , m_resources(resources)
    , m_from(from)
    , m_to(to) {}

// finish() resets the painter, so after a normal end there is nothing here to abort.
DeviceSink::~DeviceSink() {
    // Left unfinished by an error: a print job is cancelled rather than sent half done.
    if (m_painter && m_painter->isActive())
        if (auto* printer = dynamic_cast<QPrinter*>(&m_device))
            printer->abort();
}

void DeviceSink::add(const Page& page) {
    // Skipped pages are counted too, since the range refers to the report's own page numbers. A
    // limit of 0 or less is open: from 2 to 3 in a report of five pages paints two.
    ++m_number;
    if ((m_from > 0 && m_number < m_from) || (m_to > 0 && m_number > m_to))
        return;
    if (!m_painter) {
        // The page layout has to be set before the painter begins, and begin itself opens the
        // first sheet. That is why newPage is called only from the second painted page on.
        m_device.setPageLayout(page.layout());
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(&m_device))
            throw core::Exception(QStringLiteral("Cannot start the report's output"));
    } else if (!m_device.newPage()) {
        throw core::Exception(QStringLiteral("Cannot start a new page of the report's output"));
    }
    paintPage(page, m_resources, *m_painter, m_pageCount);
    ++m_painted;
}

int DeviceSink::finish() {
    // Ending the painter completes the output, so its failure is reported here and not lost in a
    // destructor. When no page fell within the range there is no painter, and the result is 0.
    if (m_painter && !m_painter->end())
        throw core::Exception(QStringLiteral("Cannot finish the report's output"));
    m_painter.reset();
    return m_painted;
}

} // namespace report::detail
