#pragma once
// The footer row of a data grid: one cell under each visible column, showing the column's
// summary, following the columns' positions and widths.

#include <QWidget>

namespace ui {

class DBGrid;

class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(DBGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    DBGrid* m_grid;
};

} // namespace ui
