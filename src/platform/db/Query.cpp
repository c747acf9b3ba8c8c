#include "platform/db/Query.h"

#include "platform/db/BoundTexts.h"
#include "platform/db/PgValue.h"
#include "platform/db/RowGuard.h"
#include "platform/db/SetApply.h"
#include "platform/db/SqlParser.h"

#include <QAnyStringView>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <libpq-fe.h>
#include <map>
#include <optional>
#include <string_view>

namespace db {
namespace {

// The rows a list's opening reads: a screen's worth. The cursor's next fetches read whole blocks.
constexpr int kFirstPage = 100;
// The text of the rows is kept in blocks of about this size (one row's text at least): allocations the
// C library serves from its heap, never mapped and unmapped on their own, which costs a page fault per
// page and a flush of every processor's address cache when freed.
constexpr qsizetype kBlockBytes = 64 * 1024;
// And of at most this many values, whose ends the block keeps in 4 bytes each.
constexpr qsizetype kBlockValues = 16 * 1024;

// Whether the text holds the word (capital ASCII letters) in any case, as a caseless match reads its
// letters: a long s (U+017F) is an S there too. One pass over the text, without folding every character.
bool holdsCaseless(QStringView text, std::string_view word) {
    const auto upper = [](char16_t c) {
        return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c == u'\u017F' ? u'S' : c;
    };
    const qsizetype size = qsizetype(word.size());
    for (qsizetype i = 0; i + size <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < size && upper(text[i + k].unicode()) == char16_t(word[size_t(k)]))
            ++k;
        if (k == size)
            return true;
    }
    return false;
}

bool lockingSelect(const QString& sql) {
    // Most texts have neither word: the expression runs only on those that do.
    if (!holdsCaseless(sql, "UPDATE") && !holdsCaseless(sql, "SHARE"))
        return false;
    static const QRegularExpression forUpdate(QStringLiteral("\\bFOR\\s+(NO\\s+KEY\\s+)?(UPDATE|SHARE)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    return forUpdate.match(sql).hasMatch();
}

// The parse of a prepared query's text, kept per thread: the code's own texts, few and run again and
// again, are read once.
const ParsedSql& parsedOnce(const QString& text) {
    thread_local QHash<QString, ParsedSql> kept;
    const auto found = kept.constFind(text);
    if (found != kept.constEnd())
        return *found;
    if (kept.size() >= 512)
        kept.clear();
    return *kept.insert(text, ParseSql(text));
}

// A parameter of an update statement: the field it reads, old or current, bound as the field's type;
// a value read that the guard compares fitted to its column (RowGuard.h: FitByApply) is fitted so.
struct ChangeParam {
    int field;
    bool old;
    ParamType type;
    bool fitted = false;
    int scale = -1;
    int length = -1;
};

// A column the modify's guard compares and its statement writes back as `COL = :COL`: a row whose
// value for it is the one read need not write it, since the guard passes only while the row still
// holds that value. Where the column's current and read values are in the statement's values.
struct Droppable {
    QString column;
    size_t cur = 0;
    size_t old = 0;
};

// A modify statement without the columns a row writes back unchanged: the statement (-1 when there is
// none), and for each of its values the place of that value among the full statement's.
struct Trimmed {
    int statement = -1;
    std::vector<size_t> pick;
};

// What an apply works out of its update object's statements for the query's fields: each statement
// read and its parameters matched to fields, the columns a modify may leave out and its shorter
// statements. Kept while the fields and the statements are those it was made for.
struct ApplyPlan {
    quint64 fields = 0;               // the dataset's FieldsStamp
    std::array<QStringList, 3> lines; // each kind's statement, by UpdateKind
    std::array<int, 3> statementOf{-1, -1, -1};
    QStringList texts;                            // the statements, with their placeholders
    std::vector<std::vector<ChangeParam>> params; // of each text
    int modifyStatement = -1;                     // the guarded modify, when a row may leave columns out
    std::vector<Droppable> droppable;
    // By the columns left out, a byte each: a key found at every row compares as memory.
    std::map<std::vector<char>, Trimmed> trimmedOf;
};

// What the row guard (RowGuard.h) keeps of a query that read rows, on the thread of its connection:
// where each result column was read from (a table's column, or nothing for an expression), and the
// columns that its update object's modify statement is guarded by; and the plan of its applies.
struct RowGuardState {
    std::vector<std::pair<unsigned, int>> sources;
    std::optional<QString> modify; // the statement the columns below were worked out for
    std::vector<GuardColumn> columns;
    QHash<QString, QString> guarded; // each modify or delete text with the guard added, once
    ApplyPlan plan;
};

QHash<const Query*, RowGuardState>& rowGuards() {
    thread_local QHash<const Query*, RowGuardState> kept;
    return kept;
}

// The guard of a query's modify statement: the columns it writes (verbatim or through an expression)
// whose fields were read as they are stored in that column of the table written (a plain column of
// the result, not an expression, not another table's column of the same name), with the column's
// type; worked out once per opening and statement text.
RowGuardState& guardOf(const Query& q, Connection& c, const QString& modify) {
    RowGuardState& g = rowGuards()[&q];
    if (g.modify == modify)
        return g;
    g.modify = modify;
    g.columns.clear();
    g.guarded.clear();
    const QStringList written = AssignedColumns(modify);
    const QString table = TargetTable(modify);
    if (written.isEmpty() || table.isEmpty())
        return g;
    const ResultPtr r = c.ExecRead(
        QStringLiteral(
            "SELECT upper(a.attname), format_type(a.atttypid, a.atttypmod), a.attrelid::oid, a.attnum, "
            "t.typcategory = 'S' FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
            "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped"),
        {BindValue(ParamType::String, table)});
    struct Column {
        GuardColumn guard;
        std::pair<unsigned, int> source;
    };
    QHash<QString, Column> columnOf;
    for (int k = 0; k < PQntuples(r.get()); ++k) {
        const QString name = QString::fromUtf8(PQgetvalue(r.get(), k, 0));
        columnOf.insert(
            name,
            {{name, QString::fromUtf8(PQgetvalue(r.get(), k, 1)), PQgetvalue(r.get(), k, 4)[0] == 't', {}},
             {QByteArray(PQgetvalue(r.get(), k, 2)).toUInt(),
              QByteArray(PQgetvalue(r.get(), k, 3)).toInt()}});
    }
    for (const QString& name : written) {
        const Field* f = q.FindField(name);
        const auto column = columnOf.constFind(name);
        if (f && !f->Calculated() && size_t(f->Index()) < g.sources.size() && column != columnOf.constEnd() &&
            g.sources[size_t(f->Index())] == column->source) {
            g.columns.push_back(column->guard);
            g.columns.back().expression = AssignedExpression(modify, name);
            FitByApply(g.columns.back(), ParamTypeOfField(f->DataType()));
        }
    }
    return g;
}

// The statement with the guard added (once per text), or the text itself when it takes none.
QString guardedText(RowGuardState& g, const QString& text) {
    auto withGuard = g.guarded.find(text);
    if (withGuard == g.guarded.end())
        withGuard = g.guarded.insert(text, GuardedStatement(text, g.columns));
    return withGuard->isEmpty() ? text : *withGuard;
}

// The statement's parameters matched to the dataset's fields; `guard`, the columns its guard compares,
// tells how a value read fitted to its column is fitted.
std::vector<ChangeParam> changeParams(const DataSet& d, const ParsedSql& parsed,
                                      const std::vector<GuardColumn>* guard = nullptr) {
    std::vector<ChangeParam> params;
    params.reserve(size_t(parsed.names.size()));
    for (const QString& n : parsed.names) {
        const GuardColumn* fitted = nullptr;
        if (const QString column = guard ? FittedColumn(n) : QString(); !column.isEmpty())
            for (const GuardColumn& c : *guard)
                if (c.name == column && !c.fitted.isEmpty()) {
                    fitted = &c;
                    break;
                }
        const Field* f = fitted ? d.FindField(fitted->name) : d.FindField(n);
        bool old = fitted != nullptr;
        if (!f && n.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            f = d.FindField(n.mid(4));
            old = true;
        }
        if (!f)
            throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(d.objectName(), n));
        params.push_back({f->Index(), old, ParamTypeOfField(f->DataType()), fitted != nullptr,
                          fitted ? fitted->scale : -1, fitted ? fitted->length : -1});
    }
    return params;
}

constexpr std::array<UpdateKind, 3> kKinds = {UpdateKind::Modify, UpdateKind::Insert, UpdateKind::Delete};

// The plan of the query's applies through `u`: the one kept, or a new one when the query's fields or
// the statements changed since it was made.
ApplyPlan& applyPlanOf(RowGuardState& g, const DataSet& q, UpdateSql& u) {
    ApplyPlan& p = g.plan;
    bool same = p.fields == q.FieldsStamp();
    for (size_t k = 0; k < kKinds.size() && same; ++k)
        same = p.lines[k] == u.SQL(kKinds[k]).Lines();
    if (!same) {
        p = {};
        p.fields = q.FieldsStamp();
        for (size_t k = 0; k < kKinds.size(); ++k)
            p.lines[k] = u.SQL(kKinds[k]).Lines();
    }
    return p;
}

// The guarded modify's columns that a row may leave out: those its guard compares that the statement
// writes back verbatim, each with the places of its current and read values among the statement's.
std::vector<Droppable> droppableColumns(const DataSet& q, const std::vector<GuardColumn>& guard,
                                        const QString& modify, const std::vector<ChangeParam>& full) {
    const QStringList verbatimList = WrittenColumns(modify);
    const QSet<QString> verbatim(verbatimList.begin(), verbatimList.end());
    // Each field's last current and read value among the statement's, as the rows bind them.
    std::vector<std::pair<size_t, size_t>> placeOf;
    for (size_t k = 0; k < full.size(); ++k) {
        const size_t field = size_t(full[k].field);
        if (placeOf.size() <= field)
            placeOf.resize(field + 1, {full.size(), full.size()});
        (full[k].old ? placeOf[field].second : placeOf[field].first) = k;
    }
    std::vector<Droppable> out;
    for (const GuardColumn& c : guard) {
        if (!verbatim.contains(c.name))
            continue;
        const Field* f = q.FindField(c.name);
        if (!f || size_t(f->Index()) >= placeOf.size())
            continue;
        const auto [cur, old] = placeOf[size_t(f->Index())];
        if (cur < full.size() && old < full.size())
            out.push_back({c.name, cur, old});
    }
    return out;
}

// The plan's statement for a kind of change, read once: its text (a modify or delete with the guard
// added), its parameters matched to fields, and for a guarded modify the columns a row may leave out.
int statementFor(ApplyPlan& p, const Query& q, UpdateSql& u, Connection& c, UpdateKind kind) {
    int& at = p.statementOf[size_t(kind)];
    if (at >= 0)
        return at;
    const SqlLines& lines = u.SQL(kind);
    if (lines.Count() == 0)
        throw DataSetError(QStringLiteral("%1: No SQL statement available").arg(q.objectName()));
    const QString own = lines.Text();
    QString text = own;
    const RowGuardState* g = nullptr;
    if (kind != UpdateKind::Insert) {
        RowGuardState& guard = guardOf(q, c, u.ModifySQL.Text());
        text = guardedText(guard, text);
        g = &guard;
    }
    // The update object's texts are the code's own: each is read once per thread.
    const ParsedSql& parsed = parsedOnce(text);
    std::vector<ChangeParam> params = changeParams(q, parsed, g ? &g->columns : nullptr);
    if (kind == UpdateKind::Modify && text != own) {
        // Only an assignment "COL = :COL" is left out of a row that writes back what it read.
        p.droppable = droppableColumns(q, g->columns, own, params);
        p.modifyStatement = int(p.texts.size());
    }
    at = int(p.texts.size());
    p.texts << parsed.text;
    p.params.push_back(std::move(params));
    return at;
}

// The guarded modify without the columns `left` marks (of the plan's droppable ones), worked out
// once: its statement is -1 when there is no such statement or one of its values is not the full
// statement's.
const Trimmed& trimmedFor(ApplyPlan& p, const std::vector<char>& left, const Query& q, UpdateSql& u,
                          Connection& c) {
    if (const auto found = p.trimmedOf.find(left); found != p.trimmedOf.end())
        return found->second;
    Trimmed t;
    QStringList columns;
    for (size_t d = 0; d < p.droppable.size(); ++d)
        if (left[d])
            columns << p.droppable[d].column;
    const QString modify = u.ModifySQL.Text();
    const QString shorter = WithoutAssignments(modify, columns);
    if (!shorter.isEmpty()) {
        RowGuardState& g = guardOf(q, c, modify);
        const ParsedSql& parsed = parsedOnce(guardedText(g, shorter));
        const std::vector<ChangeParam>& full = p.params[size_t(p.modifyStatement)];
        // Every value of the shorter statement is one of the full one's.
        std::vector<ChangeParam> own = changeParams(q, parsed, &g.columns);
        std::vector<size_t> pick;
        pick.reserve(own.size());
        for (const ChangeParam& v : own) {
            size_t k = 0;
            while (k < full.size() &&
                   (full[k].field != v.field || full[k].old != v.old || full[k].fitted != v.fitted))
                ++k;
            pick.push_back(k);
        }
        if (std::find(pick.begin(), pick.end(), full.size()) == pick.end()) {
            t.statement = int(p.texts.size());
            t.pick = std::move(pick);
            p.texts << parsed.text;
            p.params.push_back(std::move(own));
        }
    }
    return p.trimmedOf.emplace(left, std::move(t)).first->second;
}

// The parameter types whose BindValue of a value read from the server's text is that same text: exact
// decimals, integers, texts (an empty one binding as Null) and booleans.
bool textBindsAsRead(ParamType type) {
    return type == ParamType::BCD || type == ParamType::Integer || type == ParamType::String ||
           type == ParamType::Boolean;
}

BoundValue boundText(ParamType type, const char* text, int length, BoundTexts& texts) {
    BoundValue b;
    if (!text || (length == 0 && type == ParamType::String))
        return b;
    b.null = false;
    b.oid = type == ParamType::BCD       ? 1700
            : type == ParamType::Integer ? 20
            : type == ParamType::Boolean ? 16
                                         : 0;
    b.data = texts.Keep(text, length);
    return b;
}

// Whether BindValue(type, v) binds what boundText(type, text, length) binds: a current value compared
// with the value read as the server's text, without building its bound value. Only for the types of
// textBindsAsRead; false whenever unsure, which only makes the row write the column.
bool bindsAsRead(ParamType type, const QVariant& v, const char* text, int length) {
    const bool readNull = !text || (length == 0 && type == ParamType::String);
    if (IsNull(v))
        return readNull;
    const auto same = [&](const char* bound, size_t size) {
        return !readNull && size == size_t(length) && std::memcmp(bound, text, size) == 0;
    };
    switch (type) {
    case ParamType::String: {
        const QString s = VariantToText(v);
        return s.isEmpty() ? readNull
                           : !readNull && QAnyStringView::equal(s, QUtf8StringView(text, qsizetype(length)));
    }
    case ParamType::Integer: {
        char digits[24];
        const qlonglong n =
            IsDecimal(v) ? v.value<core::Decimal>().ToInt64(core::RoundingMode::HalfEven) : v.toLongLong();
        return same(digits, size_t(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
    }
    case ParamType::BCD: {
        char digits[core::Decimal::kMaxChars];
        return same(digits, size_t(VariantToDecimal(v).ToChars(digits)));
    }
    case ParamType::Boolean:
        return same(v.toBool() ? "t" : "f", 1);
    default:
        return false;
    }
}

// Whether a field is the one a result column of this name declares (ColumnName, found by name as
// FindField finds it), without making the column's name: plain ASCII, nearly every name, is compared
// in place, a letter in either case.
bool namedAs(const Field& f, const char* column) {
    const QString& name = f.FieldName();
    // Held apart from the text compared, which may be any byte of memory to the compiler.
    const QChar* const own = name.constData();
    const qsizetype size = name.size();
    qsizetype i = 0;
    for (; i < size && column[i]; ++i) {
        const auto c = static_cast<unsigned char>(column[i]);
        const char16_t u = own[i].unicode();
        if (c >= 0x80 || u >= 0x80)
            return FieldNameEqual()(name, ColumnName(column));
        if (u == c)
            continue;
        const char16_t lower = char16_t(u | 0x20);
        if (lower != (c | 0x20) || lower < u'a' || lower > u'z')
            return false;
    }
    if (i == size && !column[i])
        return true;
    // Of another length: only a name of other than ASCII letters may still be the same.
    for (const char* k = column + i; *k; ++k)
        if (static_cast<unsigned char>(*k) >= 0x80)
            return FieldNameEqual()(name, ColumnName(column));
    for (; i < size; ++i)
        if (own[i].unicode() >= 0x80)
            return FieldNameEqual()(name, ColumnName(column));
    return false;
}

// The primary key of a table as "col = $1 AND ..." and its columns' names, upper case; empty without one.
std::pair<QString, QStringList> primaryKey(Connection& c, const QString& table) {
    const ResultPtr keys = c.Exec(
        QStringLiteral("SELECT quote_ident(a.attname), upper(a.attname) FROM pg_index i JOIN pg_attribute a "
                       "ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) "
                       "WHERE i.indrelid = to_regclass($1) AND i.indisprimary ORDER BY a.attnum"),
        {BindValue(ParamType::String, table)});
    QStringList conditions, names;
    for (int k = 0; k < PQntuples(keys.get()); ++k) {
        conditions
            << QStringLiteral("%1 = $%2").arg(QString::fromUtf8(PQgetvalue(keys.get(), k, 0))).arg(k + 1);
        names << QString::fromUtf8(PQgetvalue(keys.get(), k, 1));
    }
    return {conditions.join(QLatin1String(" AND ")), names};
}

} // namespace

Query::Query(QObject* parent, Connection* database)
    : DataSet(parent)
    , m_database(database) {
    m_sql.OnChange = [this] {
        // New SQL text: the query closes and its parameters follow the text (values kept by name).
        m_openText.reset();
        Close();
        m_params.Rebuild(parsed().names);
    };
}

Query::~Query() {
    // No events from a destructor: release the cursor and the registration only.
    try {
        closeCursor();
    } catch (...) {
    }
    if (m_database)
        m_database->UnregisterDataSet(this);
    rowGuards().remove(this);
}

Connection* Query::Database() const {
    return m_database ? m_database.data() : Connection::Default();
}

void Query::SetDatabaseName(const QString& name) {
    m_database = Connection::Find(name);
}

Connection* Query::requireDatabase() const {
    Connection* c = Database();
    if (!c)
        throw DataSetError(QStringLiteral("%1: No database connection").arg(objectName()));
    return c;
}

void Query::SetUpdateObject(UpdateSql* u) {
    m_updateObject = u;
}

Query::OpenText& Query::openText() const {
    if (!m_openText) {
        const QString text = m_sql.Text();
        m_openText.emplace();
        m_openText->parsed = m_prepare ? parsedOnce(text) : ParseSql(text);
    }
    return *m_openText;
}

const ParsedSql& Query::parsed() const {
    return openText().parsed;
}

std::vector<BoundValue> Query::bind(const QStringList& names) const {
    std::vector<BoundValue> out;
    out.reserve(names.size());
    for (const QString& n : names) {
        const Param* p = m_params.FindParam(n);
        if (!p || !p->Bound())
            throw DataSetError(QStringLiteral("No value for parameter '%1'").arg(n));
        out.push_back(BindParam(*p));
    }
    return out;
}

void Query::describe(PGresult* res) {
    Connection* c = requireDatabase();
    const int n = PQnfields(res);
    std::vector<FieldType> types(size_t(n), FieldType::String);
    std::vector<int> sizes(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        types[size_t(i)] = FieldTypeOfOid(*c, PQftype(res, i));
        const int mod = PQfmod(res, i);
        sizes[size_t(i)] = (types[size_t(i)] == FieldType::String && mod > 4) ? mod - 4 : 0;
    }
    // A list read again in the shape of its last opening keeps its fields as they stand.
    const bool kept =
        keepFields(types, sizes, [res](const Field& f, int i) { return namedAs(f, PQfname(res, i)); });
    for (int i = 0; i < n; ++i) {
        Field& f =
            kept ? Fields(i) : declareField(ColumnName(PQfname(res, i)), types[size_t(i)], sizes[size_t(i)]);
        Q_ASSERT(f.Index() == i); // the rows' columns are the first fields, in order
        // numeric(p,s) (oid 1700): the type modifier is ((p << 16) | s) + 4, s an 11-bit signed
        // number; -1 for an unbounded numeric. A negative scale rounds nothing here.
        const int mod = PQfmod(res, i);
        const bool numeric = PQftype(res, i) == 1700 && mod >= 4;
        const int scale = numeric ? (mod - 4) & 0x7ff : 0;
        f.SetPrecision(numeric ? ((mod - 4) >> 16) & 0xffff : 0, scale & 0x400 ? 0 : scale);
    }
    setRawColumnTypes(std::move(types));
    // Where each column was read from: a table's column, or nothing (an expression). The guard
    // worked out for the last opening stands while the columns come from the same places.
    std::vector<std::pair<unsigned, int>> sources(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        sources[size_t(i)] = {unsigned(PQftable(res, i)), PQftablecol(res, i)};
    RowGuardState& guard = rowGuards()[this];
    if (guard.sources != sources) {
        guard = {};
        guard.sources = std::move(sources);
    }
}

void Query::loadRows(const PGresult* res, int from, int count) {
    // The rows' text is copied as it is, in one pass, into blocks of about kBlockBytes (a row larger
    // than that has a block of its own). Each value's text and length are asked of libpq once (a Null
    // has length 0 and is told from an empty text only then), and values that no field type can hold
    // (a numeric NaN) fail the loading before any row of the result is kept, not a later read.
    const int cols = PQnfields(res);
    if (count <= 0)
        return;
    if (cols <= 0) {
        appendRawBlock(std::make_unique<RawBlock>(cols, count, 0));
        return;
    }
    std::vector<char> checked(size_t(cols), 0);
    for (int c = 0; c < cols; ++c)
        checked[size_t(c)] = ValueTextCanFail(rawColumnType(c));
    struct Value {
        const char* text; // null: Null
        int length;
    };
    std::vector<Value> row(static_cast<size_t>(cols));
    const int rowsPerBlock = int(std::max<qsizetype>(1, kBlockValues / cols));
    std::vector<std::unique_ptr<RawBlock>> blocks;
    RawBlock* block = nullptr;
    for (int r = 0; r < count; ++r) {
        qsizetype bytes = 0;
        for (int c = 0; c < cols; ++c) {
            const int length = PQgetlength(res, from + r, c);
            if (length == 0 && PQgetisnull(res, from + r, c)) {
                row[size_t(c)] = {nullptr, 0};
                continue;
            }
            const char* text = PQgetvalue(res, from + r, c);
            row[size_t(c)] = {text, length};
            bytes += length;
            if (checked[size_t(c)])
                CheckValueText(text, length, rawColumnType(c));
        }
        if (!block || !block->hasRoom(bytes)) {
            if (block)
                block->shrinkToFit();
            blocks.push_back(std::make_unique<RawBlock>(cols, std::min(count - r, rowsPerBlock),
                                                        std::max(bytes, kBlockBytes)));
            block = blocks.back().get();
        }
        for (const Value& v : row) {
            if (v.text)
                block->appendValue(v.text, v.length);
            else
                block->appendNull();
        }
    }
    block->shrinkToFit();
    for (auto& b : blocks)
        appendRawBlock(std::move(b));
}

void Query::OpenTogether(const std::vector<Query*>& queries, const std::function<void(size_t)>& opened) {
    if (queries.empty())
        return;
    Connection* c = queries.front()->requireDatabase();
    std::vector<Connection::Read> reads;
    reads.reserve(queries.size());
    for (Query* q : queries) {
        if (q->Active())
            throw DataSetError(QStringLiteral("%1: already open").arg(q->objectName()));
        if (q->requireDatabase() != c)
            throw DataSetError(QStringLiteral("%1: the queries opened together must share one connection")
                                   .arg(q->objectName()));
        const ParsedSql parsed = q->parsed();
        reads.push_back({parsed.text, q->bind(parsed.names), q->m_prepare, q->m_plan});
    }
    try {
        c->ExecReads(reads, [&](size_t i, ResultPtr rows) {
            Query* q = queries[i];
            q->m_given = std::move(rows);
            q->Open();
            q->m_given.reset();
            if (opened)
                opened(i);
        });
    } catch (...) {
        for (Query* q : queries) {
            q->m_given.reset();
            q->Close();
        }
        throw;
    }
}

void Query::doOpen() {
    Connection* c = requireDatabase();
    if (m_given) {
        // Rows read by OpenTogether.
        const ResultPtr res = std::move(m_given);
        c->RegisterDataSet(this);
        loadWhole(res.get());
        return;
    }
    OpenText& text = openText();
    const ParsedSql& parsed = text.parsed;
    const auto values = bind(parsed.names);
    c->RegisterDataSet(this);
    if (text.byCursor < 0)
        text.byCursor = IsCursorStatement(parsed.text) && !lockingSelect(parsed.text);
    if (m_fetchBlock > 0 && text.byCursor) {
        if (m_prepare && m_longList != parsed.text && openPreparedPage(*c, text, values))
            return;
        m_cursorInTxn = c->InTransaction();
        const QString name = c->NewCursorName();
        m_cursorBlock = m_fetchBlock; // the cursor's block, whatever the size set while it is read
        const int first = std::min(m_cursorBlock, kFirstPage);
        ResultPtr res = c->OpenCursor(name, parsed.text, values, first);
        m_cursor = name;
        const int rows = PQntuples(res.get());
        try {
            describe(res.get());
            loadRows(res.get(), 0, rows);
        } catch (...) {
            closeCursor(); // a failed opening leaves no cursor held on the server
            throw;
        }
        if (rows < first) {
            closeCursor();
            setAllFetched(true);
            m_longList.clear(); // it fits again: the kept statement reads it next time
        } else {
            setAllFetched(false);
        }
        return;
    }
    ResultPtr res = m_prepare ? c->ExecPrepared(parsed.text, values, m_plan) : c->Exec(parsed.text, values);
    loadWhole(res.get());
}

void Query::loadWhole(PGresult* res) {
    if (PQresultStatus(res) != PGRES_TUPLES_OK)
        throw DataSetError(QStringLiteral("%1: Query returned no result set").arg(objectName()));
    describe(res);
    loadRows(res, 0, PQntuples(res));
    setAllFetched(true);
}

bool Query::openPreparedPage(Connection& c, OpenText& text, const std::vector<BoundValue>& values) {
    // The list's own order is kept: a subquery with an ORDER BY is read in that order. The line break
    // ends a comment on the text's last line.
    if (text.page.isEmpty() || text.pageBlock != m_fetchBlock) {
        text.pageBlock = m_fetchBlock;
        text.page = QStringLiteral("SELECT * FROM (") + text.parsed.text +
                    QStringLiteral("\n) xelpa_pagina LIMIT ") + QString::number(qint64(m_fetchBlock) + 1);
    }
    ResultPtr res = c.ExecPrepared(text.page, values, m_plan);
    const int rows = PQntuples(res.get());
    if (rows > m_fetchBlock) {
        m_longList = text.parsed.text;
        return false;
    }
    describe(res.get());
    loadRows(res.get(), 0, rows);
    setAllFetched(true);
    return true;
}

bool Query::doFetchMore() {
    if (m_cursor.isEmpty())
        return false;
    Connection* c = requireDatabase();
    CursorRows rows;
    try {
        rows = c->FetchCursor(m_cursor, m_cursorBlock);
        loadRows(rows.result.get(), rows.first, rows.count);
    } catch (...) {
        // A cursor whose rows could not be read cannot be read on: the rows already read stay.
        closeCursor();
        setAllFetched(true);
        throw;
    }
    if (rows.count < m_cursorBlock) {
        closeCursor();
        setAllFetched(true);
    }
    return rows.count > 0;
}

void Query::doReadOn() {
    if (Connection* c = m_cursor.isEmpty() ? nullptr : Database())
        c->TakeReadAhead(m_cursor);
}

void Query::FetchRemainingForRollback() {
    try {
        FetchAll();
    } catch (...) {
        // The rows already shown stay; the rest cannot be read any more.
        m_cursor.clear();
        setAllFetched(true);
    }
}

void Query::closeCursor() {
    if (m_cursor.isEmpty())
        return;
    const QString name = std::exchange(m_cursor, QString());
    if (Connection* c = Database())
        c->CloseCursor(name);
}

void Query::doClose() {
    closeCursor();
    if (Connection* c = Database())
        c->UnregisterDataSet(this);
}

bool Query::RefreshValues(Query& values, const QString& keyFields, const QString& sameFields) {
    if (!Active()) {
        Open();
        return false;
    }
    values.Close();
    bool placed = false;
    try {
        values.Open();
        values.FetchAll();
        placed = refreshValues(values, keyFields, sameFields);
    } catch (...) {
        values.Close();
        throw;
    }
    values.Close();
    if (!placed)
        Refresh();
    return placed;
}

void Query::ExecSQL() {
    Connection* c = requireDatabase();
    const ParsedSql parsed = this->parsed();
    const auto values = bind(parsed.names);
    const ResultPtr r =
        m_prepare ? c->ExecPrepared(parsed.text, values, m_plan) : c->Exec(parsed.text, values);
    m_rowsAffected = QByteArray(PQcmdTuples(r.get())).toLongLong();
}

void Query::doApply(const RowChange& change) {
    doApplyUpdates({change});
}

void Query::doApplyUpdates(const std::vector<RowChange>& changes) {
    if (!m_updateObject)
        throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    // Checks first: every statement and value is ready before anything is written. Each kind's
    // statement is read and its parameters matched to fields once while the fields and statements
    // stay the same (ApplyPlan); a row converts only the values its statement binds, each once. A
    // modify or delete writes its row only while the columns that the modify statement writes still
    // hold what the record read (RowGuard.h).
    ApplyPlan& plan = applyPlanOf(rowGuards()[this], *this, *m_updateObject);
    BoundTexts valueTexts; // the texts of the values bound, kept until the statements have run
    std::vector<Connection::Execution> executions;
    executions.reserve(changes.size());
    std::vector<char> left;            // of a modify's droppable columns, those a row writes back as read
    std::vector<BoundValue> boundRead; // of a row's values, those read bound for the comparison
    std::vector<bool> made;            // which of them
    for (const RowChange& change : changes) {
        const int full = statementFor(plan, *this, *m_updateObject, *requireDatabase(), change.kind);
        const std::vector<ChangeParam>& used = plan.params[size_t(full)];
        // A value as read goes as the server's own text where binding it through its type would give
        // back the same text (the guard compares one for every column written). The server's text is
        // as the column stores it; a value the record holds otherwise is fitted to the column where
        // the guard compares it so, unless `storedAsIs` asks whether it needs that (unfitted, it is
        // compared with the current value).
        const auto bound = [&](const ChangeParam& p, bool* emptyRead, bool* storedAsIs = nullptr) {
            const char* text = nullptr;
            int length = 0;
            if (p.old && textBindsAsRead(p.type) && changeOldText(change, p.field, &text, &length)) {
                *emptyRead = text && length == 0;
                if (storedAsIs)
                    *storedAsIs = true;
                return boundText(p.type, text, length, valueTexts);
            }
            const QVariant v = changeValue(change, p.field, p.old);
            *emptyRead = p.old && !IsNull(v) && p.type == ParamType::String && VariantToText(v).isEmpty();
            if (storedAsIs)
                *storedAsIs = !p.fitted || StoredAsIs(v, p.scale, p.length);
            const bool fit = p.fitted && storedAsIs == nullptr;
            return BindValue(p.type, fit ? FittedValue(v, p.scale, p.length) : v, valueTexts);
        };
        int statement = full;
        const std::vector<size_t>* pick = nullptr; // the values of the shorter statement, of used
        made.assign(used.size(), false);
        if (full == plan.modifyStatement && !plan.droppable.empty()) {
            // The columns written back as read are left out: a current value is compared with the
            // value read as that value binds, without binding it. An empty text read must be written
            // (as Null), so that the row ends as it always did.
            boundRead.resize(used.size());
            left.assign(plan.droppable.size(), false);
            bool any = false;
            for (size_t d = 0; d < plan.droppable.size(); ++d) {
                const ChangeParam& cur = used[plan.droppable[d].cur];
                const size_t at = plan.droppable[d].old;
                const char* text = nullptr;
                int length = 0;
                bool emptyRead = false;
                if (textBindsAsRead(used[at].type) && changeOldText(change, used[at].field, &text, &length)) {
                    emptyRead = text && length == 0;
                } else {
                    // The value read binds once, here, for the comparison and for the statement (one
                    // the column stores otherwise binds again fitted for the statement).
                    bool storedAsIs = true;
                    const BoundValue& read = boundRead[at] = bound(used[at], &emptyRead, &storedAsIs);
                    made[at] = storedAsIs;
                    if (!emptyRead && (!textBindsAsRead(cur.type) || read.binary)) {
                        // The current value bound for the comparison serves the statement too.
                        bool ignored = false;
                        const size_t curAt = plan.droppable[d].cur;
                        const BoundValue& now = boundRead[curAt] = bound(cur, &ignored);
                        made[curAt] = true;
                        left[d] = now.null == read.null &&
                                  (now.null || (now.oid == read.oid && now.binary == read.binary &&
                                                now.data == read.data));
                        any = any || left[d];
                        continue;
                    }
                    text = read.null ? nullptr : read.data.constData();
                    length = int(read.data.size());
                }
                left[d] =
                    !emptyRead && bindsAsRead(cur.type, changeValue(change, cur.field, false), text, length);
                any = any || left[d];
            }
            if (any) {
                const Trimmed& trimmed = trimmedFor(plan, left, *this, *m_updateObject, *requireDatabase());
                if (trimmed.statement >= 0) {
                    statement = trimmed.statement;
                    pick = &trimmed.pick;
                }
            }
        }
        const std::vector<ChangeParam>& all = plan.params[size_t(full)];
        std::vector<BoundValue> values;
        values.reserve(pick ? pick->size() : all.size());
        const auto value = [&](size_t k) {
            bool ignored = false;
            return made[k] ? boundRead[k] : bound(all[k], &ignored);
        };
        if (pick) {
            for (size_t k : *pick)
                values.push_back(value(k));
        } else {
            for (size_t k = 0; k < all.size(); ++k)
                values.push_back(value(k));
        }
        executions.push_back({statement, std::move(values)});
    }
    // Runs of many rows of one kind go as one set-based statement each; the others one per row.
    QStringList texts = plan.texts;
    std::vector<qint64> expected;
    executions = setBased(changes, texts, std::move(executions), expected);
    // Each row must write exactly its own row: anything else means the row changed or vanished
    // meanwhile, and nothing of the apply is kept.
    struct Refused {
        size_t execution;
        qint64 rows;
    };
    try {
        requireDatabase()->ExecBatch(texts, executions, [&expected](qsizetype i, qint64 rows) {
            if (rows != expected[size_t(i)])
                throw Refused{size_t(i), rows};
        });
    } catch (const Refused& refused) {
        // The changes the refused execution wrote: one row, or a set-based run of `expected` rows.
        size_t first = 0;
        for (size_t e = 0; e < refused.execution; ++e)
            first += size_t(expected[e]);
        const size_t last = first + size_t(expected[refused.execution]);
        const UpdateKind kind = changes[first].kind;
        if (kind == UpdateKind::Insert || (last - first == 1 && refused.rows > 1))
            throw DataSetError(QStringLiteral("Update failed"));
        // Changed, or deleted when the table's primary key no longer finds one of the rows as read.
        Connection& c = *requireDatabase();
        const QString table = TargetTable(m_updateObject->SQL(kind).Text());
        const auto [condition, names] =
            table.isEmpty() ? std::pair<QString, QStringList>() : primaryKey(c, table);
        std::vector<const Field*> key;
        for (const QString& name : names)
            if (const Field* f = FindField(name); f && !f->Calculated())
                key.push_back(f);
        bool gone = false;
        if (!names.isEmpty() && key.size() == size_t(names.size())) {
            const QString probe = QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, condition);
            for (size_t i = first; i < last && !gone; ++i) {
                std::vector<BoundValue> values;
                for (const Field* f : key)
                    values.push_back(BindValue(ParamTypeOfField(f->DataType()),
                                               changeValue(changes[i], f->Index(), true)));
                gone = PQntuples(c.Exec(probe, values).get()) == 0;
            }
        }
        throw RecordChangedError(gone);
    }
}

std::vector<Connection::Execution> Query::setBased(const std::vector<RowChange>& changes, QStringList& texts,
                                                   std::vector<Connection::Execution> rows,
                                                   std::vector<qint64>& expected) const {
    struct SetStatement {
        int index = -1; // in texts; -1: the rows go one by one
        std::vector<unsigned> arrays;
    };
    std::map<int, SetStatement> setOf; // by row statement, found once per apply
    std::vector<Connection::Execution> out;
    out.reserve(rows.size());
    for (size_t first = 0; first < rows.size();) {
        size_t last = first + 1;
        while (last < rows.size() && changes[last].kind == changes[first].kind &&
               rows[last].statement == rows[first].statement)
            ++last;
        const SetStatement* set = nullptr;
        if (last - first >= size_t(kSetBasedRows)) {
            const int statement = rows[first].statement;
            auto [at, added] = setOf.try_emplace(statement);
            if (added) {
                at->second.arrays = setArrayTypes(texts[statement], rows, first, last);
                const QString text = at->second.arrays.empty()
                                         ? QString()
                                         : SetBasedStatement(texts[statement], changes[first].kind,
                                                             int(at->second.arrays.size()));
                if (!text.isEmpty()) {
                    at->second.index = int(texts.size());
                    texts << text;
                }
            }
            if (at->second.index >= 0)
                set = &at->second;
        }
        if (!set) {
            for (size_t i = first; i < last; ++i) {
                out.push_back(std::move(rows[i]));
                expected.push_back(1);
            }
        } else {
            Connection::Execution e{set->index, {}};
            std::vector<const BoundValue*> column(last - first);
            for (size_t k = 0; k < set->arrays.size(); ++k) {
                for (size_t i = first; i < last; ++i)
                    column[i - first] = &rows[i].params[k];
                e.params.push_back(ArrayOf(set->arrays[k], column));
            }
            out.push_back(std::move(e));
            expected.push_back(qint64(last - first));
        }
        first = last;
    }
    return out;
}

std::vector<unsigned> Query::setArrayTypes(const QString& rowSql,
                                           const std::vector<Connection::Execution>& rows, size_t first,
                                           size_t last) const {
    // Typed as the statement per row types them: after the first value given for each parameter.
    // Binary values do not go into text arrays; such rows keep the statement per row.
    const size_t count = rows[first].params.size();
    if (count == 0)
        return {};
    std::vector<unsigned> types(count, 0);
    for (size_t i = first; i < last; ++i)
        for (size_t k = 0; k < count; ++k) {
            const BoundValue& v = rows[i].params[k];
            if (v.binary)
                return {};
            if (!types[k] && !v.null)
                types[k] = v.oid;
        }
    return requireDatabase()->ArrayParamTypes(rowSql, types);
}

StoredProc::StoredProc(QObject* parent, Connection* database)
    : QObject(parent)
    , m_database(database) {}

void StoredProc::ExecProc() {
    Connection* c = m_database ? m_database.data() : Connection::Default();
    if (!c)
        throw DataSetError(QStringLiteral("%1: No database connection").arg(m_name));
    QStringList placeholders;
    std::vector<BoundValue> values;
    for (int i = 0; i < m_params.Count(); ++i) {
        const Param& p = m_params[i];
        if (p.Direction() == ParamDirection::Input || p.Direction() == ParamDirection::InputOutput) {
            if (!p.Bound())
                throw DataSetError(QStringLiteral("No value for parameter '%1'").arg(p.Name()));
            values.push_back(BindParam(p));
            placeholders << QStringLiteral("$%1").arg(values.size());
        }
    }
    const QString routine = MapRoutineName(m_name);
    static const QRegularExpression valid(QStringLiteral("^[a-z_][a-z0-9_$]*(\\.[a-z_][a-z0-9_$]*)?$"));
    if (!valid.match(routine).hasMatch())
        throw DataSetError(QStringLiteral("Invalid routine name '%1'").arg(m_name));
    ResultPtr res = c->Exec(
        QStringLiteral("SELECT * FROM %1(%2)").arg(routine, placeholders.join(QStringLiteral(", "))), values);
    if (PQntuples(res.get()) < 1)
        return;
    for (int i = 0; i < m_params.Count(); ++i) {
        Param& p = m_params[i];
        if (p.Direction() == ParamDirection::Input)
            continue;
        int col = p.Direction() == ParamDirection::Result ? 0 : -1;
        for (int k = 0; k < PQnfields(res.get()) && col < 0; ++k)
            if (QString::fromUtf8(PQfname(res.get(), k)).compare(p.Name(), Qt::CaseInsensitive) == 0)
                col = k;
        if (col < 0 || col >= PQnfields(res.get()))
            continue;
        if (PQgetisnull(res.get(), 0, col)) {
            p.Clear();
            continue;
        }
        const FieldType t = FieldTypeOfOid(*c, PQftype(res.get(), col));
        const ParamType keep = p.DataType();
        p.SetValue(ValueFromText(PQgetvalue(res.get(), 0, col), PQgetlength(res.get(), 0, col), t));
        if (keep != ParamType::Unknown)
            p.SetDataType(keep);
    }
}

} // namespace db
