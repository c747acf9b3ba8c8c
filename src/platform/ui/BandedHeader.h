#pragma once
// The column header of a data grid with an optional row of bands above the column captions; each
// band spans the columns assigned to it.

#include "platform/ui/GridColumn.h"

#include <QHeaderView>
#include <functional>
#include <vector>

namespace ui {

class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandedHeader(QWidget* parent = nullptr);

    void SetBands(std::vector<GridBand> bands);
    const std::vector<GridBand>& Bands() const { return m_bands; }
    // The band of each logical column (-1 for none).
    std::function<int(int logical)> BandOf;
    // Height of the band row (0 without visible bands).
    int BandHeight() const;
    // The band's rectangle in viewport coordinates (empty when none of its columns is visible).
    QRect BandRect(int band) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    int sectionHeight() const;
    std::vector<GridBand> m_bands;
};

} // namespace ui
