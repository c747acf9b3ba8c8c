#include "platform/db/SetApply.h"

#include <QHash>
#include <cstring>
#include <unordered_map>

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

namespace {

QString setBasedStatement(const QString& rowSql, UpdateKind kind, int count) {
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

} // namespace

QString SetBasedStatement(const QString& rowSql, UpdateKind kind, int count) {
    if (count < 1)
        return {};
    // A cached apply asks for the same statement at every save of many rows: each is written once per
    // thread, by its row statement, kind and number of arrays.
    struct Key {
        QString sql;
        UpdateKind kind;
        int count;
        bool operator==(const Key& o) const { return kind == o.kind && count == o.count && sql == o.sql; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept {
            return qHash(k.sql) ^ (size_t(k.kind) << 20) ^ size_t(k.count);
        }
    };
    thread_local std::unordered_map<Key, QString, KeyHash> written;
    Key key{rowSql, kind, count};
    if (const auto it = written.find(key); it != written.end())
        return it->second;
    if (written.size() >= 64)
        written.clear();
    QString text = setBasedStatement(rowSql, kind, count);
    written.emplace(std::move(key), text);
    return text;
}

BoundValue ArrayOf(unsigned arrayOid, const std::vector<const BoundValue*>& values) {
    BoundValue a;
    a.oid = arrayOid;
    a.null = false;
    // Sized exactly, then written in place: "{", the elements with commas between, "}"; an element
    // in double quotes with each quote or backslash escaped, Null as NULL. The text of a number, a
    // flag, a date or a moment holds neither, and is copied as it is.
    const auto plain = [](const BoundValue& v) {
        return v.oid == 1700 || v.oid == 20 || v.oid == 16 || v.oid == 1082 || v.oid == 1114;
    };
    const auto escapes = [](const QByteArray& d) {
        qsizetype n = 0;
        for (const char c : d)
            n += c == '"' || c == '\\';
        return n;
    };
    qsizetype size = 2 + (values.empty() ? 0 : qsizetype(values.size()) - 1);
    for (const BoundValue* v : values)
        size += v->null ? 4 : v->data.size() + 2 + (plain(*v) ? 0 : escapes(v->data));
    QByteArray& out = a.data;
    out.resize(size);
    char* w = out.data();
    *w++ = '{';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            *w++ = ',';
        const BoundValue& v = *values[i];
        if (v.null) {
            std::memcpy(w, "NULL", 4);
            w += 4;
            continue;
        }
        *w++ = '"';
        if (plain(v)) {
            std::memcpy(w, v.data.constData(), size_t(v.data.size()));
            w += v.data.size();
        } else {
            for (const char c : v.data) {
                if (c == '"' || c == '\\')
                    *w++ = '\\';
                *w++ = c;
            }
        }
        *w++ = '"';
    }
    *w++ = '}';
    Q_ASSERT(w == out.constData() + size);
    return a;
}

} // namespace db
