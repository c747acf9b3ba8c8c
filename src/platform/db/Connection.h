#pragma once
// One database session: attached to a PGconn* that the host owns, or opened by itself. Like the
// datasets on it, it lives on the GUI thread: it belongs to the thread that created it, and
// Attach, Open, the transaction calls, every statement and the opening of a dataset on it raise
// DataSetError when called from any other thread.

#include "platform/db/DatabaseError.h"
#include "platform/db/Param.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
struct pg_conn;
struct pg_result;
using PGconn = pg_conn;
using PGresult = pg_result;

namespace db {

class DataSet;
class UnitOfWork;

struct ResultDeleter {
    void operator()(PGresult* r) const;
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// Rows [first, first + count) of a result.
struct CursorRows {
    std::shared_ptr<PGresult> result;
    int first = 0;
    int count = 0;
};

// A value ready to be sent as a server-side bind.
struct BoundValue {
    unsigned int oid = 0; // 0: let the server infer the type from the context
    QByteArray data;
    bool null = true;
    bool binary = false;
};
// A value bound as a parameter of this type (converted to it first; Null stays Null).
BoundValue BindValue(ParamType type, const QVariant& v);
BoundValue BindParam(const Param& p);

// How the server plans a kept statement: as it chooses (a plan for the values at the first runs, then
// the generic plan when that costs no more), or by its generic plan always.
enum class PlanChoice { Server, Generic };

class Connection : public QObject {
    Q_OBJECT
public:
    // How many statements a session keeps prepared at most.
    static constexpr int kKeptStatements = 256;

    explicit Connection(QObject* parent = nullptr, const QString& databaseName = QStringLiteral("Data_Base"));
    ~Connection() override;

    // Connections are found by database name, case-insensitive ("Data_Base", "DATA_BASE").
    static Connection* Find(const QString& databaseName);
    // The connection named "Data_Base", or null.
    static Connection* Default();

    const QString& DatabaseName() const { return m_name; }

    // Uses the host's handle. Never closes it and does not run AfterConnect.
    void Attach(PGconn* handle);
    // Forgets the handle (closing it only when this connection opened it).
    void Detach();
    PGconn* Handle() const { return m_conn; }
    bool Connected() const;

    // Lines "NAME=VALUE"; "SERVER NAME" is a libpq connection string, "USER NAME" and "PASSWORD" the login.
    QStringList& Params() { return m_params; }
    const QStringList& Params() const { return m_params; }
    QString ParamValue(const QString& name) const;
    // Opens a connection of its own from Params(), then runs AfterConnect.
    void Open();
    // Opens a connection of its own from a libpq connection string, then runs AfterConnect.
    void Open(const QString& connInfo);
    // Closes every dataset on this connection, then forgets or closes the handle.
    void Close();
    void CloseDataSets();

    // True also when the connection was lost inside a transaction, until Commit (which raises) or
    // Rollback ends it: work that was never committed must not pass for saved.
    bool InTransaction() const;
    // The three raise while a unit of work is open on the connection: only the unit that began a
    // transaction ends it (see UnitOfWork).
    void StartTransaction();
    // Commits; a transaction that the server had already aborted raises instead of reporting success.
    void Commit();
    void Rollback();
    // The innermost unit of work open on this connection, or null.
    UnitOfWork* CurrentWork() const { return m_work; }

    // Runs once after Open() connects (never after Attach()).
    std::function<void(Connection&)> AfterConnect;

    // Low-level: runs one statement. Inside a transaction a failing statement is undone alone and
    // the transaction stays usable. Raises DatabaseError.
    ResultPtr Exec(const QString& sql, const std::vector<BoundValue>& params = {});
    // Runs a statement and returns the number of rows it touched.
    qint64 ExecCount(const QString& sql, const std::vector<BoundValue>& params = {});
    // Runs a statement that only reads (a catalogue lookup): it may run inside the read transaction of the
    // open queries instead of ending it.
    ResultPtr ExecRead(const QString& sql, const std::vector<BoundValue>& params = {});
    // Runs a statement kept prepared on this session: prepared at its first run for its text and its
    // parameters' types, then executed by name, so the server parses it once per session. A prepared
    // statement is no part of a transaction: it outlives commits and rollbacks (to a savepoint too). It is
    // prepared again on a new session (Open, Attach) and when the server has lost it (DISCARD ALL,
    // DEALLOCATE) or refuses its saved plan (a table it reads changed its columns). Otherwise as Exec.
    // At most kKeptStatements texts stay prepared on a session (those of ExecBatch too): beyond that the
    // one run least recently is given up (deallocated when the session is next outside a
    // transaction). With PlanChoice::Generic the server runs it by its generic plan from the first
    // run on (plan_cache_mode is forced for that execution only and put back as it was): for a
    // statement whose best plan does not depend on its values and that costs more to plan than to run.
    ResultPtr ExecPrepared(const QString& sql, const std::vector<BoundValue>& params = {},
                           PlanChoice plan = PlanChoice::Server);

    // One execution of a statement of ExecBatch, with its values.
    struct Execution {
        int statement = 0;
        std::vector<BoundValue> params;
    };
    // Runs the executions in order as one unit in one round trip, each statement kept prepared on the
    // session as ExecPrepared keeps it (parsed once per session, its parameters typed after the first
    // value given for each): under a savepoint inside a transaction, in a transaction of its own
    // outside one. `accept` sees the rows each
    // execution touched and refuses by throwing; a refusal or a server error undoes the whole unit, and the
    // first one is raised.
    void ExecBatch(const QStringList& statements, const std::vector<Execution>& executions,
                   const std::function<void(qsizetype execution, qint64 rows)>& accept);

    // One read of ExecReads. A kept read goes by a statement kept prepared on the session, as
    // ExecPrepared keeps it (the same statements, by text and types), with the plan `plan`; the others
    // are parsed and planned at each run.
    struct Read {
        QString sql;
        std::vector<BoundValue> params;
        bool kept = false;
        PlanChoice plan = PlanChoice::Server;
    };
    // Runs independent reads in one round trip: every read is sent before the first answer is read, and
    // `take` gets each one's rows in order as they arrive, while the server runs the next ones. They run
    // as one unit: under a savepoint inside a transaction, in a transaction of their own outside one. The
    // first read the server refuses is raised with its statement in the error's detail, the reads after
    // it are not run, and the rows already handed to `take` are of a failed unit: the caller drops them.
    // An exception thrown by `take` is raised once the round trip is over, and no further rows are handed.
    // A kept statement the server lost or whose plan it refuses is prepared again, and the reads from it
    // on run once more (the reads write nothing: those already handed stand).
    void ExecReads(const std::vector<Read>& reads,
                   const std::function<void(size_t read, ResultPtr rows)>& take);

    // The array types of a statement's parameters as the server types them, given `types` (0: inferred
    // from the statement); empty when the statement cannot be prepared or a type has no array type.
    // An answer found is kept for the session: the server is asked once per text and types.
    std::vector<unsigned> ArrayParamTypes(const QString& sql, const std::vector<unsigned>& types);

    // Server-side cursors of the queries that return rows. Outside a transaction of the system a cursor
    // is read in a read-only transaction of the connection's own, which ends when its cursors are read
    // or closed, when the event loop next runs (its remaining rows are then kept by the server), or
    // before any other statement. Inside a transaction the cursor sees the transaction's own writes.
    // Declares the cursor and fetches its first rows.
    ResultPtr OpenCursor(const QString& name, const QString& sql, const std::vector<BoundValue>& params,
                         int count);
    // The cursor's next `count` rows (fewer at its end); raises the error that ended it when its rows
    // could not be kept.
    CursorRows FetchCursor(const QString& name, int count);
    // Takes in, without waiting, what has arrived of the cursor's rows asked for ahead: while its reader
    // handles a long block, the server's answer then never waits on a full socket.
    void TakeReadAhead(const QString& name);
    void CloseCursor(const QString& name);
    QString NewCursorName();

    // Datasets register while open, so the connection can close them and keep their cursors sane.
    void RegisterDataSet(DataSet* ds);
    void UnregisterDataSet(DataSet* ds);

private:
    friend class UnitOfWork;
    void requireNoWork(const char* op) const;
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    void savepoint(const QByteArray& name);
    void rollbackToSavepoint(const QByteArray& name);
    void releaseSavepoint(const QByteArray& name);

    struct Statement {
        QByteArray sql;
        const std::vector<BoundValue>* params = nullptr;
    };
    struct Step;
    void checkThread() const;
    std::vector<ResultPtr> runPipeline(const std::vector<Step>& steps);
    // Sends the steps and hands each answer (of the steps other than Sync) to `each` as it arrives, with
    // its step; false when the session was lost on the way.
    bool streamPipeline(const std::vector<Step>& steps, const std::function<void(size_t, ResultPtr)>& each);
    bool sendStep(const Step& s);
    std::vector<ResultPtr> run(const std::vector<Statement>& statements, bool guarded);
    ResultPtr execRaw(const QByteArray& sql, const std::vector<BoundValue>& params);
    [[noreturn]] void throwError(const PGresult* res, bool wasInTransaction);
    void requireHandle() const;
    QByteArray preparedName();
    // The key of a kept statement: its text and its parameters' types.
    static QByteArray statementKey(const QByteArray& text, const std::vector<unsigned>& types);
    // Forgets the statement kept for `key` (if any): its name is deallocated at the next chance.
    void giveUpStatement(const QByteArray& key);
    // ArrayParamTypes asked of the server.
    std::vector<unsigned> askArrayParamTypes(const QByteArray& text, const std::vector<unsigned>& types);
    void deallocatePrepared();
    // The kept statements: the name of the one kept for `key` (marked as just used), or null.
    const QByteArray* keptStatement(const QByteArray& key);
    void keepStatement(const QByteArray& key, const QByteArray& name);
    // A statement of no parameters kept among a pipeline's steps: its name, with its preparation added
    // to `steps` first when the session keeps none; `prepared` then records it, to be kept once its
    // preparation succeeded (keepPrepared).
    struct Preparation {
        size_t step = 0;
        QByteArray key, name;
    };
    QByteArray keptStep(const char* text, std::vector<Step>& steps, std::vector<Preparation>& prepared);
    void keepPrepared(const std::vector<Preparation>& prepared, const std::vector<ResultPtr>& results);
    // Gives up the kept statements that force the generic plan and put the session's choice back.
    void giveUpPlanMode();
    void dropUnusedStatements();
    bool inServerTransaction() const;
    void settle();
    void flushDeferredCursors();
    void readCursorsBeforeRollback();
    // The connection's own read transaction.
    ResultPtr openReadCursor(const QByteArray& declare, const QByteArray& fetch,
                             const std::vector<BoundValue>& params);
    void endReadTransaction();
    void sendReadCommit();
    // Sends the commit and reads its answer when it comes (or at the next statement).
    void sendReadCommitInBackground();
    void readCommitResults(bool wait);
    void finishReadCommit();
    void rollBackReadTransaction();
    void scheduleIdleWork();
    void onIdle();
    // The next rows of a cursor being read on, asked for before they are needed.
    bool canReadAhead(const QString& name) const;
    void sendReadAhead(const QString& name, int count);
    void collectReadAhead(bool wait);
    void awaitPending();

    QString m_name;
    PGconn* m_conn = nullptr;
    UnitOfWork* m_work = nullptr; // the innermost open unit of work
    bool m_owned = false;
    bool m_lostInTransaction = false;
    QStringList m_params;
    std::vector<QPointer<DataSet>> m_dataSets;
    QStringList m_deferredCursors;
    quint64 m_cursorSeq = 0;

    bool m_readTxn = false;       // the read transaction is open
    QStringList m_readCursors;    // its cursors still being read
    QStringList m_readClosing;    // its cursors to close before it commits
    bool m_commitPending = false; // its commit was sent while idle; the answer is not read yet
    std::optional<DatabaseError> m_commitFailure;
    QPointer<QSocketNotifier> m_commitNotifier;
    bool m_idleQueued = false;
    QHash<QString, DatabaseError> m_lostCursors; // cursors whose rows could not be kept, and why
    struct Kept {
        QByteArray name;
        quint64 used = 0; // when it was last run (m_useClock)
    };
    QHash<QByteArray, Kept> m_prepared; // statements kept prepared: by text and types
    // Array types of statements' parameters as the server typed them (ArrayParamTypes): by text and
    // the types given.
    QHash<QByteArray, std::vector<unsigned>> m_arrayTypes;
    quint64 m_useClock = 0;
    quint64 m_callStart = 0;    // m_useClock when the running call began: what it uses is not given up
    QList<QByteArray> m_unused; // names given up, to deallocate outside a transaction
    QByteArray m_preparedTag;   // part of their names, unique to this object
    quint64 m_preparedSeq = 0;
    // Rows of a cursor asked for before they are needed.
    struct ReadAhead {
        struct Chunk {
            std::shared_ptr<PGresult> result;
            int next = 0; // the first row not handed out yet
        };
        std::deque<Chunk> chunks; // received, not handed out yet
        int asked = 0;            // rows asked for by the last request
        bool ended = false;       // a request came back short: the cursor has no more rows
    };
    QHash<QString, ReadAhead> m_readAhead;
    QString m_inFlight; // the cursor whose request is on its way
};

} // namespace db
