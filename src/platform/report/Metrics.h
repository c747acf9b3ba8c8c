#pragma once
// Text measures for laying out pages, private to the report engine. They are taken at a fixed
// resolution without hinting, whatever device the pages go to, so that a layout breaks lines and
// grows bands the same way for a PDF file, a printer and a preview.

#include <QFont>
#include <QString>
#include <QStringList>

namespace report::detail {

qreal textWidthMm(const QFont& font, const QString& text);
// Distance between two lines.
qreal lineHeightMm(const QFont& font);
// The lines of a text: one per '\n' and, with wrap, broken at word boundaries (or inside a word
// longer than the width) so that each fits widthMm.
QStringList textLines(const QFont& font, const QString& text, qreal widthMm, bool wrap);

} // namespace report::detail
