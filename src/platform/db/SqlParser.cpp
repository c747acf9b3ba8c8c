/*
 * Turns named parameters in SQL text into numbered placeholders and classifies a statement by its
 * first keyword. ParseSql walks the text once from left to right: at each position skipNonCode
 * first passes over a literal, comment or quoted name, and only what is left can hold a parameter.
 * firstKeyword relies on the same skipper, so a comment in front of a statement does not hide its
 * keyword from the two classifying functions. Unterminated literals and comments run to the end of
 * the text and raise no error.
 */
#include "platform/db/SqlParser.h"

namespace db {
namespace {

bool isParamChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}
bool isIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

// Skips a "$tag$" dollar-quoted body starting at i (s[i] == '$'); returns the index after it,
// or -1 when s[i] does not open one.
int skipDollarQuote(const QString& s, int i) {
    int j = i + 1;
    while (j < s.size() && (isIdentStart(s[j]) || s[j].isDigit()))
        ++j;
    if (j >= s.size() || s[j] != QLatin1Char('$'))
        return -1;
    // The length test lets the empty tag through: "$$" is a valid opener.
    if (j > i + 1 && s[i + 1].isDigit())
        return -1; // $1 is a placeholder, not a tag
    // The tag includes both '$' signs. In "$a$x$a$" with i = 0, j stops at 2, the search starts at
    // 3, finds the closing tag at 4 and the result is 7.
    const QString tag = s.mid(i, j - i + 1);
    const int end = s.indexOf(tag, j + 1);
    return end < 0 ? s.size() : end + tag.size();
}

// Index after the literal, comment or identifier starting at i, or i when none starts there.
int skipNonCode(const QString& s, int i) {
    const QChar c = s[i];
    const QChar n = i + 1 < s.size() ? s[i + 1] : QChar();
    if (c == QLatin1Char('\'')) {
        // ParseSql copies a leading E as an identifier of its own, so the prefix has to be looked
        // up one character before the quote.
        const bool escapes = i > 0 && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e'));
        int j = i + 1;
        while (j < s.size()) {
            if (escapes && s[j] == QLatin1Char('\\')) {
                // The character after a backslash is passed over too, so the inner quote of
                // E'it\'s' does not end the literal. j may step past the end here; the return
                // after the loop gives s.size() instead.
                j += 2;
                continue;
            }
            if (s[j] == QLatin1Char('\'')) {
                if (j + 1 < s.size() && s[j + 1] == QLatin1Char('\'')) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return s.size();
    }
    if (c == QLatin1Char('"')) {
        // Doubled quotes need no case of their own: "a""b" is passed over as two quoted names in a
        // row.
        const int end = s.indexOf(QLatin1Char('"'), i + 1);
        return end < 0 ? s.size() : end + 1;
    }
    if (c == QLatin1Char('-') && n == QLatin1Char('-')) {
        const int end = s.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? s.size() : end + 1;
    }
    if (c == QLatin1Char('/') && n == QLatin1Char('*')) {
        // PostgreSQL comments nest.
        int depth = 1, j = i + 2;
        while (j < s.size() && depth > 0) {
            if (s[j] == QLatin1Char('/') && j + 1 < s.size() && s[j + 1] == QLatin1Char('*')) {
                ++depth;
                j += 2;
            } else if (s[j] == QLatin1Char('*') && j + 1 < s.size() && s[j + 1] == QLatin1Char('/')) {
                --depth;
                j += 2;
            } else {
                ++j;
            }
        }
        return j;
    }
    // A '$' right after a name character belongs to that name and opens no body.
    if (c == QLatin1Char('$') && (i == 0 || !isParamChar(s[i - 1]))) {
        const int end = skipDollarQuote(s, i);
        if (end > 0)
            return end;
    }
    return i;
}

QString firstKeyword(const QString& sql) {
    int i = 0;
    while (i < sql.size()) {
        if (sql[i].isSpace() || sql[i] == QLatin1Char('(')) {
            ++i;
            continue;
        }
        const int j = skipNonCode(sql, i);
        // Comments are passed over, but a quoted text stops the scan, and the keyword is then
        // empty.
        if (j != i && sql[i] != QLatin1Char('\'') && sql[i] != QLatin1Char('"')) {
            i = j;
            continue;
        }
        break;
    }
    int j = i;
    while (j < sql.size() && sql[j].isLetter())
        ++j;
    return sql.mid(i, j - i).toUpper();
}

} // namespace

ParsedSql ParseSql(const QString& sql) {
    ParsedSql out;
    out.text.reserve(sql.size());
    int i = 0;
    while (i < sql.size()) {
        const int skip = skipNonCode(sql, i);
        if (skip != i) {
            // Copied unchanged, so a ":x" inside a literal or comment stays as it is.
            out.text += QStringView(sql).mid(i, skip - i);
            i = skip;
            continue;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char(':')) {
            // Both colons of a cast are consumed together; otherwise the second one in "::date"
            // would start a parameter named "date".
            if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {
                out.text += QStringLiteral("::");
                i += 2;
                continue;
            }
            int j = i + 1;
            while (j < sql.size() && isParamChar(sql[j]))
                ++j;
            // A colon with no name after it, or directly after a name or digit as in the slice
            // "1:2", is copied as plain text further down.
            if (j > i + 1 && (i == 0 || !isParamChar(sql[i - 1]) || sql[i - 1].isSpace())) {
                const QString name = sql.mid(i + 1, j - i - 1);
                // Names match without regard to case and keep their first spelling: "a = :ID or b
                // = :id" gives "a = $1 or b = $1" with the single name "ID".
                int idx = -1;
                for (int k = 0; k < out.names.size(); ++k)
                    if (out.names[k].compare(name, Qt::CaseInsensitive) == 0)
                        idx = k;
                if (idx < 0) {
                    out.names << name;
                    idx = out.names.size() - 1;
                }
                out.text += QLatin1Char('$') + QString::number(idx + 1);
                i = j;
                continue;
            }
        }
        // Identifiers are copied whole so that "a:b" inside names or "$" in them is not misread.
        if (isIdentStart(c)) {
            int j = i + 1;
            while (j < sql.size() && isParamChar(sql[j]))
                ++j;
            out.text += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        out.text += c;
        ++i;
    }
    return out;
}

// Only the first keyword counts, so an UPDATE with a RETURNING clause gives false.
bool IsCursorStatement(const QString& sql) {
    const QString k = firstKeyword(sql);
    return k == QLatin1String("SELECT") || k == QLatin1String("WITH") || k == QLatin1String("VALUES") ||
           k == QLatin1String("TABLE");
}

bool IsTransactionStatement(const QString& sql) {
    static const QStringList words = {QStringLiteral("BEGIN"),    QStringLiteral("START"),
                                      QStringLiteral("COMMIT"),   QStringLiteral("END"),
                                      QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"),
                                      QStringLiteral("RELEASE"),  QStringLiteral("ABORT")};
    // firstKeyword returns upper case, which the list must match; an empty keyword matches
    // nothing.
    return words.contains(firstKeyword(sql));
}

} // namespace db
