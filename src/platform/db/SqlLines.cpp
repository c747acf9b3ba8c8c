#include "platform/db/SqlLines.h"

namespace db {

void SqlLines::changed() {
    if (OnChange)
        OnChange();
}

void SqlLines::SetStrings(int i, const QString& line) {
    m_lines[i] = line;
    changed();
}

void SqlLines::Add(const QString& line) {
    // A line with breaks becomes several lines.
    m_lines += line.split(QLatin1Char('\n')).replaceInStrings(QStringLiteral("\r"), QString());
    changed();
}

void SqlLines::Insert(int i, const QString& line) {
    m_lines.insert(i, line);
    changed();
}

void SqlLines::Delete(int i) {
    m_lines.removeAt(i);
    changed();
}

void SqlLines::Clear() {
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    changed();
}

QString SqlLines::Text() const {
    QString t;
    for (const QString& l : m_lines) {
        t += l;
        t += QLatin1Char('\n');
    }
    return t;
}

void SqlLines::SetText(const QString& text) {
    m_lines.clear();
    if (!text.isEmpty()) {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (t.endsWith(QLatin1Char('\n')))
            t.chop(1);
        m_lines = t.split(QLatin1Char('\n'));
    }
    changed();
}

void SqlLines::Assign(const SqlLines& other) {
    m_lines = other.m_lines;
    changed();
}

} // namespace db
