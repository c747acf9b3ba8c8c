#include "platform/ui/Sizing.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/GridFooter.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace ui {

QScrollArea* ScrollContents(QWidget* container) {
    auto* content = new QWidget;
    content->setObjectName(container->objectName() + QStringLiteral("_conteudo"));
    // A widget takes over another widget's layout together with the widgets it holds.
    if (QLayout* layout = container->layout())
        content->setLayout(layout);
    auto* area = new QScrollArea(container);
    area->setObjectName(container->objectName() + QStringLiteral("_rolagem"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    // The content's own background shows through: a page stays a page, a panel a panel.
    area->setBackgroundRole(QPalette::NoRole);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(area);
    return area;
}

void SetMinimumRows(DBGrid* grid, int rows) {
    const int header =
        grid->horizontalHeader()->isHidden() ? 0 : grid->horizontalHeader()->sizeHint().height();
    const int footer = grid->FooterVisible() ? grid->Footer()->sizeHint().height() : 0;
    const int frame = 2 * grid->frameWidth();
    const int bar = grid->horizontalScrollBar()->sizeHint().height();
    grid->setMinimumHeight(header + rows * grid->verticalHeader()->defaultSectionSize() + footer + frame +
                           bar);
}

namespace {

// The rows of a page: widgets laid out in a horizontal box, reached through vertical boxes.
void collectRows(QWidget* w, std::vector<QHBoxLayout*>& rows) {
    QLayout* layout = w->layout();
    if (auto* row = qobject_cast<QHBoxLayout*>(layout)) {
        rows.push_back(row);
        return;
    }
    if (!qobject_cast<QVBoxLayout*>(layout))
        return;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* child = layout->itemAt(i)->widget())
            collectRows(child, rows);
}

// The cells of a row: its widgets that stack a caption over a field in a vertical box.
std::vector<QWidget*> cellsOf(QHBoxLayout* row) {
    std::vector<QWidget*> cells;
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget(); w && qobject_cast<QVBoxLayout*>(w->layout()))
            cells.push_back(w);
    return cells;
}

// A cell wider than this holds more than one field's worth (a code with its description).
constexpr int kNarrowCell = 160;

} // namespace

void AlignFieldColumns(QWidget* page) {
    std::vector<QHBoxLayout*> rows;
    collectRows(page, rows);
    int column = 0;
    for (QHBoxLayout* row : rows)
        for (QWidget* cell : cellsOf(row))
            if (const int w = cell->sizeHint().width(); w <= kNarrowCell)
                column = std::max(column, w);
    if (column == 0)
        return;
    for (QHBoxLayout* row : rows) {
        const std::vector<QWidget*> cells = cellsOf(row);
        if (cells.empty())
            continue;
        const int spacing = std::max(row->spacing(), 0);
        for (QWidget* cell : cells) {
            const int w = std::max(cell->sizeHint().width(), cell->minimumSizeHint().width());
            const int columns = std::max(1, (w + spacing + column + spacing - 1) / (column + spacing));
            cell->setFixedWidth(columns * column + (columns - 1) * spacing);
        }
        // The cells fill from the left.
        if (row->count() == 0 || !row->itemAt(row->count() - 1)->spacerItem())
            row->addStretch(1);
    }
}

QSize FitToScreen(const QWidget* window, QSize wanted) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    const QRect available = screen->availableGeometry();
    // The frame (title bar and borders) as the window system draws it; before the first show an
    // ordinary title bar and borders.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    int extraWidth = frame.width() - inner.width();
    int extraHeight = frame.height() - inner.height();
    if (!window->isVisible() || extraHeight <= 0) {
        extraWidth = 2 * 4;
        extraHeight = 30 + 4;
    }
    return {std::min(wanted.width(), available.width() - extraWidth),
            std::min(wanted.height(), available.height() - extraHeight)};
}

} // namespace ui
