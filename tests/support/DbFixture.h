#pragma once
// A dataset-layer connection named "Data_Base" to the test program's fresh database.

#include "platform/db/Connection.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace testsupport {

// The shared connection every query of the system runs on, open on TestConnInfo() (reopened when
// a test works on a database of its own).
db::Connection& SharedConnection();

// Fixture: skips without a test cluster; after each test rolls back a transaction the test left
// open and resets the session (authorization, role, settings such as the current company), so
// that no test sees another's session state.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    db::Connection& Db() { return SharedConnection(); }
    // Called in a fixture's constructor when its tests commit rows into the application's own
    // tables: each test then works on a database of its own (see OwnDatabase).
    void UseOwnDatabase() { m_wantsOwnDatabase = true; }
    // Runs SQL on the shared connection (seeding rows, creating scratch tables). A failure throws
    // the server's error with the statement added to its text.
    void Sql(const QString& sql);
    // First column of the first row as text ("" for Null or no row).
    QString Scalar(const QString& sql);
    // The first column of the first row as a whole number (a count).
    int Conta(const QString& sql) { return Scalar(sql).toInt(); }

private:
    bool m_wantsOwnDatabase = false;
    std::optional<OwnDatabase> m_ownDatabase;
};

} // namespace testsupport
