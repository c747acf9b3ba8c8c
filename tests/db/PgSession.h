#pragma once
// A libpq session for the database tests: statements with text parameters, single values, and
// the message of a statement that must fail.

#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dbtest {

using Text = std::optional<std::string>;
using Params = std::vector<Text>;
using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// One connection to the test database. Statement failures that a test does not expect become
// test failures carrying the statement and the server's message.
class PgSession {
public:
    // The test program's database, or the database that connInfo names.
    explicit PgSession(const std::string& connInfo = testsupport::TestConnInfo().toStdString())
        : m_conn(PQconnectdb(connInfo.c_str()), &PQfinish) {
        if (PQstatus(m_conn.get()) != CONNECTION_OK)
            ADD_FAILURE() << "connect: " << PQerrorMessage(m_conn.get());
    }

    // Runs SQL (several statements allowed when there are no parameters); any outcome.
    ResultPtr Run(const std::string& sql, const Params& params = {}) {
        if (params.empty())
            return ResultPtr(PQexec(m_conn.get(), sql.c_str()), &PQclear);
        std::vector<const char*> values;
        for (const Text& p : params)
            values.push_back(p ? p->c_str() : nullptr);
        return ResultPtr(PQexecParams(m_conn.get(), sql.c_str(), int(values.size()), nullptr, values.data(),
                                      nullptr, nullptr, 0),
                         &PQclear);
    }

    void Exec(const std::string& sql, const Params& params = {}) {
        ResultPtr r = Run(sql, params);
        if (!succeeded(r.get()))
            ADD_FAILURE() << sql << "\n  -> " << PQresultErrorMessage(r.get());
    }

    // The first column of the first row; nullopt for Null or no row.
    Text Value(const std::string& sql, const Params& params = {}) {
        ResultPtr r = Run(sql, params);
        if (!succeeded(r.get())) {
            ADD_FAILURE() << sql << "\n  -> " << PQresultErrorMessage(r.get());
            return std::nullopt;
        }
        if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0))
            return std::nullopt;
        return std::string(PQgetvalue(r.get(), 0, 0));
    }

    // Every row, every column; Null as nullopt. A failing statement gives no rows and a test failure.
    std::vector<std::vector<Text>> Rows(const std::string& sql, const Params& params = {}) {
        ResultPtr r = Run(sql, params);
        std::vector<std::vector<Text>> rows;
        if (!succeeded(r.get())) {
            ADD_FAILURE() << sql << "\n  -> " << PQresultErrorMessage(r.get());
            return rows;
        }
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            std::vector<Text>& row = rows.emplace_back();
            for (int j = 0; j < PQnfields(r.get()); ++j)
                row.push_back(PQgetisnull(r.get(), i, j) ? Text() : Text(PQgetvalue(r.get(), i, j)));
        }
        return rows;
    }

    std::string Str(const std::string& sql, const Params& params = {}) {
        return Value(sql, params).value_or("<null>");
    }

    // The primary message of a statement that must fail ("" and a test failure when it succeeds).
    std::string ErrorOf(const std::string& sql, const Params& params = {}) {
        ResultPtr r = Run(sql, params);
        if (succeeded(r.get())) {
            ADD_FAILURE() << "expected an error from: " << sql;
            return {};
        }
        const char* primary = PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY);
        return primary ? primary : PQerrorMessage(m_conn.get());
    }

    PGconn* Handle() const { return m_conn.get(); }

private:
    static bool succeeded(const PGresult* r) {
        const auto st = PQresultStatus(r);
        return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    }

    std::unique_ptr<PGconn, decltype(&PQfinish)> m_conn;
};

// Fixture: a session on the test program's database; skips without a test cluster.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        XELPA_REQUIRE_DB();
        db = std::make_unique<PgSession>();
    }
    std::unique_ptr<PgSession> db;
};

} // namespace dbtest
