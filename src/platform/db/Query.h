#pragma once
// A query on a connection: SQL lines with :NAME parameters, fetched incrementally through a
// server-side cursor, editable through an update object.

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Param.h"
#include "platform/db/SqlLines.h"
#include "platform/db/SqlParser.h"

#include <QPointer>
#include <optional>

namespace db {

class UpdateSql;

class Query : public DataSet {
    Q_OBJECT
public:
    // Without a connection the query runs on the one named "Data_Base".
    explicit Query(QObject* parent = nullptr, Connection* database = nullptr);
    ~Query() override;

    Connection* Database() const override;
    void SetDatabase(Connection* c) { m_database = c; }
    // Chooses the connection by name, case-insensitive.
    void SetDatabaseName(const QString& name);

    SqlLines& SQL() { return m_sql; }
    const SqlLines& SQL() const { return m_sql; }
    Params& GetParams() { return m_params; }
    Param& ParamByName(const QString& name) { return m_params.ParamByName(name); }
    int ParamCount() const { return m_params.Count(); }

    // Runs the statement again with the parameters as they are and puts its rows in place of the ones
    // read, without closing: the fields and their settings stay, no open or close event runs, and the
    // views are told once (DataSet::refreshRows). For a list that an action just rewrote, inside the
    // action's unit of work: its rollback reads the list again.
    void Refresh() { refreshRows(); }
    // Reads `values` (a query on the same rows that reads only the columns an action can have changed,
    // its parameters set by the caller) and puts its values into the rows read, row by row by
    // `keyFields` ("A;B"): each of its columns into the field of that name. The rows stay as read
    // (unchanged, no event runs, the current row kept) and the views are told once that values changed
    // (DataSet::refreshValues), without the layout notice of Refresh. `sameFields` are columns this
    // query's other columns are joined by (codes of the descriptions it shows): a row read with
    // another value of one of them, a row added or taken away, or any other mismatch, and the list is
    // read whole again (Refresh); a closed query is opened. True when the values were put in place. Inside a
    // unit of work its rollback reads the list again. `values` is closed after.
    bool RefreshValues(Query& values, const QString& keyFields, const QString& sameFields = {});
    // Runs a statement that returns no rows.
    void ExecSQL();
    qint64 RowsAffected() const { return m_rowsAffected; }
    // Keeps the statement prepared on its connection (Connection::ExecPrepared): for the code's own
    // statements run again and again (lookups per item, a list's search per filter shape). ExecSQL, and
    // Open with FetchBlockSize 0 or a statement that returns no cursor, run it as it is. A list that
    // reads through a cursor (which cannot run a prepared statement) reads its first page by the kept
    // statement limited to one row more than a page: a list that fits is read whole that way, without a
    // cursor; a longer one is read through a cursor from its first row (planned at its opening), and so
    // is this text at the next openings, until a list of it fits in a page again. Only for lists that
    // write nothing: a longer list runs its statement twice.
    // With PlanChoice::Generic the server runs it by its generic plan from the first run on
    // (Connection::ExecPrepared): for a list by its parent's key whose joins cost more to plan than to run.
    void Prepare(PlanChoice plan = PlanChoice::Server) {
        m_prepare = true;
        m_plan = plan;
    }
    void UnPrepare() { m_prepare = false; }
    bool Prepared() const { return m_prepare; }

    // Opens the queries (closed, all on one connection) in one round trip: their statements go together
    // (Connection::ExecReads), each read whole without a cursor, and `opened(i)` runs as soon as query i
    // is open, while the server runs the next ones; a prepared query (Prepare) goes by its statement kept
    // on the connection, with its plan choice. When one fails, every query of the call is closed
    // again and the failure raised: what `opened` took from them is of a failed read and is to be
    // dropped. For independent reads that write nothing.
    static void OpenTogether(const std::vector<Query*>& queries,
                             const std::function<void(size_t)>& opened = {});

    UpdateSql* UpdateObject() const { return m_updateObject; }
    void SetUpdateObject(UpdateSql* u);

    // Rows fetched per round trip; 0 fetches the whole result at once.
    int FetchBlockSize() const { return m_fetchBlock; }
    void SetFetchBlockSize(int n) { m_fetchBlock = n; }

    // Called by the connection before a rollback would drop this query's cursor.
    void FetchRemainingForRollback();
    bool HasOpenCursorInTransaction() const { return !m_cursor.isEmpty() && m_cursorInTxn; }

protected:
    void doOpen() override;
    bool doFetchMore() override;
    void doReadOn() override;
    void doClose() override;
    void doApply(const RowChange& change) override;
    void doApplyUpdates(const std::vector<RowChange>& changes) override;
    bool writesImmediately() const override { return m_updateObject != nullptr; }

private:
    // The text with its parameters as placeholders, worked out once per text (a prepared query's once
    // per thread).
    const ParsedSql& parsed() const;
    // What an opening works out of the text, once per text: its parse, whether it reads through a
    // cursor, and the statement of a kept list's first page (for the block size it was made for).
    struct OpenText {
        ParsedSql parsed;
        int byCursor = -1; // not yet known
        QString page;
        int pageBlock = 0;
    };
    OpenText& openText() const;
    std::vector<BoundValue> bind(const QStringList& names) const;
    // The executions of an apply, each run of many rows of one kind turned into one set-based
    // execution where its statement allows; `expected` gets the rows each execution must write.
    std::vector<Connection::Execution> setBased(const std::vector<RowChange>& changes, QStringList& texts,
                                                std::vector<Connection::Execution> rows,
                                                std::vector<qint64>& expected) const;
    std::vector<unsigned> setArrayTypes(const QString& rowSql, const std::vector<Connection::Execution>& rows,
                                        size_t first, size_t last) const;
    // A statement's whole result as the rows (a statement that returns none is refused).
    void loadWhole(PGresult* res);
    // The first page by the kept statement; false when the list is longer (nothing is loaded then).
    bool openPreparedPage(Connection& c, OpenText& text, const std::vector<BoundValue>& values);
    void loadRows(const PGresult* res, int first, int count);
    void describe(PGresult* res);
    void closeCursor();
    Connection* requireDatabase() const;

    SqlLines m_sql;
    Params m_params;
    QPointer<Connection> m_database;
    QPointer<UpdateSql> m_updateObject;
    int m_fetchBlock = 500;
    int m_cursorBlock = 500;
    QString m_cursor;
    bool m_cursorInTxn = false;
    qint64 m_rowsAffected = 0;
    bool m_prepare = false;
    PlanChoice m_plan = PlanChoice::Server;
    ResultPtr m_given;  // rows read by OpenTogether, loaded by the opening under way
    QString m_longList; // a prepared text whose last list did not fit in a page: read through a cursor
    mutable std::optional<OpenText> m_openText; // of the text as it stands
};

// Update object: the insert, modify and delete statements of a cached dataset. ":FIELD" binds the
// record's current value, ":OLD_FIELD" its value as read from the database.
class UpdateSql : public QObject {
    Q_OBJECT
public:
    explicit UpdateSql(QObject* parent = nullptr)
        : QObject(parent) {}
    SqlLines ModifySQL;
    SqlLines InsertSQL;
    SqlLines DeleteSQL;
    SqlLines& SQL(UpdateKind k) {
        return k == UpdateKind::Modify ? ModifySQL : k == UpdateKind::Insert ? InsertSQL : DeleteSQL;
    }
};

// A stored routine called by name with input and output parameters. "SCHEMA.PKG.ROUTINE" names
// the routine schema_pkg.routine; output parameters are read from the columns of its result.
class StoredProc : public QObject {
    Q_OBJECT
public:
    explicit StoredProc(QObject* parent = nullptr, Connection* database = nullptr);
    void SetStoredProcName(const QString& name) { m_name = name; }
    const QString& StoredProcName() const { return m_name; }
    Params& GetParams() { return m_params; }
    Param& ParamByName(const QString& name) { return m_params.ParamByName(name); }
    void ExecProc();

private:
    QString m_name;
    Params m_params;
    QPointer<Connection> m_database;
};

} // namespace db
