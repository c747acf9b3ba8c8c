/*
 * Sets up a PostgreSQL database with one table and a login, and makes it reachable through ODBC
 * for as long as the object lives. The constructor creates role, database and table with the
 * administrator's connection, writes an odbc.ini and points ODBCINI at it; the destructor undoes
 * this. Code under test logs in with what Configuracao returns, while Rps and Linha write and read
 * rows through Sql, past ODBC.
 */
#include "edocs_nfse/ManagerNFSeOdbc.h"

#include "support/TestDatabase.h"

#include <QFile>
#include <QUuid>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace edocstest {

namespace {

QString env(const char* nome) {
    return QString::fromLocal8Bit(qgetenv(nome));
}

// Opens a connection of its own for each call, so nothing of a session carries over to the next.
// The result is the first value of the first row; a NULL, no row or a plain command gives an empty
// text.
QString executa(const QString& conninfo, const QString& sql) {
    // PQfinish is due even when the connection failed, so the pointer owns it before the status is
    // looked at.
    std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(conninfo.toUtf8().constData()), &PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("manager database: ") + PQerrorMessage(c.get()));
    // Keeps the notices of DROP ... IF EXISTS out of the test output.
    PQsetNoticeProcessor(
        c.get(), [](void*, const char*) {}, nullptr);
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(c.get(), sql.toUtf8().constData()), &PQclear);
    const auto st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("manager database: ") + PQresultErrorMessage(r.get()) +
                                 " in: " + sql.toStdString());
    if (st == PGRES_TUPLES_OK && PQntuples(r.get()) > 0 && PQnfields(r.get()) > 0)
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    return {};
}

// Doubles the quotes inside: D'Oeste becomes 'D''Oeste'.
QString literal(const QString& texto) {
    QString t = texto;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

// The process id in both names keeps test processes running at the same time apart. Two objects in
// one process would share them, and the second would drop the first one's database.
ManagerNFSeOdbc::ManagerNFSeOdbc()
    : m_banco(QStringLiteral("edoc_manager_%1").arg(getpid()))
    , m_usuario(QStringLiteral("edoc_nfse_%1").arg(getpid()))
    , m_senha(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_odbcIniAnterior(qgetenv("ODBCINI")) {
    const QString admin = testsupport::AdminConnInfo();
    if (admin.isEmpty())
        throw std::runtime_error("no test cluster");
    // The database goes before the role, because PostgreSQL refuses to drop a role that still
    // holds rights on a table.
    executa(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_banco));
    executa(admin, QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_usuario));
    executa(admin, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(m_usuario, literal(m_senha)));
    executa(admin, QStringLiteral("CREATE DATABASE %1").arg(m_banco));
    // The replacement relies on the administrator's settings containing exactly "dbname=postgres".
    // The login may read and update rows but not insert them, which is left to Rps.
    executa(QString(admin).replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + m_banco),
            QStringLiteral(
                "CREATE TABLE \"TspdNFSe\" (handle serial PRIMARY KEY, cnpj varchar(14), serie varchar(5), "
                "nrps numeric(12), nnota numeric(12), nprotocolo varchar, dtautorizacao date, "
                "codverificacao varchar, situacao varchar(20), idintegracao varchar);"
                "GRANT SELECT, UPDATE ON \"TspdNFSe\" TO %1")
                .arg(m_usuario));
    QFile ini(m_pasta.filePath(QStringLiteral("odbc.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("odbc.ini");
    ini.write(QStringLiteral("[EdocNFSe]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n"
                             "Servername = %1\nPort = %2\nDatabase = %3\n")
                  .arg(env("XELPA_TEST_PGHOST"),
                       env("XELPA_TEST_PGPORT").isEmpty() ? QStringLiteral("5432") : env("XELPA_TEST_PGPORT"),
                       m_banco)
                  .toUtf8());
    ini.close();
    // unixODBC finds the data source through this variable, so the object must exist before the
    // code under test connects.
    qputenv("ODBCINI", ini.fileName().toLocal8Bit());
}

ManagerNFSeOdbc::~ManagerNFSeOdbc() {
    // A null value means the variable was not set before, which differs from set but empty.
    if (m_odbcIniAnterior.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", m_odbcIniAnterior);
    // An exception leaving a destructor would end the program.
    try {
        const QString admin = testsupport::AdminConnInfo();
        executa(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_banco));
        executa(admin, QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_usuario));
    } catch (const std::exception&) {
        // A leftover in the throw-away test cluster harms nothing.
    }
}

edocs::ConfiguracaoChaveNFSe ManagerNFSeOdbc::Configuracao() const {
    edocs::ConfiguracaoChaveNFSe c;
    c.usuario = m_usuario;
    c.senha = m_senha;
    c.codigoProtocolo = QStringLiteral("1234567");
    return c;
}

QString ManagerNFSeOdbc::Sql(const QString& sql) const {
    return executa(QString(testsupport::AdminConnInfo())
                       .replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + m_banco),
                   sql);
}

// The row starts without number, protocol or date and with the code 'VELHA', so a test can see
// whether an update replaced it.
void ManagerNFSeOdbc::Rps(const QString& cnpj, const QString& serie, qint64 nrps,
                          const QString& situacao) const {
    Sql(QStringLiteral(
            "INSERT INTO \"TspdNFSe\" (cnpj, serie, nrps, situacao, codverificacao) VALUES (%1, %2, %3, %4, "
            "'VELHA')")
            .arg(literal(cnpj), literal(serie))
            .arg(nrps)
            .arg(literal(situacao)));
}

// concat_ws leaves NULLs out, so '-' holds their place: a new row with situacao X reads
// "-|-|-|VELHA|X". Without a matching row the text is empty.
QString ManagerNFSeOdbc::Linha(const QString& cnpj, const QString& serie, qint64 nrps) const {
    return Sql(
        QStringLiteral("SELECT concat_ws('|', coalesce(nnota::text, '-'), coalesce(nprotocolo, '-'), "
                       "coalesce(to_char(dtautorizacao, 'DD/MM/YYYY'), '-'), codverificacao, situacao) "
                       "FROM \"TspdNFSe\" WHERE cnpj = %1 AND serie = %2 AND nrps = %3")
            .arg(literal(cnpj), literal(serie))
            .arg(nrps));
}

} // namespace edocstest
