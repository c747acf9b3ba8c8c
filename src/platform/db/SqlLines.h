#pragma once
// The SQL text of a query, held as lines the way the system edits it.

#include <QStringList>
#include <functional>
#include <optional>

namespace db {

class SqlLines {
public:
    int Count() const { return m_lines.size(); }
    const QString& Strings(int i) const { return m_lines.at(i); }
    const QString& operator[](int i) const { return m_lines.at(i); }
    void SetStrings(int i, const QString& line);
    void Add(const QString& line);
    void Insert(int i, const QString& line);
    void Delete(int i);
    void Clear();
    int IndexOf(const QString& line) const { return m_lines.indexOf(line); }
    // Lines joined with line breaks (each line followed by one); joined once per change.
    QString Text() const;
    // The text's lines (at "\r\n", "\r" or "\n"; one last break ends the last line). A text that is
    // already these lines changes nothing and is not announced: the owning query stays as it is,
    // open or closed, with its parameters.
    void SetText(const QString& text);
    const QStringList& Lines() const { return m_lines; }
    void Assign(const SqlLines& other);

    // Called after every change (the owning query closes and re-reads its parameters).
    std::function<void()> OnChange;

private:
    void changed();
    QStringList m_lines;
    mutable std::optional<QString> m_text; // Text(), until the next change
    bool m_lineWithBreak = false;          // a line may hold a break (set by SetStrings or Insert)
};

} // namespace db
