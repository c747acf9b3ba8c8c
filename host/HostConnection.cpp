#include "HostConnection.h"

#include "ConnInfo.h"
#include "HostError.h"

#include <libpq-fe.h>

namespace host {
namespace {

void wipe(QByteArray& secret) {
    secret.fill('\0');
    secret.clear();
}

PgConnPtr connectWith(const QString& conninfo, const QString& user, const QByteArray& password) {
    const QByteArray ci = conninfo.toUtf8();
    const QByteArray u = user.toUtf8();
    // The connection string comes first so that the user and password given apart override it.
    std::vector<const char*> keys{"dbname"};
    std::vector<const char*> values{ci.constData()};
    if (!u.isEmpty()) {
        keys.push_back("user");
        values.push_back(u.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back("fallback_application_name");
    values.push_back("xelpa-host");
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return PgConnPtr(PQconnectdbParams(keys.data(), values.data(), 1));
}

QString lastError(const pg_conn* conn) {
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Runs one statement of the session's preparation; a failure names the step, with the server's
// text in the details.
ResultPtr exec(pg_conn* conn, const char* what, const char* sql, const QList<QByteArray>& params = {}) {
    std::vector<const char*> values;
    for (const QByteArray& p : params)
        values.push_back(p.constData());
    ResultPtr res(PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
                  &PQclear);
    const ExecStatusType st = PQresultStatus(res.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw HostError(
            QStringLiteral("Falha ao preparar a sessão do banco de dados (%1).").arg(QLatin1String(what)),
            QString::fromUtf8(PQresultErrorMessage(res.get())).trimmed());
    return res;
}

// The session's company must exist and be one the login user may work with: the module works in
// it with the user's rights.
void checkCompany(pg_conn* conn, int company) {
    const ResultPtr res =
        exec(conn, "empresa",
             "select exists (select 1 from xelpa_fis.empresa where codigo_empresa = $1::numeric), "
             "xelpa.permissao_empresa($1::numeric) = 1",
             {QByteArray::number(company)});
    const auto yes = [&](int column) {
        return PQntuples(res.get()) == 1 && *PQgetvalue(res.get(), 0, column) == 't';
    };
    if (!yes(0))
        throw HostError(QStringLiteral("A empresa %1 não está cadastrada.").arg(company));
    if (!yes(1))
        throw HostError(QStringLiteral("O usuário %1 não tem permissão para trabalhar na empresa %2.")
                            .arg(QString::fromUtf8(PQuser(conn)))
                            .arg(company));
}

} // namespace

void PgConnDeleter::operator()(pg_conn* conn) const {
    PQfinish(conn);
}

PgConnPtr Login(const ConnectionSettings& settings, const CredentialsPrompt& prompt) {
    PgConnPtr conn = connectWith(settings.conninfo, settings.user, settings.password);
    if (!conn)
        throw HostError(QStringLiteral("Sem memória para abrir a conexão."));
    if (PQstatus(conn.get()) != CONNECTION_OK && PQconnectionNeedsPassword(conn.get())) {
        const QString user = settings.user.isEmpty() ? QString::fromUtf8(PQuser(conn.get())) : settings.user;
        if (!prompt)
            throw HostError(
                QStringLiteral("Login recusado: o servidor pede a senha do usuário \"%1\" e nenhuma "
                               "foi configurada.")
                    .arg(user));
        std::optional<Credentials> typed = prompt(user);
        if (!typed)
            throw HostError(QStringLiteral("Login cancelado."));
        conn = connectWith(settings.conninfo, typed->user, typed->password);
        wipe(typed->password);
        if (!conn)
            throw HostError(QStringLiteral("Sem memória para abrir a conexão."));
    }
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw HostError(
            QStringLiteral("Login recusado: não foi possível conectar ao banco de dados como \"%1\".")
                .arg(QString::fromUtf8(PQuser(conn.get()))),
            lastError(conn.get()));
    return conn;
}

std::vector<std::pair<QString, QString>> SessionRows(pg_conn* conn, const ConnectionSettings& settings) {
    const std::optional<ConnOptions> options = ParseConnInfo(settings.conninfo);
    return {
        {QStringLiteral("*BDE*SERVER NAME"), options ? WithoutPassword(*options) : QString()},
        {QStringLiteral("*BDE*USER NAME"), QString::fromUtf8(PQuser(conn))},
        {QStringLiteral("*BDE*DEFAULT COMPANY"), QString::number(settings.company)},
        {QStringLiteral("*BDE*LANGUAGE"), QString::number(settings.language)},
    };
}

void PrepareSession(pg_conn* conn, const ConnectionSettings& settings) {
    if (PQsetClientEncoding(conn, "UTF8") != 0)
        throw HostError(QStringLiteral("Falha ao preparar a sessão do banco de dados (client_encoding)."),
                        lastError(conn));
    exec(conn, "set_nls_parameters", "select xelpa.set_nls_parameters()");
    checkCompany(conn, settings.company);
    exec(conn, "set_empresa", "select xelpa_pkg_xelpa.set_empresa($1)",
         {QByteArray::number(settings.company)});
    int order = 0;
    for (const auto& [name, value] : SessionRows(conn, settings)) {
        exec(conn, "xelpa_session",
             "insert into xelpa.xelpa_session (name, c_value, n_value) values ($1, $2, $3)",
             {name.toUtf8(), value.toUtf8(), QByteArray::number(++order)});
    }
}

} // namespace host
