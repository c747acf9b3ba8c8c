/*
 * Turns CRLF and lone CR into LF, then joins the trimmed lines with blanks; an empty line in the
 * middle leaves two blanks together.
 */
#include "platform/text/Linhas.h"

#include <QStringList>

namespace text {

QString JuntaLinhas(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    QString out;
    if (!text.isEmpty())
        for (const QString& line : t.split(QLatin1Char('\n')))
            out += line.trimmed() + QLatin1Char(' ');
    return out.trimmed();
}

} // namespace text
