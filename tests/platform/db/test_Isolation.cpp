// What keeps tests apart on the shared connection: the session reset after each test, a database
// of its own for a test that commits into the application's tables, and failed statements that
// say what the server said.
#include "platform/db/DatabaseError.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

namespace {

using testsupport::DbTest;

class IsolationTest : public DbTest {
protected:
    // Ends this test's part on the connection and starts the next test's, as the runner does.
    void NextTest() {
        TearDown();
        SetUp();
    }
};

TEST_F(IsolationTest, TheNextTestFindsTheSessionAsANewOne) {
    Sql("SELECT xelpa_pkg_xelpa.set_empresa(7)");
    Sql("SELECT xelpa_pkg_xelpa.set_programa('NOTA_ENTRADA')");
    Sql("SET datestyle = 'German'");
    Sql("SET SESSION AUTHORIZATION xelpa_user");
    Db().StartTransaction();
    NextTest();
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Scalar("SELECT concat_ws('|', xelpa_pkg_xelpa.get_empresa(), xelpa_pkg_xelpa.get_programa(), "
                     "current_setting('datestyle'), session_user)"),
              "ISO, DMY|postgres");
}

class OwnDatabaseTest : public IsolationTest {
protected:
    OwnDatabaseTest() { UseOwnDatabase(); }
};

TEST_F(OwnDatabaseTest, CommittedRowsStayInTheTestsOwnDatabase) {
    const QString own = Scalar("SELECT current_database()");
    Sql("UPDATE xelpa.config_xelpa SET ativa_log_auditoria = 0");
    Sql("INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (9876, 'Só deste teste')");
    EXPECT_EQ(Scalar("SELECT count(*) FROM xelpa_fis.empresa WHERE codigo_empresa = 9876"), "1");

    // After the test: the program's database never saw the rows, and the own one is gone.
    TearDown();
    EXPECT_NE(Scalar("SELECT current_database()"), own);
    EXPECT_EQ(Scalar("SELECT count(*) FROM pg_database WHERE datname = '" + own + "'"), "0");
    EXPECT_EQ(Scalar("SELECT count(*) FROM xelpa_fis.empresa WHERE codigo_empresa = 9876"), "0");
    EXPECT_EQ(Scalar("SELECT ativa_log_auditoria FROM xelpa.config_xelpa"), "1");
    SetUp();
}

TEST_F(IsolationTest, AFailedStatementSaysWhatTheServerSaidAndWhichStatementFailed) {
    const QString statement = QStringLiteral("INSERT INTO xelpa.teste_dataset (id, nome) VALUES (NULL, 'x')");
    try {
        Sql(statement);
        FAIL() << "no error";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.SqlState(), QStringLiteral("23502"));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("null value in column \"id\""))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Failing row contains"))) << e.what();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("in: ") + statement)) << e.what();
    }
}

} // namespace
