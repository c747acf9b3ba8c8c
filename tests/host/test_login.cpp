// The host's login (with a scripted password prompt) and the server name it hands to the module.
#include "ConnInfo.h"
#include "HostConnection.h"
#include "HostError.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QUuid>
#include <gtest/gtest.h>
#include <libpq-fe.h>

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

// Logins as a role that needs a password, with what the settings give and what the prompt types.
TEST(HostLogin, AsksForThePasswordOnlyWhenNoneIsKnown) {
    XELPA_REQUIRE_DB();
    const QString role = QStringLiteral("host_prompt_%1").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("Pw-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    testsupport::ExecSql(
        QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE xelpa_user")
            .arg(role, password));
    const auto dbPart = [] {
        const auto opts = host::ParseConnInfo(testsupport::TestConnInfo());
        ConnOptions kept;
        for (const auto& o : *opts) {
            if (o.first != QLatin1String("user"))
                kept.push_back(o);
        }
        return host::BuildConnInfo(kept);
    }();

    struct Case {
        const char* name;
        QString settingsPassword;
        std::optional<host::Credentials> typed; // nullopt: the user cancels
        bool promptAvailable;
        int expectedPrompts;
        QString expectedError;   // empty: the login succeeds
        QString serverText = {}; // what the server said, shown in the details
    };
    const QString wrong = QStringLiteral("wrong-one");
    const Case cases[] = {
        {"password from the settings", password, std::nullopt, true, 0, {}},
        {"password typed", {}, host::Credentials{role, password.toUtf8()}, true, 1, {}},
        {"wrong password typed",
         {},
         host::Credentials{role, wrong.toUtf8()},
         true,
         1,
         QStringLiteral("Login recusado: não foi possível conectar ao banco de dados como \"%1\".").arg(role),
         QStringLiteral("password authentication failed")},
        {"login cancelled", {}, std::nullopt, true, 1, QStringLiteral("Login cancelado")},
        {"no prompt in a run without dialogs", {}, std::nullopt, false, 0, QStringLiteral("Login recusado")},
        {"wrong password in the settings is not asked again", wrong,
         host::Credentials{role, password.toUtf8()}, true, 0,
         QStringLiteral("Login recusado: não foi possível conectar ao banco de dados como \"%1\".").arg(role),
         QStringLiteral("password authentication failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ConnectionSettings settings;
        settings.conninfo = dbPart;
        settings.user = role;
        settings.password = c.settingsPassword.toUtf8();
        int prompts = 0;
        QString promptedUser;
        host::CredentialsPrompt prompt;
        if (c.promptAvailable) {
            prompt = [&](const QString& user) {
                ++prompts;
                promptedUser = user;
                return c.typed;
            };
        }
        try {
            host::PgConnPtr conn = host::Login(settings, prompt);
            EXPECT_TRUE(c.expectedError.isEmpty());
            EXPECT_EQ(QString::fromUtf8(PQuser(conn.get())), role);
            EXPECT_EQ(QString::fromUtf8(PQpass(conn.get())), password);
        } catch (const host::HostError& e) {
            EXPECT_FALSE(c.expectedError.isEmpty()) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.expectedError)) << e.message().toStdString();
            // One sentence for the user; the server's own text only in the details.
            EXPECT_FALSE(e.message().contains(QLatin1Char('\t')) || e.message().contains(QLatin1Char('\n')))
                << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("FATAL"))) << e.message().toStdString();
            EXPECT_TRUE(e.details().contains(c.serverText)) << e.details().toStdString();
            EXPECT_FALSE(e.details().contains(password));
            EXPECT_FALSE(e.message().contains(password));
            EXPECT_FALSE(e.message().contains(wrong));
        }
        EXPECT_EQ(prompts, c.expectedPrompts);
        if (prompts > 0) {
            EXPECT_EQ(promptedUser, role);
        }
    }
    testsupport::ExecSql(QStringLiteral("DROP ROLE %1").arg(role));
}

} // namespace
