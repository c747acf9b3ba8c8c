#include "platform/db/RowGuard.h"

#include "platform/db/Field.h"
#include "platform/db/SetApply.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

namespace db {
namespace {

bool wordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// The top-level words and commas of a statement; literals, quoted names, comments and parentheses
// are stepped over.
struct Shape {
    struct Word {
        QString upper;
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    std::vector<Word> words;
    std::vector<qsizetype> commas;
    QString clean;     // the text with its comments blanked out, positions kept
    qsizetype end = 0; // the text's end without a final ';' and blanks
    bool plain = true;

    // The index of the first top-level word `w` at or after `from`, or -1.
    int find(const char* w, size_t from = 0) const {
        for (size_t i = from; i < words.size(); ++i)
            if (words[i].upper == QLatin1String(w))
                return int(i);
        return -1;
    }
    int count(const char* w) const {
        int n = 0;
        for (const Word& x : words)
            n += x.upper == QLatin1String(w);
        return n;
    }
};

Shape shapeOf(const QString& sql) {
    Shape s;
    int depth = 0;
    const qsizetype n = sql.size();
    qsizetype end = n;
    while (end > 0 && (sql[end - 1].isSpace() || sql[end - 1] == QLatin1Char(';')))
        --end;
    s.end = end;
    s.clean = sql;
    for (qsizetype i = 0; i < end && s.plain;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\\') || c == QLatin1Char(';')) {
            s.plain = false;
        } else if (const std::optional<Skipped> skip = SkipQuotedOrComment(sql, i, end)) {
            if (!skip->closed)
                s.plain = false;
            if (skip->comment)
                for (qsizetype k = i; k < skip->next; ++k)
                    s.clean[k] = QLatin1Char(' ');
            i = skip->next;
            continue;
        } else if (c == QLatin1Char('$') && (i + 1 >= end || !sql[i + 1].isDigit())) {
            s.plain = false; // a dollar-quoted text
        } else if (wordChar(c) || c == QLatin1Char(':')) {
            qsizetype j = i + 1;
            while (j < end && wordChar(sql[j]))
                ++j;
            if (depth == 0 && c != QLatin1Char(':') && !c.isDigit())
                s.words.push_back({sql.mid(i, j - i).toUpper(), i, j});
            i = j;
            continue;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                s.plain = false;
        } else if (c == QLatin1Char(',') && depth == 0) {
            s.commas.push_back(i);
        }
        ++i;
    }
    if (depth != 0)
        s.plain = false;
    return s;
}

// Where the one top-level WHERE's condition starts and ends, or false.
bool whereCondition(const QString& sql, const Shape& s, qsizetype& from, qsizetype& to, int& where) {
    if (!s.plain || s.words.empty() || s.count("WHERE") != 1)
        return false;
    const QString& first = s.words.front().upper;
    if (first != QLatin1String("UPDATE") && first != QLatin1String("DELETE"))
        return false;
    where = s.find("WHERE");
    if (size_t(where) + 1 < s.words.size() && s.words[size_t(where) + 1].upper == QLatin1String("CURRENT"))
        return false;
    from = s.words[size_t(where)].end;
    const int returning = s.find("RETURNING", size_t(where));
    to = returning < 0 ? s.end : s.words[size_t(returning)].begin;
    return !sql.mid(from, to - from).trimmed().isEmpty();
}

} // namespace

namespace {

// The top-level assignments of an "UPDATE t SET a = ..., b = ... [WHERE|FROM|RETURNING ...]": each
// one's span in the text, its column (upper case; empty for a "(a, b) = ..." list) and, for
// "COL = :COL", that column again (empty for any other).
struct Assignments {
    struct One {
        qsizetype begin = 0;
        qsizetype end = 0;
        QString column;
        QString verbatim;
    };
    std::vector<One> list;
    qsizetype end = 0; // where the assignments end
    QString clean;     // the text with its comments blanked out
};

std::optional<Assignments> readAssignments(const QString& sql) {
    const Shape s = shapeOf(sql);
    if (!s.plain || s.words.empty() || s.words.front().upper != QLatin1String("UPDATE"))
        return {};
    const int set = s.find("SET");
    if (set < 0)
        return {};
    Assignments a;
    a.end = s.end;
    a.clean = s.clean;
    for (size_t i = size_t(set) + 1; i < s.words.size(); ++i) {
        const QString& w = s.words[i].upper;
        if (w == QLatin1String("WHERE") || w == QLatin1String("FROM") || w == QLatin1String("RETURNING")) {
            a.end = s.words[i].begin;
            break;
        }
    }
    static const QRegularExpression verbatim(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_$#]*)\\s*=\\s*:([A-Za-z_][A-Za-z0-9_$#]*)$"));
    static const QRegularExpression assigned(QStringLiteral("^([A-Za-z_][A-Za-z0-9_$#]*)\\s*=[^=]"));
    qsizetype from = s.words[size_t(set)].end;
    std::vector<qsizetype> cuts;
    for (qsizetype c : s.commas)
        if (c > from && c < a.end)
            cuts.push_back(c);
    cuts.push_back(a.end);
    for (qsizetype cut : cuts) {
        const QString text = s.clean.mid(from, cut - from).trimmed();
        const QRegularExpressionMatch m = verbatim.match(text);
        Assignments::One one{from, cut, {}, {}};
        if (const QRegularExpressionMatch target = assigned.match(text); target.hasMatch())
            one.column = target.captured(1).toUpper();
        if (m.hasMatch() && m.captured(1).compare(m.captured(2), Qt::CaseInsensitive) == 0)
            one.verbatim = m.captured(1).toUpper();
        a.list.push_back(one);
        from = cut + 1;
    }
    return a;
}

// The assignments of a statement (null when it is no plain update), read once per text: a cached
// apply asks for those of its modify statement at every save. Shared, never changed once read, so
// that the caller's stay whole when the kept ones are let go.
std::shared_ptr<const Assignments> assignmentsOf(const QString& sql) {
    thread_local QHash<QString, std::shared_ptr<const Assignments>> read;
    if (const auto it = read.constFind(sql); it != read.constEnd())
        return *it;
    if (read.size() >= 64)
        read.clear();
    std::optional<Assignments> a = readAssignments(sql);
    return *read.insert(sql, a ? std::make_shared<const Assignments>(std::move(*a)) : nullptr);
}

// The columns of `list` that `of` names, upper case, each once, in order.
QStringList distinctColumns(const std::vector<Assignments::One>& list, QString Assignments::One::*of) {
    QStringList columns;
    QSet<QString> seen;
    for (const Assignments::One& one : list) {
        const QString& column = one.*of;
        if (!column.isEmpty() && !seen.contains(column)) {
            seen.insert(column);
            columns << column;
        }
    }
    return columns;
}

} // namespace

QStringList WrittenColumns(const QString& modifySql) {
    // Asked at every save of a cached apply: worked out once per text.
    thread_local QHash<QString, QStringList> written;
    if (const auto it = written.constFind(modifySql); it != written.constEnd())
        return *it;
    const std::shared_ptr<const Assignments> a = assignmentsOf(modifySql);
    const QStringList columns = a ? distinctColumns(a->list, &Assignments::One::verbatim) : QStringList();
    if (written.size() >= 64)
        written.clear();
    written.insert(modifySql, columns);
    return columns;
}

QStringList AssignedColumns(const QString& modifySql) {
    const std::shared_ptr<const Assignments> a = assignmentsOf(modifySql);
    return a ? distinctColumns(a->list, &Assignments::One::column) : QStringList();
}

QString AssignedExpression(const QString& modifySql, const QString& column) {
    const std::shared_ptr<const Assignments> a = assignmentsOf(modifySql);
    if (!a)
        return {};
    for (const Assignments::One& one : a->list) {
        if (one.column != column || !one.verbatim.isEmpty())
            continue;
        const QString text = a->clean.mid(one.begin, one.end - one.begin);
        return text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
    }
    return {};
}

namespace {

// The expression with each parameter ":X" read as ":OLD_X" (those already old stay).
QString withOldValues(const QString& expression) {
    QString out;
    const qsizetype end = expression.size();
    for (qsizetype i = 0; i < end;) {
        if (const std::optional<Skipped> skip = SkipQuotedOrComment(expression, i, end)) {
            out += expression.mid(i, skip->next - i);
            i = skip->next;
            continue;
        }
        const QChar c = expression[i];
        if (c == QLatin1Char(':') && i + 1 < end && expression[i + 1] == QLatin1Char(':')) {
            out += QLatin1String("::");
            i += 2;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < end &&
            (expression[i + 1].isLetter() || expression[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < end && wordChar(expression[j]))
                ++j;
            const QString name = expression.mid(i + 1, j - i - 1);
            out += name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)
                       ? QLatin1Char(':') + name
                       : QLatin1String(":OLD_") + name;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

QString WithoutAssignments(const QString& modifySql, const QStringList& columns) {
    const std::shared_ptr<const Assignments> a = assignmentsOf(modifySql);
    if (!a || a->list.empty())
        return {};
    const QSet<QString> left(columns.begin(), columns.end());
    QStringList kept;
    for (const Assignments::One& one : a->list)
        if (one.verbatim.isEmpty() || !left.contains(one.verbatim))
            kept << a->clean.mid(one.begin, one.end - one.begin).trimmed();
    if (kept.isEmpty())
        return {};
    const qsizetype from = a->list.front().begin;
    return modifySql.left(from) + QLatin1Char(' ') + kept.join(QLatin1String(", ")) + QLatin1Char(' ') +
           modifySql.mid(a->end);
}

QString GuardedStatement(const QString& sql, const std::vector<GuardColumn>& columns) {
    if (columns.empty())
        return {};
    const Shape s = shapeOf(sql);
    qsizetype from = 0, to = 0;
    int where = 0;
    if (!whereCondition(sql, s, from, to, where))
        return {};
    QStringList same;
    for (const GuardColumn& c : columns) {
        const QString column = c.text ? QStringLiteral("NULLIF(%1, '')").arg(c.name) : c.name;
        const QString asRead =
            c.fitted.isEmpty()
                ? QStringLiteral("%1 IS NOT DISTINCT FROM CAST(:OLD_%2 AS %3)").arg(column, c.name, c.type)
                : QStringLiteral("%1 IS NOT DISTINCT FROM CAST(:%2 AS %3)")
                      .arg(column, FittedParameter(c.name), c.fitted);
        same << (c.expression.isEmpty() ? asRead
                                        : QStringLiteral("(%1 OR %2 IS NOT DISTINCT FROM CAST((%3) AS %4))")
                                              .arg(asRead, column, withOldValues(c.expression), c.type));
    }
    // The condition keeps its own parentheses and ends on its own line (it may end in a comment).
    return sql.left(from) + QLatin1String(" (") + sql.mid(from, to - from) + QLatin1String("\n) AND ") +
           same.join(QLatin1String(" AND ")) + QLatin1Char(' ') + sql.mid(to, s.end - to);
}

namespace {
const QLatin1String kFitted("XELPA_FIT_");
} // namespace

QString FittedParameter(const QString& column) {
    return kFitted + column;
}

QString FittedColumn(const QString& parameter) {
    return parameter.startsWith(kFitted, Qt::CaseInsensitive) ? parameter.mid(kFitted.size()).toUpper()
                                                              : QString();
}

bool FitByApply(GuardColumn& c, ParamType field) {
    static const QRegularExpression numeric(QStringLiteral("^numeric\\((\\d+),(\\d+)\\)$"));
    static const QRegularExpression varying(QStringLiteral("^character varying\\((\\d+)\\)$"));
    if (!c.expression.isEmpty())
        return false;
    if (const QRegularExpressionMatch m = numeric.match(c.type);
        m.hasMatch() && (field == ParamType::BCD || field == ParamType::Integer)) {
        // An integer field binds a whole number, which every scale holds as it is.
        c.fitted = QStringLiteral("numeric");
        c.scale = field == ParamType::BCD ? m.captured(2).toInt() : -1;
    } else if (const QRegularExpressionMatch t = varying.match(c.type);
               t.hasMatch() && c.text && field == ParamType::String) {
        c.fitted = QStringLiteral("character varying");
        c.length = t.captured(1).toInt();
    } else {
        return false;
    }
    return true;
}

namespace {

// Where a text's first `length` characters end, as the server counts them (a pair of surrogates is
// one character), or -1 when it has no more characters than that.
qsizetype cutAt(const QString& s, int length) {
    if (s.size() <= length)
        return -1;
    qsizetype at = 0;
    for (int n = 0; n < length && at < s.size(); ++n)
        at += s[at].isHighSurrogate() && at + 1 < s.size() && s[at + 1].isLowSurrogate() ? 2 : 1;
    return at < s.size() ? at : -1;
}

} // namespace

bool StoredAsIs(const QVariant& v, int scale, int length) {
    if (IsNull(v))
        return true;
    if (scale >= 0 && scale <= core::Decimal::kMaxScale)
        return VariantToDecimal(v).Scale() <= scale;
    return length < 0 || cutAt(VariantToText(v), length) < 0;
}

QVariant FittedValue(const QVariant& v, int scale, int length) {
    if (IsNull(v))
        return v;
    if (scale >= 0 && scale <= core::Decimal::kMaxScale) {
        const core::Decimal d = VariantToDecimal(v);
        return d.Scale() <= scale ? v
                                  : QVariant::fromValue(d.Round(scale, core::RoundingMode::HalfAwayFromZero));
    }
    if (length < 0)
        return v;
    const QString s = VariantToText(v);
    const qsizetype at = cutAt(s, length);
    return at < 0 ? v : QVariant(s.left(at));
}

QString TargetTable(const QString& sql) {
    static const QRegularExpression target(
        QStringLiteral("^\\s*(?:UPDATE|DELETE\\s+FROM)\\s+(?:ONLY\\s+)?([A-Za-z_][A-Za-z0-9_$]*(?:\\.[A-Za-z_"
                       "][A-Za-z0-9_$]*)?)(?:\\s|$)"),
        QRegularExpression::CaseInsensitiveOption);
    // A comment between the verb and the table ("UPDATE /*PRG #1*/ t SET ...") is read as a blank.
    const QRegularExpressionMatch m = target.match(shapeOf(sql).clean);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace db
