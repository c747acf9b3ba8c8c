#pragma once
// A fresh database per test program, cloned from the template that ./test builds.

#include <QString>

namespace testsupport {

// Creates the database (once per process) and returns its libpq connection string.
// Returns an empty string when no test cluster is configured (XELPA_TEST_PGHOST unset).
QString TestConnInfo();

// Connection string of the test cluster's maintenance database (for creating roles, ...).
QString AdminConnInfo();

// Runs SQL text (several statements allowed) on the test database as the superuser; throws on error.
void ExecSql(const QString& sql);

// Drops the database created by TestConnInfo (called at exit by the shared main).
void DropTestDatabase();

// Skips the current test when no test cluster is configured.
#define XELPA_REQUIRE_DB()                                                                                   \
    do {                                                                                                     \
        if (::testsupport::TestConnInfo().isEmpty())                                                         \
            GTEST_SKIP() << "no test database (run through ./test)";                                         \
    } while (0)

} // namespace testsupport
