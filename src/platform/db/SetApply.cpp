#include "platform/db/SetApply.h"

namespace db {
namespace {

const QLatin1String kStaged("xelpa_lote");

bool wordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The row statement with its placeholders turned into columns of the staged rows, and where its
// top-level keywords fall in that text.
struct Scanned {
    QString text;
    QString first;        // the first keyword, upper case
    qsizetype where = -1; // start of the one top-level WHERE
    int whereCount = 0;
    qsizetype values = -1; // end of the top-level VALUES
    bool refused = false;
};

Scanned scan(const QString& sql) {
    static const QStringList refusedWords = {QStringLiteral("FROM"),      QStringLiteral("USING"),
                                             QStringLiteral("RETURNING"), QStringLiteral("DEFAULT"),
                                             QStringLiteral("WITH"),      QStringLiteral("CONFLICT")};
    Scanned s;
    int depth = 0;
    int words = 0;
    QString previous; // the word before, upper case
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n && !s.refused;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\\') || c == QLatin1Char(';')) {
            s.refused = true;
        } else if (const std::optional<Skipped> skip = SkipQuotedOrComment(sql, i, n)) {
            // A literal or a quoted identifier is copied as it is; a comment becomes a blank.
            if (!skip->closed)
                s.refused = true;
            s.text += skip->comment ? QString(QLatin1Char(' ')) : sql.mid(i, skip->next - i);
            i = skip->next;
            continue;
        } else if (c == QLatin1Char('$')) {
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit())
                ++j;
            if (j == i + 1 || (j < n && wordChar(sql[j]))) {
                s.refused = true; // a dollar-quoted text
            } else {
                s.text += kStaged + QLatin1String(".p") + sql.mid(i + 1, j - i - 1);
                i = j;
                continue;
            }
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && wordChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i).toUpper();
            if (word.contains(QLatin1String("XELPA_LOTE")))
                s.refused = true;
            if (s.first.isEmpty())
                s.first = word;
            // "DELETE FROM" names the table and "IS NOT DISTINCT FROM" compares (the row guard's
            // comparisons); any other FROM is refused.
            const bool deleteFrom =
                ++words == 2 && s.first == QLatin1String("DELETE") && word == QLatin1String("FROM");
            const bool distinctFrom = word == QLatin1String("FROM") && previous == QLatin1String("DISTINCT");
            if (refusedWords.contains(word) && !deleteFrom && !distinctFrom)
                s.refused = true;
            previous = word;
            if (depth == 0 && word == QLatin1String("WHERE")) {
                s.where = s.text.size();
                ++s.whereCount;
            }
            if (depth == 0 && word == QLatin1String("VALUES"))
                s.values = s.values < 0 ? s.text.size() + word.size() : -2;
            s.text += sql.mid(i, j - i);
            i = j;
            continue;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                s.refused = true;
        }
        s.text += c;
        ++i;
    }
    if (depth != 0)
        s.refused = true;
    return s;
}

QString staging(int count) {
    QStringList arrays, columns;
    for (int k = 1; k <= count; ++k) {
        arrays << QStringLiteral("$%1").arg(k);
        columns << QStringLiteral("p%1").arg(k);
    }
    return QStringLiteral("WITH %1 AS (SELECT * FROM unnest(%2) WITH ORDINALITY AS %1(%3, ordem)) ")
        .arg(kStaged, arrays.join(QStringLiteral(", ")), columns.join(QStringLiteral(", ")));
}

} // namespace

std::optional<Skipped> SkipQuotedOrComment(const QString& sql, qsizetype i, qsizetype end) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        // Doubled quotes inside.
        qsizetype j = i + 1;
        while (j < end && !(sql[j] == c && (j + 1 >= end || sql[j + 1] != c)))
            j += (sql[j] == c) ? 2 : 1;
        return Skipped{std::min(j + 1, end), false, j < end};
    }
    const QStringView two = QStringView(sql).mid(i, 2);
    if (two != QLatin1String("--") && two != QLatin1String("/*"))
        return std::nullopt;
    const bool line = two == QLatin1String("--");
    const qsizetype stop = line ? sql.indexOf(QLatin1Char('\n'), i) : sql.indexOf(QLatin1String("*/"), i + 2);
    if (stop < 0 || stop >= end)
        return Skipped{end, true, line};
    return Skipped{stop + (line ? 1 : 2), true, true};
}

QString SetBasedStatement(const QString& rowSql, UpdateKind kind, int count) {
    if (count < 1)
        return {};
    const Scanned s = scan(rowSql);
    if (s.refused)
        return {};
    if (kind == UpdateKind::Insert) {
        if (s.first != QLatin1String("INSERT") || s.whereCount || s.values < 0)
            return {};
        // One parenthesised row after VALUES and nothing after it.
        const QString rest = s.text.mid(s.values).trimmed();
        if (!rest.startsWith(QLatin1Char('(')) || !rest.endsWith(QLatin1Char(')')))
            return {};
        int depth = 0;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            depth += rest[i] == QLatin1Char('(') ? 1 : rest[i] == QLatin1Char(')') ? -1 : 0;
            if (depth == 0 && i + 1 < rest.size())
                return {};
        }
        return staging(count) + s.text.left(s.values - 6) + QLatin1String("SELECT ") +
               rest.mid(1, rest.size() - 2) + QStringLiteral(" FROM %1 ORDER BY %1.ordem").arg(kStaged);
    }
    const bool update = kind == UpdateKind::Modify;
    if (s.first != QLatin1String(update ? "UPDATE" : "DELETE") || s.whereCount != 1 || s.values != -1)
        return {};
    // The staged row that found exactly one row of the table counts once.
    return staging(count) +
           QStringLiteral(", xelpa_feitos AS (%1 %2 %3 %4 RETURNING %3.ordem) "
                          "SELECT ordem FROM xelpa_feitos GROUP BY ordem HAVING count(*) = 1")
               .arg(s.text.left(s.where), QLatin1String(update ? "FROM" : "USING"), kStaged,
                    s.text.mid(s.where));
}

BoundValue ArrayOf(unsigned arrayOid, const std::vector<const BoundValue*>& values) {
    BoundValue a;
    a.oid = arrayOid;
    a.null = false;
    // Sized once; a value without quotes or backslashes (nearly all) is copied whole.
    qsizetype size = 2;
    for (const BoundValue* v : values)
        size += (v->null ? 4 : v->data.size() + 2) + 1;
    QByteArray& out = a.data;
    out.reserve(size);
    out += '{';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        const BoundValue& v = *values[i];
        if (v.null) {
            out += "NULL";
            continue;
        }
        out += '"';
        const char* p = v.data.constData();
        const char* const end = p + v.data.size();
        while (p < end) {
            const char* q = p;
            while (q < end && *q != '"' && *q != '\\')
                ++q;
            out.append(p, q - p);
            if (q < end) {
                out += '\\';
                out += *q++;
            }
            p = q;
        }
        out += '"';
    }
    out += '}';
    return a;
}

} // namespace db
