/*
 * Paints a grid's summary cells, taking positions and sizes from the grid's header and texts and
 * alignment from its model. It stores no layout of its own, so scrolling, resizing or a changed
 * summary shows once the widget is painted again.
 */
#include "platform/ui/GridFooter.h"

#include "platform/ui/DBGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

namespace ui {

GridFooter::GridFooter(DBGrid* grid)
    : QWidget(grid)
    , m_grid(grid) {
    setAutoFillBackground(true);
}

QSize GridFooter::sizeHint() const {
    // One line of text plus 8 pixels of room.
    return {100, fontMetrics().height() + 8};
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    QHeaderView* header = m_grid->horizontalHeader();
    DataSetModel& model = m_grid->Model();
    // Section positions are relative to the header's viewport, which sits where this footer sits.
    const int offset = header->geometry().left() - geometry().left();
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        // The viewport position already accounts for scrolling and moved columns, so looping by
        // logical index is enough.
        const QRect cell(header->sectionViewportPosition(logical) + offset, 0, header->sectionSize(logical),
                         height());
        // Skips cells scrolled out of sight.
        if (cell.right() < 0 || cell.left() > width())
            continue;
        p.setPen(pal.color(QPalette::Mid));
        // A one-pixel outline extends one pixel past its rectangle, hence the reduction.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        const QString text = model.SafeSummaryText(logical);
        if (text.isEmpty())
            continue;
        const int align = int(model.ColumnAlignment(logical));
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(cell.adjusted(3, 0, -3, 0), (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, text);
    }
}

} // namespace ui
