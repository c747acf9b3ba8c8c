#include "platform/db/Connection.h"

#include "platform/core/ConnInfo.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlParser.h"

#include <QThread>
#include <charconv>
#include <cmath>
#include <libpq-fe.h>

namespace db {
namespace {

std::vector<Connection*>& registry() {
    static std::vector<Connection*> list;
    return list;
}

DatabaseError transacaoCancelada() {
    return DatabaseError(QStringLiteral("A transação foi cancelada pelo servidor; nada foi gravado."),
                         QStringLiteral("25P02"));
}

const char* kStatementSavepoint = "SAVEPOINT xelpa_stmt";
const char* kStatementRollback = "ROLLBACK TO SAVEPOINT xelpa_stmt";
const char* kStatementRelease = "RELEASE SAVEPOINT xelpa_stmt";

QByteArray floatText(double v) {
    if (!std::isfinite(v))
        throw DataSetError(QStringLiteral("Valor numérico inválido para o banco de dados"));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(r.ptr - buf));
}

} // namespace

void ResultDeleter::operator()(PGresult* r) const {
    PQclear(r);
}

BoundValue BindParam(const Param& p) {
    BoundValue b;
    if (p.IsNull())
        return b;
    b.null = false;
    switch (p.DataType()) {
    case ParamType::Unknown:
    case ParamType::String: {
        // An empty text is Null.
        const QString s = p.AsString();
        if (s.isEmpty()) {
            b.null = true;
            return b;
        }
        b.data = s.toUtf8();
        break;
    }
    case ParamType::Integer:
        b.oid = 20; // int8
        b.data = QByteArray::number(p.AsInteger());
        break;
    case ParamType::Float:
        b.oid = 1700; // numeric: exact decimal text of the double
        b.data = floatText(p.AsFloat());
        break;
    case ParamType::BCD: {
        b.oid = 1700;
        char text[core::Decimal::kMaxChars];
        b.data = QByteArray(text, p.AsBCD().ToChars(text));
        break;
    }
    case ParamType::Boolean:
        b.oid = 16;
        b.data = p.AsBoolean() ? "t" : "f";
        break;
    case ParamType::Date:
        b.oid = 1082;
        b.data = p.AsDateTime().date().toString(Qt::ISODate).toLatin1();
        break;
    case ParamType::DateTime:
        b.oid = 1114;
        b.data = p.AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        break;
    case ParamType::Blob:
        b.oid = 17;
        b.data = p.AsBlob();
        b.binary = true;
        break;
    }
    return b;
}

Connection::Connection(QObject* parent, const QString& databaseName)
    : QObject(parent)
    , m_name(databaseName) {
    registry().push_back(this);
}

Connection::~Connection() {
    try {
        Close();
    } catch (...) {
        // Nothing can be reported from a destructor; the handle is released below regardless.
    }
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

Connection* Connection::Find(const QString& databaseName) {
    for (Connection* c : registry())
        if (c->m_name.compare(databaseName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

Connection* Connection::Default() {
    return Find(QStringLiteral("Data_Base"));
}

void Connection::checkThread() const {
    // One session serves one thread: libpq handles and datasets are not shared between threads.
    if (QThread::currentThread() != thread())
        throw DataSetError(
            QStringLiteral("A conexão %1 só pode ser usada pela thread da interface, que a criou.")
                .arg(m_name));
}

void Connection::Attach(PGconn* handle) {
    checkThread();
    if (m_conn && m_owned)
        PQfinish(m_conn);
    m_conn = handle;
    m_owned = false;
    m_lostInTransaction = false;
}

void Connection::Detach() {
    if (m_conn && m_owned)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_owned = false;
    m_lostInTransaction = false;
}

bool Connection::Connected() const {
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

QString Connection::ParamValue(const QString& name) const {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : m_params)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return {};
}

void Connection::Open() {
    QString ci = ParamValue(QStringLiteral("SERVER NAME"));
    const QString user = ParamValue(QStringLiteral("USER NAME"));
    const QString pass = ParamValue(QStringLiteral("PASSWORD"));
    if (!user.isEmpty())
        ci += QStringLiteral(" user=") + core::ConnInfoValue(user);
    if (!pass.isEmpty())
        ci += QStringLiteral(" password=") + core::ConnInfoValue(pass);
    Open(ci);
}

void Connection::Open(const QString& connInfo) {
    checkThread();
    Close();
    PGconn* c = PQconnectdb(connInfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados: %1").arg(msg),
                            QStringLiteral("08001"));
    }
    PQsetClientEncoding(c, "UTF8");
    m_conn = c;
    m_owned = true;
    m_lostInTransaction = false;
    if (AfterConnect)
        AfterConnect(*this);
}

void Connection::Close() {
    CloseDataSets();
    Detach();
}

void Connection::CloseDataSets() {
    const auto list = m_dataSets;
    for (const QPointer<DataSet>& ds : list)
        if (ds)
            ds->Close();
}

bool Connection::InTransaction() const {
    if (!m_conn)
        return false;
    if (m_lostInTransaction)
        return true;
    const auto st = PQtransactionStatus(m_conn);
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}

void Connection::StartTransaction() {
    checkThread();
    if (InTransaction())
        throw DataSetError(QStringLiteral("Transaction already active"));
    Exec(QStringLiteral("BEGIN"));
}

void Connection::readCursorsBeforeRollback() {
    const auto list = m_dataSets;
    for (const QPointer<DataSet>& ds : list) {
        auto* q = qobject_cast<Query*>(ds.data());
        if (q && q->HasOpenCursorInTransaction())
            q->FetchRemainingForRollback(); // a rollback drops cursors declared in the transaction
    }
}

void Connection::Commit() {
    checkThread();
    if (!InTransaction())
        return;
    if (m_lostInTransaction) {
        m_lostInTransaction = false;
        throw DatabaseError(QStringLiteral("Conexão com o banco de dados perdida; nada foi gravado."),
                            QStringLiteral("08006"));
    }
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        Rollback();
        throw transacaoCancelada();
    }
    ResultPtr r;
    try {
        r = Exec(QStringLiteral("COMMIT"));
    } catch (...) {
        m_lostInTransaction = false; // the failure is reported here; nothing is left to end
        throw;
    }
    // The server answers a COMMIT of a failed transaction with ROLLBACK: never report that as saved.
    if (qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
        throw transacaoCancelada();
    flushDeferredCursors();
}

void Connection::Rollback() {
    checkThread();
    if (!InTransaction())
        return;
    if (m_lostInTransaction) {
        m_lostInTransaction = false; // the server undid the work when the session ended
        return;
    }
    if (PQtransactionStatus(m_conn) != PQTRANS_INERROR)
        readCursorsBeforeRollback();
    try {
        Exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
        m_lostInTransaction = false;
        throw;
    }
    flushDeferredCursors();
}

ResultPtr Connection::execRaw(const QByteArray& sql, const std::vector<BoundValue>& params) {
    std::vector<Oid> oids;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    oids.reserve(params.size());
    for (const BoundValue& b : params) {
        oids.push_back(b.oid);
        values.push_back(b.null ? nullptr : b.data.constData());
        lengths.push_back(int(b.data.size()));
        formats.push_back(b.binary ? 1 : 0);
    }
    return ResultPtr(PQexecParams(m_conn, sql.constData(), int(params.size()), oids.data(), values.data(),
                                  lengths.data(), formats.data(), 0));
}

void Connection::throwError(const PGresult* res, bool wasInTransaction) {
    if (!res || PQstatus(m_conn) == CONNECTION_BAD) {
        if (wasInTransaction)
            m_lostInTransaction = true;
        throw DatabaseError(QStringLiteral("Conexão com o banco de dados perdida: %1")
                                .arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()),
                            QStringLiteral("08006"));
    }
    QString msg = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
    if (msg.isEmpty())
        msg = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    throw DatabaseError(msg, QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE)),
                        QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL)));
}

ResultPtr Connection::Exec(const QString& sql, const std::vector<BoundValue>& params) {
    checkThread();
    if (!m_conn)
        throw DatabaseError(QStringLiteral("Banco de dados %1 não está conectado").arg(m_name),
                            QStringLiteral("08003"));
    if (!m_deferredCursors.isEmpty())
        flushDeferredCursors();
    const auto txn = PQtransactionStatus(m_conn);
    const bool inTxn = txn == PQTRANS_INTRANS || txn == PQTRANS_INERROR;
    const bool wrap = txn == PQTRANS_INTRANS && !IsTransactionStatement(sql);
    if (wrap) {
        ResultPtr sp(PQexec(m_conn, kStatementSavepoint));
        if (PQresultStatus(sp.get()) != PGRES_COMMAND_OK)
            throwError(sp.get(), inTxn);
    }
    ResultPtr res = execRaw(sql.toUtf8(), params);
    const auto st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        if (wrap && PQstatus(m_conn) == CONNECTION_OK) {
            // Undo only this statement: the transaction stays usable.
            ResultPtr(PQexec(m_conn, kStatementRollback));
            ResultPtr(PQexec(m_conn, kStatementRelease));
        }
        throwError(res.get(), inTxn);
    }
    if (wrap) {
        // A session lost right after the statement took the statement's work with it.
        ResultPtr rel(PQexec(m_conn, kStatementRelease));
        if (PQresultStatus(rel.get()) != PGRES_COMMAND_OK)
            throwError(rel.get(), inTxn);
    }
    return res;
}

qint64 Connection::ExecCount(const QString& sql, const std::vector<BoundValue>& params) {
    ResultPtr r = Exec(sql, params);
    return QByteArray(PQcmdTuples(r.get())).toLongLong();
}

void Connection::RegisterDataSet(DataSet* ds) {
    checkThread();
    for (const auto& p : m_dataSets)
        if (p == ds)
            return;
    m_dataSets.erase(std::remove(m_dataSets.begin(), m_dataSets.end(), nullptr), m_dataSets.end());
    m_dataSets.emplace_back(ds);
}

void Connection::UnregisterDataSet(DataSet* ds) {
    m_dataSets.erase(std::remove_if(m_dataSets.begin(), m_dataSets.end(),
                                    [ds](const QPointer<DataSet>& p) { return !p || p == ds; }),
                     m_dataSets.end());
}

void Connection::CloseCursorLater(const QString& name) {
    m_deferredCursors << name;
}

QString Connection::NewCursorName() {
    return QStringLiteral("xelpa_cur_%1").arg(++m_cursorSeq);
}

void Connection::flushDeferredCursors() {
    // Only outside a transaction: closing a cursor that a rollback already dropped fails, and inside
    // a transaction that failure would abort it.
    if (!m_conn || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    const QStringList names = std::exchange(m_deferredCursors, {});
    for (const QString& n : names) {
        // A cursor dropped by a rollback is already gone; nothing to report.
        ResultPtr(PQexec(m_conn, QStringLiteral("CLOSE %1").arg(n).toLatin1().constData()));
    }
}

} // namespace db
