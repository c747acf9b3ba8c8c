#include "platform/db/Query.h"

#include "platform/db/PgValue.h"
#include "platform/db/SqlParser.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace db {
namespace {

// A parameter of an update statement, typed after the field it reads.
Param paramFromField(const QString& name, const Field& f, const QVariant& v) {
    Param p(name, ParamTypeOfField(f.DataType()));
    if (IsNull(v))
        p.Clear();
    else
        p.SetTypedValue(v);
    return p;
}

bool lockingSelect(const QString& sql) {
    static const QRegularExpression forUpdate(QStringLiteral("\\bFOR\\s+(NO\\s+KEY\\s+)?(UPDATE|SHARE)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    return forUpdate.match(sql).hasMatch();
}

} // namespace

Query::Query(QObject* parent, Connection* database)
    : DataSet(parent)
    , m_database(database) {
    m_sql.OnChange = [this] {
        // New SQL text: the query closes and its parameters follow the text (values kept by name).
        Close();
        m_params.Rebuild(ParseSql(m_sql.Text()).names);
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
    m_columnTypes.assign(n, FieldType::String);
    m_columnMap.assign(n, -1);
    for (int i = 0; i < n; ++i) {
        const FieldType t = FieldTypeOfOid(*c, PQftype(res, i));
        const int mod = PQfmod(res, i);
        const int size = (t == FieldType::String && mod > 4) ? mod - 4 : 0;
        Field& f = declareField(ColumnName(PQfname(res, i)), t, size);
        m_columnTypes[i] = t;
        m_columnMap[i] = f.Index();
    }
}

void Query::loadRows(PGresult* res) {
    const int rows = PQntuples(res);
    const int cols = PQnfields(res);
    const int width = FieldCount();
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> values(width);
        for (int c = 0; c < cols; ++c) {
            if (PQgetisnull(res, r, c))
                continue;
            QVariant v = ValueFromText(PQgetvalue(res, r, c), PQgetlength(res, r, c), m_columnTypes[c]);
            // A persistent field of another type gets the value in its own type.
            const Field& f = Fields(m_columnMap[c]);
            if (f.DataType() != m_columnTypes[c])
                v = f.Coerce(v);
            values[m_columnMap[c]] = std::move(v);
        }
        appendRow(std::move(values));
    }
}

void Query::doOpen() {
    Connection* c = requireDatabase();
    const ParsedSql parsed = ParseSql(m_sql.Text());
    const auto values = bind(parsed.names);
    c->RegisterDataSet(this);
    if (m_fetchBlock > 0 && IsCursorStatement(parsed.text) && !lockingSelect(parsed.text)) {
        const QString name = c->NewCursorName();
        c->Exec(QStringLiteral("DECLARE %1 NO SCROLL CURSOR WITH HOLD FOR %2").arg(name, parsed.text),
                values);
        m_cursor = name;
        m_cursorInTxn = c->InTransaction();
        try {
            // Inside a transaction the query runs at the first fetch, which may fail.
            ResultPtr res = c->Exec(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(m_fetchBlock).arg(name));
            describe(res.get());
            loadRows(res.get());
            if (PQntuples(res.get()) < m_fetchBlock) {
                closeCursor();
                setAllFetched(true);
            } else {
                setAllFetched(false);
            }
        } catch (...) {
            closeCursor(); // a failed opening leaves no cursor held on the server
            throw;
        }
        return;
    }
    ResultPtr res = c->Exec(parsed.text, values);
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
        throw DataSetError(QStringLiteral("%1: Query returned no result set").arg(objectName()));
    describe(res.get());
    loadRows(res.get());
    setAllFetched(true);
}

bool Query::doFetchMore() {
    if (m_cursor.isEmpty())
        return false;
    Connection* c = requireDatabase();
    ResultPtr res = c->Exec(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(m_fetchBlock).arg(m_cursor));
    loadRows(res.get());
    const int rows = PQntuples(res.get());
    if (rows < m_fetchBlock) {
        closeCursor();
        setAllFetched(true);
    }
    return rows > 0;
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
    Connection* c = Database();
    if (!c || !c->Connected())
        return;
    if (PQtransactionStatus(c->Handle()) == PQTRANS_INERROR) {
        c->CloseCursorLater(name);
        return;
    }
    try {
        c->Exec(QStringLiteral("CLOSE %1").arg(name));
    } catch (const DatabaseError&) {
        // Already dropped by a rollback.
    }
}

void Query::doClose() {
    closeCursor();
    if (Connection* c = Database())
        c->UnregisterDataSet(this);
}

void Query::ExecSQL() {
    Connection* c = requireDatabase();
    const ParsedSql parsed = ParseSql(m_sql.Text());
    m_rowsAffected = c->ExecCount(parsed.text, bind(parsed.names));
}

void Query::doApply(UpdateKind kind, const Record& rec) {
    if (!m_updateObject)
        throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    const SqlLines& lines = m_updateObject->SQL(kind);
    if (lines.Count() == 0)
        throw DataSetError(QStringLiteral("%1: No SQL statement available").arg(objectName()));
    const ParsedSql parsed = ParseSql(lines.Text());
    std::vector<BoundValue> values;
    for (const QString& n : parsed.names) {
        const bool old = n.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        const Field* f = FindField(n);
        bool useOld = false;
        if (!f && old) {
            f = FindField(n.mid(4));
            useOld = true;
        }
        if (!f)
            throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), n));
        const QVariant v = (useOld ? rec.orig : rec.cur).value(f->Index());
        values.push_back(BindParam(
            paramFromField(n, *f, useOld && rec.status == UpdateStatus::Inserted ? QVariant() : v)));
    }
    Connection* c = requireDatabase();
    // Exactly one row must be written: anything else means the row changed or vanished meanwhile.
    if (c->ExecCount(parsed.text, values) != 1)
        throw DataSetError(QStringLiteral("Update failed"));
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
