#pragma once
// Laid-out pages, private to the report engine: what to draw where, in millimetres from the page's
// top left corner, with fonts and pictures kept once per run. Every output (PDF, printer, preview
// image) paints the same pages, so they all show the same layout.

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QTemporaryFile>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace report::detail {

// Stands in a text for the number of pages, known only when the run has ended.
inline constexpr QChar kPageTotal{0xE000};

struct PageItem {
    enum class Kind : quint8 { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    // Text holding kPageTotal.
    bool pageTotal = false;
    // Font of a text, picture of an image.
    quint32 resource = 0;
    int alignment = 0;
    // Line: from the top left to the bottom right corner; Image: the clip.
    QRectF rect;
    // Image: where the whole picture is drawn.
    QRectF target;
    // Text: lines separated by '\n', each lineHeight apart (0: one line).
    QString text;
    qreal lineHeight = 0;
    // Text or pen colour; fill of a rectangle (alpha 0: none).
    QRgb color = 0xff000000;
    QRgb fill = 0;
    // Points.
    float penWidth = 0;
};

struct Page {
    QPageSize::PageSizeId size = QPageSize::A4;
    // A paper of its own (portrait millimetres and its name): when not empty it replaces size.
    QSizeF customMm;
    QString customName;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<PageItem> items;

    QPageSize pageSize() const;

    QPageLayout layout() const;
    QSizeF sizeMm() const;
};

// Fonts and pictures of one run, each kept once and referred to by index.
class Resources {
public:
    quint32 font(const QFont& font);
    quint32 picture(const QImage& picture);
    const QFont& fontAt(quint32 index) const { return m_fonts.at(index); }
    const QImage& pictureAt(quint32 index) const { return m_pictures.at(index); }

private:
    std::vector<QFont> m_fonts;
    QHash<QString, quint32> m_fontIndex;
    std::vector<QImage> m_pictures;
    QHash<qint64, quint32> m_pictureIndex;
};

// Paints a page with its top left corner at the painter's origin, at the device's resolution.
void paintPage(const Page& page, const Resources& resources, QPainter& painter, int pageCount);

// Receives the pages of a run, one at a time.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void add(const Page& page) = 0;
};

// Keeps pages in a temporary file, so that a long run holds one page in memory at a time.
class PageStore : public PageSink {
public:
    PageStore();
    void add(const Page& page) override;
    int count() const { return int(m_offsets.size()); }
    Page page(int index) const;

private:
    mutable QTemporaryFile m_file;
    std::vector<qint64> m_offsets;
};

// Paints pages on a PDF writer or printer as they come; pages outside [from, to] (1-based, 0: no
// limit) are counted but not painted. Nothing starts on the device before the first painted page.
class DeviceSink : public PageSink {
public:
    DeviceSink(QPagedPaintDevice& device, const Resources& resources, int from = 0, int to = 0);
    ~DeviceSink() override;
    void setPageCount(int count) { m_pageCount = count; }
    void add(const Page& page) override;
    // Ends the document; returns the pages painted.
    int finish();

private:
    QPagedPaintDevice& m_device;
    const Resources& m_resources;
    std::unique_ptr<QPainter> m_painter;
    int m_from;
    int m_to;
    int m_number = 0;
    int m_painted = 0;
    int m_pageCount = 0;
};

} // namespace report::detail
