#pragma once
// One column of a data grid, and the summary a footer cell shows.

#include <QColor>
#include <QString>
#include <Qt>

namespace ui {

enum class SummaryKind { None, Count, Sum, Min, Max, Average };

struct GridColumn {
    QString fieldName{};
    // Empty: the field's display label.
    QString caption{};
    // Pixels; 0: from the field's display width.
    int width = 0;
    bool visible = true;
    // Empty: the field's alignment (numbers to the right).
    Qt::Alignment alignment = {};
    // Number mask ("###,###,##0.00") or date mask ("dd/mm/yyyy"); empty: the field's own text.
    QString displayFormat{};
    bool readOnly = false;
    // Shown as a check box: the field holds valueChecked / valueUnchecked (Booleans true/false).
    bool checkBox = false;
    QString valueChecked = QStringLiteral("1");
    QString valueUnchecked = QStringLiteral("0");
    // Footer summary of the column and its number mask ("Total:,0", ",0.00").
    SummaryKind footerKind = SummaryKind::None;
    QString footerFormat{};
    // Index of the band above the column header, -1 for none.
    int band = -1;
    // The column's system name (for tests and screenshots).
    QString name{};
};

// A band: a caption above a run of columns.
struct GridBand {
    QString caption{};
    bool visible = true;
};

// Colours and weight of one cell, set by a grid's custom-draw hook.
struct CellStyle {
    QColor background;
    QColor foreground;
    bool bold = false;
    bool strikeOut = false;
};

} // namespace ui
