#include "support/TestDatabase.h"

#include "platform/core/ConnInfo.h"

#include <QCoreApplication>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {
namespace {

QString g_dbName;
QString g_connInfo;

QString env(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

QString clusterConnInfo(const QString& db) {
    return QStringLiteral("host=%1 port=%2 user=postgres dbname=%3")
        .arg(core::ConnInfoValue(env("XELPA_TEST_PGHOST")),
             env("XELPA_TEST_PGPORT").isEmpty() ? QStringLiteral("5432") : env("XELPA_TEST_PGPORT"),
             core::ConnInfoValue(db));
}

void execOn(const QString& connInfo, const QString& sql) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(connInfo.toUtf8().constData()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("test database: ") + PQerrorMessage(conn.get()));
    std::unique_ptr<PGresult, decltype(&PQclear)> res(PQexec(conn.get(), sql.toUtf8().constData()), &PQclear);
    const auto st = PQresultStatus(res.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("test database: ") + PQresultErrorMessage(res.get()));
}

} // namespace

QString AdminConnInfo() {
    if (env("XELPA_TEST_PGHOST").isEmpty())
        return {};
    return clusterConnInfo(QStringLiteral("postgres"));
}

QString TestConnInfo() {
    if (!g_connInfo.isEmpty() || env("XELPA_TEST_PGHOST").isEmpty())
        return g_connInfo;
    const QString app =
        QCoreApplication::instance() ? QCoreApplication::applicationName() : QStringLiteral("t");
    g_dbName = QStringLiteral("t_%1_%2")
                   .arg(app.toLower().replace(QLatin1Char('-'), QLatin1Char('_')))
                   .arg(getpid());
    const QString templ =
        env("XELPA_TEST_TEMPLATE").isEmpty() ? QStringLiteral("xelpa_template") : env("XELPA_TEST_TEMPLATE");
    execOn(AdminConnInfo(), QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(g_dbName));
    execOn(AdminConnInfo(), QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(g_dbName, templ));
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
    try {
        execOn(AdminConnInfo(), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(g_dbName));
    } catch (const std::exception&) {
        // A leftover database in the throw-away test cluster harms nothing.
    }
    g_dbName.clear();
    g_connInfo.clear();
}

} // namespace testsupport
