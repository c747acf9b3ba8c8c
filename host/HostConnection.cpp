#include "HostConnection.h"

#include "ConnInfo.h"
#include "HostError.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <poll.h>

namespace host {
namespace {

void wipe(QByteArray& secret) {
    secret.fill('\0');
    secret.clear();
}

// The libpq keywords and values of one login: the connection string first, so that the user and
// password given apart override it. The password is the caller's, not copied: it must outlive this.
class ConnParams {
public:
    ConnParams(const QString& conninfo, const QString& user, const QByteArray& password)
        : m_conninfo(conninfo.toUtf8())
        , m_user(user.toUtf8()) {
        add("dbname", m_conninfo.constData());
        if (!m_user.isEmpty())
            add("user", m_user.constData());
        if (!password.isEmpty())
            add("password", password.constData());
        add("fallback_application_name", "xelpa-host");
        add("client_encoding", "UTF8");
        add(nullptr, nullptr);
    }
    ConnParams(const ConnParams&) = delete;
    ConnParams& operator=(const ConnParams&) = delete;

    const char* const* keys() const { return m_keys.data(); }
    const char* const* values() const { return m_values.data(); }
    // Whether a server answers there (libpq's own classification of a failed connection).
    PGPing ping() const { return PQpingParams(keys(), values(), 1); }

private:
    void add(const char* key, const char* value) {
        m_keys.push_back(key);
        m_values.push_back(value);
    }

    QByteArray m_conninfo;
    QByteArray m_user;
    std::vector<const char*> m_keys;
    std::vector<const char*> m_values;
};

// libpq's connect_timeout of the connection (seconds, 0 for none; less than 2 counts as 2).
int connectTimeout(pg_conn* conn) {
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfo(conn), &PQconninfoFree);
    for (const PQconninfoOption* o = options.get(); o && o->keyword; ++o) {
        if (std::strcmp(o->keyword, "connect_timeout") == 0 && o->val) {
            const int seconds = std::atoi(o->val);
            return seconds <= 0 ? 0 : std::max(seconds, 2);
        }
    }
    return 0;
}

// Completes a connection begun with PQconnectStartParams, waiting at most connect_timeout for
// each host tried, as a blocking libpq connection does. False when the wait ran out.
bool completeConnection(pg_conn* conn) {
    PostgresPollingStatusType state =
        PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    const int timeout = connectTimeout(conn);
    int socket = -1;
    QDeadlineTimer deadline;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        const int s = PQsocket(conn);
        if (s != socket) {
            // A new socket is a new host or address: its own time.
            socket = s;
            deadline = timeout > 0 ? QDeadlineTimer(std::chrono::seconds(timeout)) : QDeadlineTimer::Forever;
        }
        if (s >= 0) {
            pollfd fd{s, short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
            const int ready = ::poll(&fd, 1, deadline.isForever() ? -1 : int(deadline.remainingTime()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                return false;
        }
        state = PQconnectPoll(conn);
    }
    return true;
}

// Why a login failed, for the user; what the server or libpq said goes to the details.
struct Refusal {
    enum Kind {
        PasswordNeeded, // the server wants a password and none was given
        WrongLogin,     // unknown user, wrong password, or a user that may not log in: ask again
        Final,          // no server, unknown database, ...: asking again would not help
    };
    Kind kind;
    QString message;
    QString details;
};

// The SQLSTATE in a verbose error text ("FATAL:  28P01: ..."): the last one, the error of the
// last host tried. Empty when no server answered with an error.
QString sqlStateOf(const QString& text) {
    static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5}): "));
    QString state;
    for (const QRegularExpressionMatch& m : code.globalMatch(text))
        state = m.captured(1);
    return state;
}

// libpq's text without the server's source locations that the verbose form adds.
QString detailsOf(const QString& text) {
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("LOCATION:")))
            kept << line;
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

QString serverPlace(pg_conn* conn) {
    const QString host = QString::fromUtf8(PQhost(conn));
    const QString port = QString::fromUtf8(PQport(conn));
    if (host.isEmpty())
        return QString();
    return port.isEmpty() ? QStringLiteral(" em %1").arg(host)
                          : QStringLiteral(" em %1, porta %2").arg(host, port);
}

// A failure without an answer from any server: none listens, or the connection options are wrong.
Refusal unansweredRefusal(pg_conn* conn, const ConnParams& params, bool timedOut) {
    QString details = detailsOf(QString::fromUtf8(PQerrorMessage(conn)));
    if (timedOut)
        details = QStringLiteral("Tempo de conexão esgotado (connect_timeout).");
    const QString place = serverPlace(conn);
    switch (timedOut ? PQPING_NO_RESPONSE : params.ping()) {
    case PQPING_NO_ATTEMPT:
        return {Refusal::Final, QStringLiteral("A cadeia de conexão do banco de dados não é válida."),
                details};
    case PQPING_REJECT:
        return {Refusal::Final,
                QStringLiteral("O servidor de banco de dados%1 está iniciando ou sendo desligado; tente de "
                               "novo em instantes.")
                    .arg(place),
                details};
    case PQPING_OK:
        return {Refusal::Final,
                QStringLiteral("Não foi possível estabelecer a conexão com o servidor de banco de dados%1.")
                    .arg(place),
                details};
    case PQPING_NO_RESPONSE:
        break;
    }
    return {Refusal::Final,
            QStringLiteral("O servidor de banco de dados não responde%1: verifique se ele está em execução.")
                .arg(place),
            details};
}

Refusal refusalOf(pg_conn* conn, const ConnParams& params, bool timedOut) {
    const QString text = QString::fromUtf8(PQerrorMessage(conn));
    const QString details = detailsOf(text);
    const QString login = QString::fromUtf8(PQuser(conn));
    const QString database = QString::fromUtf8(PQdb(conn));
    if (!timedOut && PQconnectionNeedsPassword(conn))
        return {Refusal::PasswordNeeded,
                QStringLiteral("O servidor pede a senha do usuário \"%1\".").arg(login), details};
    const QString state = timedOut ? QString() : sqlStateOf(text);
    if (state.isEmpty())
        return unansweredRefusal(conn, params, timedOut);
    if (state == QLatin1String("28P01")) // the server does not tell an unknown user from a wrong password
        return {Refusal::WrongLogin,
                QStringLiteral("Usuário \"%1\" desconhecido ou senha incorreta.").arg(login), details};
    if (state == QLatin1String("28000"))
        return {
            Refusal::WrongLogin,
            QStringLiteral("O usuário \"%1\" não existe ou não tem permissão para entrar no banco de dados.")
                .arg(login),
            details};
    if (state == QLatin1String("3D000"))
        return {Refusal::Final,
                QStringLiteral("O banco de dados \"%1\" não existe no servidor.").arg(database), details};
    if (state == QLatin1String("42501"))
        return {Refusal::Final,
                QStringLiteral("O usuário \"%1\" não tem permissão para conectar ao banco de dados \"%2\".")
                    .arg(login, database),
                details};
    if (state == QLatin1String("53300"))
        return {Refusal::Final,
                QStringLiteral(
                    "O limite de conexões do servidor ou do usuário \"%1\" foi atingido; tente de novo "
                    "mais tarde.")
                    .arg(login),
                details};
    if (state == QLatin1String("57P03"))
        return {
            Refusal::Final,
            QStringLiteral("O servidor de banco de dados%1 está iniciando ou sendo desligado; tente de novo "
                           "em instantes.")
                .arg(serverPlace(conn)),
            details};
    return {Refusal::Final,
            QStringLiteral("O servidor de banco de dados recusou a conexão do usuário \"%1\".").arg(login),
            details};
}

// One login attempt: the connection, and why it failed when it did.
struct Attempt {
    PgConnPtr conn;
    std::optional<Refusal> refusal;
};

// Starts a connection with the server's errors in their verbose form, which carries their
// SQLSTATE: libpq keeps the code of an error that ends a connection attempt nowhere else.
Attempt connect(const QString& conninfo, const QString& user, const QByteArray& password) {
    const ConnParams params(conninfo, user, password);
    PgConnPtr conn(PQconnectStartParams(params.keys(), params.values(), 1));
    if (!conn)
        throw HostError(QStringLiteral("Sem memória para abrir a conexão."));
    PQsetErrorVerbosity(conn.get(), PQERRORS_VERBOSE);
    const bool timedOut = !completeConnection(conn.get());
    // The module reports its own errors in libpq's usual form.
    PQsetErrorVerbosity(conn.get(), PQERRORS_DEFAULT);
    if (!timedOut && PQstatus(conn.get()) == CONNECTION_OK)
        return {std::move(conn), std::nullopt};
    Refusal refusal = refusalOf(conn.get(), params, timedOut);
    return {std::move(conn), std::move(refusal)};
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
    Attempt attempt = connect(settings.conninfo, settings.user, settings.password);
    if (!attempt.refusal)
        return std::move(attempt.conn);
    if (attempt.refusal->kind != Refusal::PasswordNeeded)
        throw HostError(attempt.refusal->message, attempt.refusal->details);
    QString user = settings.user.isEmpty() ? QString::fromUtf8(PQuser(attempt.conn.get())) : settings.user;
    if (!prompt)
        throw HostError(QStringLiteral("Login recusado: o servidor pede a senha do usuário \"%1\" e nenhuma "
                                       "foi configurada.")
                            .arg(user));
    // The user tries again while the server refuses the login typed, until he gives up; any other
    // failure (no server, unknown database) ends the login.
    QString problem;
    for (;;) {
        std::optional<Credentials> typed = prompt(user, problem);
        if (!typed)
            throw HostError(QStringLiteral("Login cancelado."));
        attempt = connect(settings.conninfo, typed->user, typed->password);
        wipe(typed->password);
        if (!attempt.refusal)
            return std::move(attempt.conn);
        if (attempt.refusal->kind == Refusal::Final)
            throw HostError(attempt.refusal->message, attempt.refusal->details);
        user = typed->user.isEmpty() ? QString::fromUtf8(PQuser(attempt.conn.get())) : typed->user;
        problem = attempt.refusal->message;
    }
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
