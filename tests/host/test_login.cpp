// The host's login (with a scripted password prompt) and the server name it hands to the module.
#include "ConnInfo.h"
#include "HostConnection.h"
#include "HostError.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QUuid>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using host::ConnOptions;

TEST(HostConnInfo, ServerNameDropsOnlyThePassword) {
    struct Case {
        const char* conninfo;
        ConnOptions expected;
    };
    const Case cases[] = {
        {"host=/run/pg port=5433 dbname=xelpa", {{"dbname", "xelpa"}, {"host", "/run/pg"}, {"port", "5433"}}},
        {"dbname=xelpa password=s3cret user=ana", {{"user", "ana"}, {"dbname", "xelpa"}}},
        {"postgresql://ana:s3cret@db.local:5432/xelpa?sslmode=require",
         {{"user", "ana"},
          {"dbname", "xelpa"},
          {"host", "db.local"},
          {"port", "5432"},
          {"sslmode", "require"}}},
        {"dbname='a b' host='x\\'y'", {{"dbname", "a b"}, {"host", "x'y"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conninfo);
        const auto parsed = host::ParseConnInfo(QString::fromUtf8(c.conninfo));
        ASSERT_TRUE(parsed);
        const QString serverName = host::WithoutPassword(*parsed);
        EXPECT_FALSE(serverName.contains(QStringLiteral("s3cret"))) << serverName.toStdString();
        // What is written reads back as the same options.
        const auto reread = host::ParseConnInfo(serverName);
        ASSERT_TRUE(reread);
        EXPECT_EQ(*reread, c.expected) << serverName.toStdString();
        EXPECT_FALSE(host::HasPassword(*reread));
    }
    EXPECT_FALSE(host::ParseConnInfo(QStringLiteral("dbname")));
}

// The test database's connection string without its user, for logins as other roles.
QString connInfoWithoutUser() {
    const auto opts = host::ParseConnInfo(testsupport::TestConnInfo());
    ConnOptions kept;
    for (const auto& o : *opts) {
        if (o.first != QLatin1String("user"))
            kept.push_back(o);
    }
    return host::BuildConnInfo(kept);
}

QString optionOf(const QString& conninfo, const char* key) {
    const auto options = host::ParseConnInfo(conninfo);
    for (const auto& [k, v] : *options) {
        if (k == QLatin1String(key))
            return v;
    }
    return {};
}

// A TCP port on which nothing listens (the system picked it and it was closed again).
int unusedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&addr), size) == 0 &&
                    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &size) == 0;
    ::close(s);
    return ok ? ntohs(addr.sin_port) : 1;
}

// A login role for the suite: it needs its password; dropped at the end.
struct ScopedRole {
    explicit ScopedRole(const QString& name, const QString& options)
        : name(name) {
        testsupport::ExecSql(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 %2").arg(name, options));
    }
    ~ScopedRole() { testsupport::ExecSql(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name)); }
    QString name;
};

// Logins as a role that needs a password, with what the settings give and what the prompt types:
// the prompt asks again, saying why, while the server refuses the user or password typed.
TEST(HostLogin, AsksForThePasswordUntilTheServerTakesItOrTheUserGivesUp) {
    XELPA_REQUIRE_DB();
    const QString password = QStringLiteral("Pw-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    const ScopedRole role(QStringLiteral("host_prompt_%1").arg(QCoreApplication::applicationPid()),
                          QStringLiteral("LOGIN PASSWORD '%1' IN ROLE xelpa_user").arg(password));
    const QString stranger = QStringLiteral("host_nobody_%1").arg(QCoreApplication::applicationPid());
    const QString wrong = QStringLiteral("wrong-one");
    const QString refusedRole =
        QStringLiteral("Usuário \"%1\" desconhecido ou senha incorreta.").arg(role.name);
    const host::Credentials right{role.name, password.toUtf8()};
    const host::Credentials wrongPassword{role.name, wrong.toUtf8()};

    using Question = std::pair<QString, QString>; // the user offered, the problem shown
    struct Case {
        const char* name;
        QString settingsPassword;
        std::vector<std::optional<host::Credentials>> typed; // in order; nullopt: the user cancels
        bool promptAvailable;
        std::vector<Question> questions;
        QString expectedError;   // empty: the login succeeds
        QString serverText = {}; // what the server said, shown in the details
    };
    const Case cases[] = {
        {"password from the settings", password, {}, true, {}, {}},
        {"password typed", {}, {right}, true, {{role.name, {}}}, {}},
        {"wrong password typed, then the right one",
         {},
         {wrongPassword, right},
         true,
         {{role.name, {}}, {role.name, refusedRole}},
         {}},
        {"unknown user typed, then the right login",
         {},
         {host::Credentials{stranger, password.toUtf8()}, right},
         true,
         {{role.name, {}},
          {stranger, QStringLiteral("Usuário \"%1\" desconhecido ou senha incorreta.").arg(stranger)}},
         {}},
        {"empty password typed, then the right one",
         {},
         {host::Credentials{role.name, {}}, right},
         true,
         {{role.name, {}},
          {role.name, QStringLiteral("O servidor pede a senha do usuário \"%1\".").arg(role.name)}},
         {}},
        {"wrong password typed, then cancelled",
         {},
         {wrongPassword, std::nullopt},
         true,
         {{role.name, {}}, {role.name, refusedRole}},
         QStringLiteral("Login cancelado.")},
        {"login cancelled", {}, {std::nullopt}, true, {{role.name, {}}}, QStringLiteral("Login cancelado.")},
        {"no prompt in a run without dialogs",
         {},
         {},
         false,
         {},
         QStringLiteral(
             "Login recusado: o servidor pede a senha do usuário \"%1\" e nenhuma foi configurada.")
             .arg(role.name)},
        {"wrong password in the settings is not asked again",
         wrong,
         {right},
         true,
         {},
         refusedRole,
         QStringLiteral("28P01: password authentication failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ConnectionSettings settings;
        settings.conninfo = connInfoWithoutUser();
        settings.user = role.name;
        settings.password = c.settingsPassword.toUtf8();
        std::vector<Question> asked;
        host::CredentialsPrompt prompt;
        if (c.promptAvailable) {
            prompt = [&](const QString& user, const QString& problem) -> std::optional<host::Credentials> {
                asked.emplace_back(user, problem);
                if (asked.size() > c.typed.size())
                    return std::nullopt;
                return c.typed[asked.size() - 1];
            };
        }
        try {
            host::PgConnPtr conn = host::Login(settings, prompt);
            EXPECT_TRUE(c.expectedError.isEmpty());
            EXPECT_EQ(QString::fromUtf8(PQuser(conn.get())), role.name);
            EXPECT_EQ(QString::fromUtf8(PQpass(conn.get())), password);
        } catch (const host::HostError& e) {
            EXPECT_EQ(e.message(), c.expectedError);
            EXPECT_TRUE(e.details().contains(c.serverText)) << e.details().toStdString();
            EXPECT_FALSE(e.details().contains(password));
            EXPECT_FALSE(e.message().contains(password));
            EXPECT_FALSE(e.message().contains(wrong));
        }
        EXPECT_EQ(asked, c.questions);
    }
}

// Each failure says what went wrong, in one Portuguese sentence, from the connection's state and
// the server's SQLSTATE; what the server or libpq said goes to the details. None asks a password.
TEST(HostLogin, SaysWhyTheLoginFailed) {
    XELPA_REQUIRE_DB();
    const qint64 pid = QCoreApplication::applicationPid();
    const QString password = QStringLiteral("Pw-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    const auto withPassword = [&](const char* options) {
        return QStringLiteral("%1 PASSWORD '%2' IN ROLE xelpa_user").arg(QLatin1String(options), password);
    };
    const ScopedRole clerk(QStringLiteral("host_clerk_%1").arg(pid), withPassword("LOGIN"));
    const ScopedRole noLogin(QStringLiteral("host_nologin_%1").arg(pid), withPassword("NOLOGIN"));
    const ScopedRole noConnections(QStringLiteral("host_nolimit_%1").arg(pid),
                                   withPassword("LOGIN CONNECTION LIMIT 0"));
    const QString socketDir = optionOf(testsupport::TestConnInfo(), "host");
    const QString port = QString::number(unusedPort());
    const QString base = connInfoWithoutUser();
    const QString stranger = QStringLiteral("host_nobody_%1").arg(pid);
    const QString missingDb = QStringLiteral("t_missing_%1").arg(pid);

    struct Case {
        const char* name;
        QString conninfo;
        QString user;
        QString message;
        QString details; // a piece of what the server or libpq said
    };
    const Case cases[] = {
        {"stopped server, local socket", QStringLiteral("host='%1' port=%2 dbname=x").arg(socketDir, port),
         clerk.name,
         QStringLiteral("O servidor de banco de dados não responde em %1, porta %2: verifique se ele está em "
                        "execução.")
             .arg(socketDir, port),
         QStringLiteral(".s.PGSQL.%1").arg(port)},
        {"stopped server, TCP", QStringLiteral("host=127.0.0.1 port=%1 dbname=x").arg(port), clerk.name,
         QStringLiteral(
             "O servidor de banco de dados não responde em 127.0.0.1, porta %1: verifique se ele está "
             "em execução.")
             .arg(port),
         QStringLiteral("127.0.0.1")},
        {"unknown database", base + QStringLiteral(" dbname=") + missingDb, clerk.name,
         QStringLiteral("O banco de dados \"%1\" não existe no servidor.").arg(missingDb),
         QStringLiteral("3D000")},
        {"unknown user", base, stranger,
         QStringLiteral("Usuário \"%1\" desconhecido ou senha incorreta.").arg(stranger),
         QStringLiteral("28P01")},
        {"user that may not log in", base, noLogin.name,
         QStringLiteral("O usuário \"%1\" não existe ou não tem permissão para entrar no banco de dados.")
             .arg(noLogin.name),
         QStringLiteral("28000")},
        {"user without connections left", base, noConnections.name,
         QStringLiteral(
             "O limite de conexões do servidor ou do usuário \"%1\" foi atingido; tente de novo mais "
             "tarde.")
             .arg(noConnections.name),
         QStringLiteral("53300")},
        {"invalid connection option", base + QStringLiteral(" sslmode=sometimes"), clerk.name,
         QStringLiteral("A cadeia de conexão do banco de dados não é válida."), QStringLiteral("sometimes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ConnectionSettings settings;
        settings.conninfo = c.conninfo;
        settings.user = c.user;
        settings.password = password.toUtf8();
        int prompts = 0;
        const host::CredentialsPrompt prompt = [&](const QString&, const QString&) {
            ++prompts;
            return std::optional<host::Credentials>();
        };
        try {
            host::Login(settings, prompt);
            ADD_FAILURE() << "the login succeeded";
        } catch (const host::HostError& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_TRUE(e.details().contains(c.details)) << e.details().toStdString();
            EXPECT_FALSE(e.details().contains(QStringLiteral("LOCATION:"))) << e.details().toStdString();
            EXPECT_FALSE(e.details().contains(password));
        }
        EXPECT_EQ(prompts, 0);
    }

    // A database the user may not connect to.
    testsupport::OwnDatabase own;
    testsupport::ExecSql(QStringLiteral("REVOKE CONNECT ON DATABASE \"%1\" FROM PUBLIC").arg(own.Name()));
    host::ConnectionSettings settings;
    settings.conninfo = connInfoWithoutUser();
    settings.user = clerk.name;
    settings.password = password.toUtf8();
    try {
        host::Login(settings, {});
        ADD_FAILURE() << "the login succeeded";
    } catch (const host::HostError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("O usuário \"%1\" não tem permissão para conectar ao banco de dados \"%2\".")
                      .arg(clerk.name, own.Name()));
        EXPECT_TRUE(e.details().contains(QStringLiteral("42501"))) << e.details().toStdString();
    }
}

} // namespace
