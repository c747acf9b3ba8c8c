#include "platform/db/SqlLines.h"

namespace db {

namespace {

// Whether `text` (its line breaks "\n" only) is set as exactly these lines: one line per break, a
// last break ending the last line; no text is no lines.
bool sameLines(const QStringList& lines, QStringView text) {
    if (text.isEmpty())
        return lines.isEmpty();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    qsizetype at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype found = text.indexOf(QLatin1Char('\n'), at);
        const qsizetype end = found < 0 ? text.size() : found;
        // The last line ends the text; one before it ends at a break.
        if ((i + 1 == lines.size()) != (found < 0) || text.sliced(at, end - at) != lines.at(i))
            return false;
        at = end + 1;
    }
    return !lines.isEmpty();
}

// Whether `text` (its line breaks "\n" only) is `joined`, the text of lines each followed by a break,
// but for one last break it may lack.
bool sameText(const QString& joined, QStringView text) {
    if (text.size() == joined.size())
        return text == joined;
    return !text.isEmpty() && !text.endsWith(QLatin1Char('\n')) && text.size() + 1 == joined.size() &&
           joined.startsWith(text);
}

bool hasBreak(const QString& line) {
    return line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'));
}

} // namespace

void SqlLines::changed() {
    m_text.reset();
    if (OnChange)
        OnChange();
}

void SqlLines::SetStrings(int i, const QString& line) {
    m_lines[i] = line;
    m_lineWithBreak = m_lineWithBreak || hasBreak(line);
    changed();
}

void SqlLines::Add(const QString& line) {
    // A line with breaks becomes several lines.
    m_lines += line.split(QLatin1Char('\n')).replaceInStrings(QStringLiteral("\r"), QString());
    changed();
}

void SqlLines::Insert(int i, const QString& line) {
    m_lines.insert(i, line);
    m_lineWithBreak = m_lineWithBreak || hasBreak(line);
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
    m_lineWithBreak = false;
    changed();
}

QString SqlLines::Text() const {
    if (!m_text) {
        QString t;
        qsizetype size = 0;
        for (const QString& l : m_lines)
            size += l.size() + 1;
        t.reserve(size);
        for (const QString& l : m_lines) {
            t += l;
            t += QLatin1Char('\n');
        }
        m_text = std::move(t);
    }
    return *m_text;
}

void SqlLines::SetText(const QString& text) {
    // Lines without breaks in them are these lines when their text is this one, which then holds
    // only their breaks.
    if (!m_lineWithBreak && sameText(Text(), text))
        return;
    QString t = text;
    const bool returns = t.contains(QLatin1Char('\r'));
    if (returns)
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Without returns the text is the one compared above.
    if (m_lineWithBreak ? sameLines(m_lines, t) : returns && sameText(Text(), t))
        return;
    m_lines.clear();
    m_lineWithBreak = false;
    if (!t.isEmpty()) {
        if (t.endsWith(QLatin1Char('\n')))
            t.chop(1);
        m_lines = t.split(QLatin1Char('\n'));
    }
    changed();
}

void SqlLines::Assign(const SqlLines& other) {
    m_lines = other.m_lines;
    m_lineWithBreak = other.m_lineWithBreak;
    changed();
}

} // namespace db
