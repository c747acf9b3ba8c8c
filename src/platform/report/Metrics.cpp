/*
 * Measures and breaks texts in millimetres for the layout, using font metrics taken on one fixed
 * high-resolution device instead of the output device. Widths and line heights come from a cached
 * QFontMetricsF, line breaks from QTextLayout on the same device, so the two agree.
 */
#include "platform/report/Metrics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace report::detail {

namespace {

constexpr qreal kDotsPerInch = 1200;
// One dot is about 0.021 mm, which keeps rounding errors small.
constexpr qreal kMmPerDot = 25.4 / kDotsPerInch;

// The device whose resolution every measure uses.
const QPaintDevice& referenceDevice() {
    // One pixel is enough, since only the image's resolution matters: 1200 dots an inch give 47244
    // a metre.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMetre = qRound(kDotsPerInch / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

QString withoutTrailingSpace(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QFont unhinted(QFont font) {
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Metrics of the last font asked for: a band measures the same few fonts row after row.
const QFontMetricsF& metrics(const QFont& font) {
    static QFont last;
    static QFontMetricsF cached(unhinted(last), &referenceDevice());
    // `last` holds the font as the caller passed it, not the unhinted copy, so that the comparison
    // can match.
    if (font != last) {
        last = font;
        cached = QFontMetricsF(unhinted(font), &referenceDevice());
    }
    return cached;
}

} // namespace

qreal textWidthMm(const QFont& font, const QString& text) {
    return metrics(font).horizontalAdvance(text) * kMmPerDot;
}

qreal lineHeightMm(const QFont& font) {
    return metrics(font).lineSpacing() * kMmPerDot;
}

QStringList textLines(const QFont& font, const QString& text, qreal widthMm, bool wrap) {
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    if (!wrap)
        return paragraphs;
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The layout works in dots of the reference device: 100 mm are about 4724.
    const qreal width = widthMm / kMmPerDot;
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, unhinted(font), const_cast<QPaintDevice*>(&referenceDevice()));
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << withoutTrailingSpace(paragraph.mid(line.textStart(), line.textLength()));
            any = true;
        }
        layout.endLayout();
        // A paragraph that gave no line still adds an empty one, so blank lines keep their height.
        if (!any)
            lines << QString();
    }
    return lines;
}

} // namespace report::detail
