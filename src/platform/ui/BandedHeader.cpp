/*
 * Paints a horizontal header in two rows, the bands on top and the usual column captions below.
 * sizeHint reserves the band row, paintSection moves each caption down by its height, and
 * paintEvent then fills the strip left on top. The BandOf callback ties a logical column to an
 * index in the band list, and without it BandRect is empty for every band.
 */
#include "platform/ui/BandedHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace ui {

BandedHeader::BandedHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void BandedHeader::SetBands(std::vector<GridBand> bands) {
    m_bands = std::move(bands);
    // The band row may appear or vanish with the new list, so the layout has to ask for sizeHint
    // again.
    updateGeometry();
    viewport()->update();
}

int BandedHeader::sectionHeight() const {
    // The base class version is named on purpose: the override calls BandHeight, which comes back
    // here, and would recurse without end.
    return QHeaderView::sizeHint().height();
}

int BandedHeader::BandHeight() const {
    for (const GridBand& b : m_bands)
        if (b.visible)
            return sectionHeight();
    return 0;
}

QSize BandedHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(s.height() + BandHeight());
    return s;
}

QRect BandedHeader::BandRect(int band) const {
    if (band < 0 || band >= int(m_bands.size()) || !m_bands[band].visible || !BandOf)
        return {};
    int left = INT_MAX;
    int right = INT_MIN;
    for (int logical = 0; logical < count(); ++logical) {
        if (isSectionHidden(logical) || BandOf(logical) != band)
            continue;
        const int x = sectionViewportPosition(logical);
        // Logical order need not be the order on screen, so both edges are searched for. The
        // rectangle runs from the leftmost to the rightmost column of the band, including whatever
        // lies between them.
        left = std::min(left, x);
        right = std::max(right, x + sectionSize(logical));
    }
    if (left == INT_MAX)
        return {};
    return QRect(left, 0, right - left, BandHeight());
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const int band = BandHeight();
    QHeaderView::paintSection(painter, rect.adjusted(0, band, 0, 0), logicalIndex);
}

void BandedHeader::paintEvent(QPaintEvent* e) {
    // The base paint comes first, so the cells below are drawn over its background.
    QHeaderView::paintEvent(e);
    const int height = BandHeight();
    if (height == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.textAlignment = Qt::AlignCenter;
    // Columns without a band get an empty cell above them.
    for (int logical = 0; logical < count(); ++logical) {
        if (isSectionHidden(logical) || (BandOf && BandOf(logical) >= 0))
            continue;
        opt.rect = QRect(sectionViewportPosition(logical), 0, sectionSize(logical), height);
        opt.text.clear();
        style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
    }
    for (int b = 0; b < int(m_bands.size()); ++b) {
        const QRect r = BandRect(b);
        if (r.isEmpty())
            continue;
        opt.rect = r;
        opt.text = m_bands[b].caption;
        style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
    }
}

void BandedHeader::mousePressEvent(QMouseEvent* e) {
    // A press on the band row stops here, so it starts no click or resize of the column
    // underneath.
    if (e->position().y() < BandHeight())
        return;
    QHeaderView::mousePressEvent(e);
}

void BandedHeader::mouseReleaseEvent(QMouseEvent* e) {
    // Not filtered by row: a drag begun on the captions may end over the bands, and the base class
    // must see the release to finish it.
    QHeaderView::mouseReleaseEvent(e);
}

void BandedHeader::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->position().y() < BandHeight())
        return;
    QHeaderView::mouseDoubleClickEvent(e);
}

} // namespace ui
