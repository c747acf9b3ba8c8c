/*
 * Gives a test a second database, a login role of its own and a link to them from the test's
 * database. Each statement goes through one helper that opens a connection, runs the statement and
 * closes it again, so no session state passes from one statement to the next. The constructor
 * builds in order of dependence: names first, then database and role, and last the link, which
 * needs all of them. The destructor drops the database, the foreign server and the role again.
 */
#include "support/BancoLigado.h"

#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QUuid>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

QString env(const char* nome) {
    return QString::fromLocal8Bit(qgetenv(nome));
}

// Runs one statement with its values bound; the first value of the first row.
QString executa(const QString& conninfo, const QString& sql, const std::vector<QByteArray>& valores = {}) {
    // PQfinish is due even when connecting failed, and the deleter covers that path and the throws
    // below too.
    std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(conninfo.toUtf8().constData()), &PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("linked database: ") + PQerrorMessage(c.get()));
    // Notices, such as the one DROP ... IF EXISTS gives for a missing object, would otherwise go
    // to stderr.
    PQsetNoticeProcessor(
        c.get(), [](void*, const char*) {}, nullptr);
    // Holds bare pointers into `valores`. The values travel as zero-terminated text, and an empty
    // one arrives as '' and not as Null.
    std::vector<const char*> ps;
    for (const QByteArray& v : valores)
        ps.push_back(v.constData());
    std::unique_ptr<PGresult, decltype(&PQclear)> r(
        valores.empty() ? PQexec(c.get(), sql.toUtf8().constData())
                        : PQexecParams(c.get(), sql.toUtf8().constData(), int(ps.size()), nullptr, ps.data(),
                                       nullptr, nullptr, 0),
        &PQclear);
    const auto st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("linked database: ") + PQresultErrorMessage(r.get()) +
                                 " in: " + sql.toStdString());
    // Null, no row and a statement without a result set all come back as an empty string.
    if (st == PGRES_TUPLES_OK && PQntuples(r.get()) > 0 && PQnfields(r.get()) > 0)
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    return {};
}

// Relies on the admin string holding the literal text dbname=postgres, the part that is swapped
// for `banco`.
QString conninfoDe(const QString& banco) {
    return QString(AdminConnInfo())
        .replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + banco);
}

} // namespace

BancoLigado::BancoLigado(const QString& sufixo, const QString& ligacao, const QString& servidor)
    : m_servidor(servidor) {
    const QString local = TestConnInfo();
    const QString admin = AdminConnInfo();
    if (local.isEmpty())
        throw std::runtime_error("no test cluster");
    // The server is asked for the name; with `sufixo` "_b", a test database t_1 gets the partner
    // t_1_b.
    const QString localDb = executa(local, QStringLiteral("SELECT current_database()"));
    m_banco = localDb + sufixo;
    // Short enough for the columns that name a user (the companies a login works for).
    m_usuario = QStringLiteral("lk_") +
                QString::fromLatin1(
                    QCryptographicHash::hash(m_banco.toUtf8(), QCryptographicHash::Md5).toHex().left(16));
    const QString senha = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString modelo =
        env("XELPA_TEST_TEMPLATE").isEmpty() ? QStringLiteral("xelpa_template") : env("XELPA_TEST_TEMPLATE");
    executa(admin, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_banco));
    executa(admin,
            QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\" STRATEGY FILE_COPY").arg(m_banco, modelo));
    // Comes after the old database is gone: PostgreSQL refuses to drop a role that still owns
    // objects or holds privileges in a database.
    executa(admin, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_usuario));
    // The role is named by the test and its password made here: both go in as values.
    executa(admin,
            executa(admin,
                    QStringLiteral("SELECT format('CREATE ROLE %I LOGIN IN ROLE xelpa_user PASSWORD %L', "
                                   "$1::text, $2::text)"),
                    {m_usuario.toUtf8(), senha.toUtf8()}));
    // The order of the values is the $1..$5 contract of `ligacao`; an unset or empty port becomes
    // 5432.
    executa(
        local, ligacao,
        {env("XELPA_TEST_PGHOST").toUtf8(),
         (env("XELPA_TEST_PGPORT").isEmpty() ? QStringLiteral("5432") : env("XELPA_TEST_PGPORT")).toUtf8(),
         m_banco.toUtf8(), m_usuario.toUtf8(), senha.toUtf8()});
}

BancoLigado::~BancoLigado() {
    // An exception leaving a destructor would end the whole test program.
    try {
        const QString admin = AdminConnInfo();
        // FORCE ends sessions still open on the database, which would otherwise block the drop.
        executa(admin, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_banco));
        // A server name cannot be a bound value in DROP SERVER, so the inner call has format()
        // quote it and the outer call runs the text. CASCADE takes the user mappings and foreign
        // tables along.
        executa(TestConnInfo(),
                executa(TestConnInfo(),
                        QStringLiteral("SELECT format('DROP SERVER IF EXISTS %I CASCADE', $1::text)"),
                        {m_servidor.toUtf8()}));
        executa(admin, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_usuario));
    } catch (const std::exception&) {
        // A leftover in the throw-away test cluster harms nothing.
    }
}

QString BancoLigado::Sql(const QString& sql) const {
    return executa(conninfoDe(m_banco), sql);
}

} // namespace testsupport
