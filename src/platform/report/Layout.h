#pragma once
// Helpers for layouts described in code: a text at a place in a band, in the report's font at a
// size, its height that of one line of that size.

#include "platform/report/Report.h"

namespace report {

// One line's height, in millimetres, of a text of `points` points.
inline qreal AlturaLinha(qreal points) {
    return points * 0.5;
}

inline Label& AddLabel(Band& band, qreal left, qreal top, qreal width, const QString& caption, qreal points,
                       bool bold = false) {
    auto& l = band.Add<Label>();
    l.SetBounds(left, top, width, AlturaLinha(points));
    l.Caption = caption;
    l.Font.setPointSizeF(points);
    l.Font.setBold(bold);
    return l;
}

inline DBText& AddDBText(Band& band, qreal left, qreal top, qreal width, const QString& field, qreal points,
                         bool bold = false, const QString& format = {}) {
    auto& t = band.Add<DBText>();
    t.SetBounds(left, top, width, AlturaLinha(points));
    t.DataField = field;
    t.DisplayFormat = format;
    t.Font.setPointSizeF(points);
    t.Font.setBold(bold);
    return t;
}

} // namespace report
