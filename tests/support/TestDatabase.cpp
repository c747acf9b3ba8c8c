/*
 * Creates test databases on demand by cloning a template, and hands out the connection string of
 * the one in use. TestConnInfo makes the program's database at its first call and remembers it in
 * the globals. An OwnDatabase puts its own string in front of that one while it lives. Creating
 * and dropping go through a short connection to the maintenance database, since a server cannot
 * drop the database a session is connected to.
 */
#include "support/TestDatabase.h"

#include "platform/core/ConnInfo.h"

#include <QCoreApplication>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {
namespace {

QString g_dbName;       // the program's database
QString g_connInfo;     // its connection string
QString g_ownConnInfo;  // the test's own database, while an OwnDatabase lives
int g_ownDatabases = 0; // numbers the own databases of this process

QString env(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

QString clusterConnInfo(const QString& db) {
    return QStringLiteral("host=%1 port=%2 user=postgres dbname=%3")
        .arg(core::ConnInfoValue(env("XELPA_TEST_PGHOST")),
             env("XELPA_TEST_PGPORT").isEmpty() ? QStringLiteral("5432") : env("XELPA_TEST_PGPORT"),
             core::ConnInfoValue(db));
}

// Opens a connection for this one text and closes it on every way out. Statements sent together
// run as one transaction, which CREATE DATABASE refuses, so cloneTemplate makes a separate call
// for each command.
void execOn(const QString& connInfo, const QString& sql) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(connInfo.toUtf8().constData()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("test database: ") + PQerrorMessage(conn.get()));
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr); // "does not exist, skipping"
    std::unique_ptr<PGresult, decltype(&PQclear)> res(PQexec(conn.get(), sql.toUtf8().constData()), &PQclear);
    const auto st = PQresultStatus(res.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("test database: ") + PQresultErrorMessage(res.get()) +
                                 "  in: " + sql.toStdString());
}

QString templateName() {
    return env("XELPA_TEST_TEMPLATE").isEmpty() ? QStringLiteral("xelpa_template")
                                                : env("XELPA_TEST_TEMPLATE");
}

// A new database from the template. A copy of the files is the quickest clone of a template
// this small.
void cloneTemplate(const QString& name) {
    // Removes a database left under the same name, ending the sessions still connected to it.
    execOn(AdminConnInfo(), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    execOn(AdminConnInfo(), QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\" STRATEGY FILE_COPY")
                                .arg(name, templateName()));
}

// Also called from a destructor, where an exception that escaped would end the program.
void dropQuietly(const QString& name) {
    try {
        execOn(AdminConnInfo(), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    } catch (const std::exception&) {
        // A leftover database in the throw-away test cluster harms nothing.
    }
}

} // namespace

QString AdminConnInfo() {
    if (env("XELPA_TEST_PGHOST").isEmpty())
        return {};
    return clusterConnInfo(QStringLiteral("postgres"));
}

QString TestConnInfo() {
    // The own database wins over the program's one.
    if (!g_ownConnInfo.isEmpty())
        return g_ownConnInfo;
    if (!g_connInfo.isEmpty() || env("XELPA_TEST_PGHOST").isEmpty())
        return g_connInfo;
    const QString app =
        QCoreApplication::instance() ? QCoreApplication::applicationName() : QStringLiteral("t");
    // The process id keeps programs running at the same time apart: "db-tests" with process 4321
    // gets t_db_tests_4321.
    g_dbName = QStringLiteral("t_%1_%2")
                   .arg(app.toLower().replace(QLatin1Char('-'), QLatin1Char('_')))
                   .arg(getpid());
    cloneTemplate(g_dbName);
    // Set only after the clone succeeded; if it throws, the next call tries again.
    g_connInfo = clusterConnInfo(g_dbName);
    return g_connInfo;
}

void ExecSql(const QString& sql) {
    const QString ci = TestConnInfo();
    if (ci.isEmpty())
        throw std::runtime_error("no test database");
    execOn(ci, sql);
}

void DropTestDatabase() {
    if (g_dbName.isEmpty())
        return;
    dropQuietly(g_dbName);
    g_dbName.clear();
    g_connInfo.clear();
}

OwnDatabase::OwnDatabase()
    : m_previous(g_ownConnInfo) {
    // This call also creates the program's database if needed, which fills g_dbName for the name
    // below, as in t_db_tests_4321_own1.
    if (TestConnInfo().isEmpty())
        throw std::runtime_error("no test database");
    m_name = QStringLiteral("%1_own%2").arg(g_dbName).arg(++g_ownDatabases);
    cloneTemplate(m_name);
    // Comes last: when cloning throws, no destructor runs, and the tests must still find the
    // previous database.
    g_ownConnInfo = clusterConnInfo(m_name);
}

OwnDatabase::~OwnDatabase() {
    // Back to the previous string first, so that TestConnInfo never names a dropped database.
    // Nested objects must therefore end in reverse order.
    g_ownConnInfo = m_previous;
    dropQuietly(m_name);
}

} // namespace testsupport
