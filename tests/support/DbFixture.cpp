#include "support/DbFixture.h"

#include <libpq-fe.h>

namespace testsupport {

db::Connection& SharedConnection() {
    static db::Connection* conn = nullptr;
    if (!conn) {
        conn = new db::Connection(nullptr, QStringLiteral("Data_Base")); // lives for the process
        conn->Open(TestConnInfo());
    }
    return *conn;
}

void DbTest::SetUp() {
    if (TestConnInfo().isEmpty())
        GTEST_SKIP() << "no test database (run through ./test)";
    SharedConnection();
}

void DbTest::TearDown() {
    if (TestConnInfo().isEmpty())
        return;
    if (Db().InTransaction())
        Db().Rollback();
}

void DbTest::Sql(const QString& sql) {
    Db().Exec(sql);
}

QString DbTest::Scalar(const QString& sql) {
    db::ResultPtr r = Db().Exec(sql);
    if (PQntuples(r.get()) < 1 || PQgetisnull(r.get(), 0, 0))
        return {};
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}

} // namespace testsupport
