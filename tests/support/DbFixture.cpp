/*
 * Keeps one connection for the whole test program and returns its session to a neutral state after
 * each test. The connection string last opened is remembered, and a request for the connection
 * reopens it when the current string differs. Set-up creates a test's own database before it asks
 * for the connection; tear-down closes the connection before dropping that database.
 */
#include "support/DbFixture.h"

#include "platform/db/DatabaseError.h"

#include <libpq-fe.h>

namespace testsupport {
namespace {

QString& openedOn() {
    static QString connInfo;
    return connInfo;
}

// Runs a statement; a server error comes back with the statement in its text.
db::ResultPtr execReporting(db::Connection& conn, const QString& sql) {
    try {
        return conn.Exec(sql);
    } catch (const db::DatabaseError& e) {
        QString text = e.Message();
        if (!e.Detail().isEmpty())
            text += QStringLiteral("\n  detail: ") + e.Detail();
        if (!e.SqlState().isEmpty())
            text += QStringLiteral("\n  sqlstate: ") + e.SqlState();
        // SQLSTATE and detail are passed on unchanged, so a test can still check them on the new
        // error.
        throw db::DatabaseError(text + QStringLiteral("\n  in: ") + sql, e.SqlState(), e.Detail());
    }
}

} // namespace

db::Connection& SharedConnection() {
    static db::Connection* conn = nullptr;
    if (!conn)
        conn = new db::Connection(nullptr, QStringLiteral("Data_Base")); // lives for the process
    const QString connInfo = TestConnInfo();
    // Compares strings only; a connection lost on the same database is reopened by SetUp().
    if (openedOn() != connInfo) {
        conn->Open(connInfo);
        openedOn() = connInfo;
    }
    return *conn;
}

void DbTest::SetUp() {
    if (TestConnInfo().isEmpty())
        GTEST_SKIP() << "no test database (run through ./test)";
    if (m_wantsOwnDatabase)
        m_ownDatabase.emplace();
    // A connection an earlier test lost is opened again: each test starts connected.
    if (!SharedConnection().Connected()) {
        SharedConnection().Open(TestConnInfo());
    }
}

void DbTest::TearDown() {
    if (TestConnInfo().isEmpty())
        return;
    db::Connection& conn = SharedConnection();
    try {
        // Must come first: inside a failed transaction the server rejects the RESET statements.
        if (conn.InTransaction())
            conn.Rollback();
        if (conn.Connected()) {
            // RESET ALL leaves the session authorization alone, so it needs its own statement.
            conn.Exec(QStringLiteral("RESET SESSION AUTHORIZATION"));
            conn.Exec(QStringLiteral("RESET ALL"));
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "resetting the shared connection after the test: " << e.what();
    }
    if (m_ownDatabase) {
        conn.Close();
        // With the remembered string empty, the next SharedConnection() call opens the closed
        // connection again.
        openedOn().clear();
        m_ownDatabase.reset();
    }
}

void DbTest::Sql(const QString& sql) {
    execReporting(Db(), sql);
}

QString DbTest::Scalar(const QString& sql) {
    db::ResultPtr r = execReporting(Db(), sql);
    if (PQntuples(r.get()) < 1 || PQgetisnull(r.get(), 0, 0))
        return {};
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}

} // namespace testsupport
