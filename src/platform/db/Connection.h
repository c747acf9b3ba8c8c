#pragma once
// One database session: attached to a PGconn* that the host owns, or opened by itself. Like the
// datasets on it, it lives on the GUI thread: it belongs to the thread that created it, and
// Attach, Open, the transaction calls, every statement and the opening of a dataset on it raise
// DataSetError when called from any other thread.

#include "platform/db/Param.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;
using PGconn = pg_conn;
using PGresult = pg_result;

namespace db {

class DataSet;

struct ResultDeleter {
    void operator()(PGresult* r) const;
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// A value ready to be sent as a server-side bind.
struct BoundValue {
    unsigned int oid = 0; // 0: let the server infer the type from the context
    QByteArray data;
    bool null = true;
    bool binary = false;
};
BoundValue BindParam(const Param& p);

class Connection : public QObject {
    Q_OBJECT
public:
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
    void StartTransaction();
    // Commits; a transaction that the server had already aborted raises instead of reporting success.
    void Commit();
    void Rollback();

    // Runs once after Open() connects (never after Attach()).
    std::function<void(Connection&)> AfterConnect;

    // Low-level: runs one statement. Inside a transaction a failing statement is undone alone and
    // the transaction stays usable. Raises DatabaseError.
    ResultPtr Exec(const QString& sql, const std::vector<BoundValue>& params = {});
    // Runs a statement and returns the number of rows it touched.
    qint64 ExecCount(const QString& sql, const std::vector<BoundValue>& params = {});

    // Datasets register while open, so the connection can close them and keep their cursors sane.
    void RegisterDataSet(DataSet* ds);
    void UnregisterDataSet(DataSet* ds);
    // A cursor that must be closed when the session can run statements again.
    void CloseCursorLater(const QString& name);
    QString NewCursorName();

private:
    void checkThread() const;
    ResultPtr execRaw(const QByteArray& sql, const std::vector<BoundValue>& params);
    [[noreturn]] void throwError(const PGresult* res, bool wasInTransaction);
    void flushDeferredCursors();
    void readCursorsBeforeRollback();

    QString m_name;
    PGconn* m_conn = nullptr;
    bool m_owned = false;
    bool m_lostInTransaction = false;
    QStringList m_params;
    std::vector<QPointer<DataSet>> m_dataSets;
    QStringList m_deferredCursors;
    quint64 m_cursorSeq = 0;
};

} // namespace db
