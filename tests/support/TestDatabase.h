#pragma once
// A fresh database per test program, cloned from the template that ./test builds, and a database
// of its own for a test that commits rows into the application's tables.

#include <QString>

namespace testsupport {

// The libpq connection string of the database tests work on: the test's own database while an
// OwnDatabase lives, else the program's (created once per process).
// Returns an empty string when no test cluster is configured (XELPA_TEST_PGHOST unset).
QString TestConnInfo();

// Connection string of the test cluster's maintenance database (for creating roles, ...).
QString AdminConnInfo();

// Runs SQL text (several statements allowed) on the test database as the superuser; throws with
// the statement and the server's error text on failure.
void ExecSql(const QString& sql);

// Drops the database created by TestConnInfo (called at exit by the shared main).
void DropTestDatabase();

// A database cloned from the template for one test: TestConnInfo() names it while the object
// lives, and it is dropped afterwards. Rows a test commits into the application's tables
// (configuration, logs, rights) then reach no other test, whatever the order of the tests.
class OwnDatabase {
public:
    OwnDatabase();
    ~OwnDatabase();
    OwnDatabase(const OwnDatabase&) = delete;
    OwnDatabase& operator=(const OwnDatabase&) = delete;

    const QString& Name() const { return m_name; }

private:
    QString m_name;
    QString m_previous; // the own database it stands in for, if any
};

// Skips the current test when no test cluster is configured.
#define XELPA_REQUIRE_DB()                                                                                   \
    do {                                                                                                     \
        if (::testsupport::TestConnInfo().isEmpty())                                                         \
            GTEST_SKIP() << "no test database (run through ./test)";                                         \
    } while (0)

} // namespace testsupport
