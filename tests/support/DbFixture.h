#pragma once
// A dataset-layer connection named "Data_Base" to the test program's fresh database.

#include "platform/db/Connection.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// Opens (once per process) the shared connection every query of the system runs on.
db::Connection& SharedConnection();

// Fixture: skips without a test cluster; rolls back a transaction a test left open.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    db::Connection& Db() { return SharedConnection(); }
    // Runs SQL on the shared connection (seeding rows, creating scratch tables).
    void Sql(const QString& sql);
    // First column of the first row as text ("" for Null or no row).
    QString Scalar(const QString& sql);
};

} // namespace testsupport
