// Cursors of open queries across the system's transactions and the event loop, the apply of cached
// updates as one unit, a session lost on the way, and the reading of the server's value texts.
#include "platform/db/Query.h"
#include "platform/db/RowGuard.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <cmath>
#include <functional>
#include <libpq-fe.h>

using namespace db;

namespace {

class CursorsAndApplyTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Sql("DROP TABLE IF EXISTS tst_cur");
        Sql("CREATE TABLE tst_cur (id integer primary key, nome varchar(40))");
        Sql("INSERT INTO tst_cur SELECT g, 'linha ' || g FROM generate_series(1, 300) g");
    }

    // A query over tst_cur read 100 rows at a time, with an update object for cached changes.
    std::unique_ptr<Query> listQuery(Connection* c = nullptr) {
        auto q = std::make_unique<Query>(nullptr, c);
        q->SetFetchBlockSize(100);
        q->SQL().Add("select id, nome from tst_cur order by id");
        upd = std::make_unique<UpdateSql>();
        upd->InsertSQL.Add("insert into tst_cur (id, nome) values (:ID, :NOME)");
        upd->ModifySQL.Add("update tst_cur set nome = :NOME where id = :OLD_ID and nome = :OLD_NOME");
        upd->DeleteSQL.Add("delete from tst_cur where id = :OLD_ID");
        q->SetUpdateObject(upd.get());
        return q;
    }

    // The state of a session as the server reports it, seen from a session of its own.
    QString sessionState(const QString& pid) {
        if (!m_observer) {
            m_observer = std::make_unique<Connection>(nullptr, "Observador");
            m_observer->Open(testsupport::TestConnInfo());
        }
        ResultPtr r = m_observer->Exec("select state from pg_stat_activity where pid = " + pid);
        return PQntuples(r.get()) ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0)) : QString();
    }

    // Runs the event loop until `done` holds or five seconds have passed.
    static bool processEventsUntil(const std::function<bool()>& done) {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return done();
    }

    static QString pidOf(Connection& c) {
        return QString::fromUtf8(PQgetvalue(c.Exec("select pg_backend_pid()").get(), 0, 0));
    }

    std::unique_ptr<UpdateSql> upd;
    std::unique_ptr<Connection> m_observer;
};

TEST_F(CursorsAndApplyTest, AnOpenListHoldsNoTransactionOnceTheEventLoopRuns) {
    const QString pid = pidOf(Db());
    auto q = listQuery();
    q->Open();
    EXPECT_EQ(q->LoadedRowCount(), 100);
    // The first page came from a transaction of the connection's own, never the system's.
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_TRUE(processEventsUntil([&] { return sessionState(pid) == "idle"; }))
        << sessionState(pid).toStdString();

    // Changes committed meanwhile by another session do not show in the rows already selected.
    m_observer->Exec("update tst_cur set nome = 'mudou' where id = 250");
    q->Last();
    EXPECT_EQ(q->RecordCount(), 300);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "linha 300");
    ASSERT_TRUE(q->Locate("ID", 250));
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "linha 250");
    q->Close();
    EXPECT_EQ(Scalar("select count(*) from pg_cursors where name like 'xelpa_cur_%'"), "0");
}

TEST_F(CursorsAndApplyTest, AListReadsOnAcrossTheSystemsTransaction) {
    // Opened before the transaction, a list shows the rows as they were at its opening; opened inside
    // it, the transaction's own writes, and its rows stay readable after the commit or the rollback.
    struct Case {
        const char* name;
        bool openInside;
        bool commit;
        int rowsSeen;
        const char* rowsKept;
    };
    const Case cases[] = {
        {"opened before, commit", false, true, 300, "301"},
        {"opened before, rollback", false, false, 300, "300"},
        {"opened inside, commit", true, true, 301, "301"},
        {"opened inside, rollback", true, false, 301, "300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql("delete from tst_cur where id > 300");
        auto q = listQuery();
        if (!c.openInside)
            q->Open();
        Db().StartTransaction();
        Sql("insert into tst_cur values (301, 'nova')");
        if (c.openInside)
            q->Open();
        EXPECT_EQ(q->LoadedRowCount(), 100);
        if (c.commit)
            Db().Commit();
        else
            Db().Rollback();
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_EQ(q->RecordCount(), c.rowsSeen);
        q->Last();
        EXPECT_EQ(q->FieldByName("ID").AsInteger(), c.rowsSeen);
        q->Close();
        EXPECT_EQ(Scalar("select count(*) from tst_cur"), c.rowsKept);
        EXPECT_EQ(Scalar("select count(*) from pg_cursors where name like 'xelpa_cur_%'"), "0");
    }
}

TEST_F(CursorsAndApplyTest, ListsLookupsAndAFailingQueryShareTheConnection) {
    auto list = listQuery();
    list->Open();
    // A lookup and a second list while the first is being read.
    EXPECT_EQ(Scalar("select nome from tst_cur where id = 7"), "linha 7");
    Query other;
    other.SetFetchBlockSize(10);
    other.SQL().Add("select g from generate_series(1, 25) g");
    other.Open();
    // A query that fails is undone alone: the others read on.
    Query bad;
    bad.SetFetchBlockSize(10);
    bad.SQL().Add("select 1 / (g - 5) v from generate_series(1, 200) g");
    EXPECT_THROW(bad.Open(), DatabaseError);
    EXPECT_EQ(list->RecordCount(), 300);
    EXPECT_EQ(other.RecordCount(), 25);

    // A failure past the first page ends that query's reading with the server's error.
    Query late;
    late.SetFetchBlockSize(100);
    late.SQL().Add("select 1 / (g - 150) v from generate_series(1, 200) g");
    late.Open();
    EXPECT_THROW(late.FetchAll(), DatabaseError);
    EXPECT_FALSE(late.CanFetchMore());
    EXPECT_EQ(late.LoadedRowCount(), 100);

    // A query that writes (a sequence) cannot run read-only: it runs and keeps its rows all the same.
    Sql("DROP SEQUENCE IF EXISTS tst_cur_seq");
    Sql("CREATE SEQUENCE tst_cur_seq");
    Query numbers;
    numbers.SetFetchBlockSize(100);
    numbers.SQL().Add("select nextval('tst_cur_seq') n from generate_series(1, 250)");
    numbers.Open();
    EXPECT_EQ(numbers.RecordCount(), 250);
    EXPECT_EQ(Scalar("select last_value from tst_cur_seq"), "250");
    for (Query* q : {&other, &late, &numbers})
        q->Close();
    list->Close();
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Scalar("select count(*) from pg_cursors where name like 'xelpa_cur_%'"), "0");
}

// Lists opened one after another, each closed before the next: the next opening closes the cursors
// before it on the server, and a failing one leaves the session usable and the next list whole.
TEST_F(CursorsAndApplyTest, AListOpenedAfterOthersWereClosedClosesTheirCursorsAndMayFailAlone) {
    const auto openCursors = [this] {
        const ResultPtr r =
            Db().ExecRead(QStringLiteral("select count(*) from pg_cursors where name like 'xelpa_cur_%'"));
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    };
    auto first = listQuery();
    first->Open();
    first->Close();
    Query read;
    read.SetFetchBlockSize(10);
    read.SQL().Add("select g from generate_series(1, 25) g");
    read.Open();
    EXPECT_EQ(read.RecordCount(), 25);
    auto second = listQuery();
    second->Open();
    EXPECT_EQ(openCursors(), "1") << "only the list still open";
    second->Close();
    Query bad;
    bad.SetFetchBlockSize(10);
    bad.SQL().Add("select 1 / (g - 5) v from generate_series(1, 200) g");
    EXPECT_THROW(bad.Open(), DatabaseError);
    EXPECT_FALSE(bad.Active());
    auto third = listQuery();
    third->Open();
    EXPECT_EQ(third->RecordCount(), 300);
    EXPECT_EQ(third->FieldByName("NOME").AsString(), "linha 1");
    third->Close();
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Scalar("select count(*) from pg_cursors where name like 'xelpa_cur_%'"), "0");
}

// The next list opened while the commit of the last one closed is still on its way: it reads, writes
// (a sequence) or fails as it would on its own, the closed list's transaction is over, and a session
// lost meanwhile is reported as lost.
TEST_F(CursorsAndApplyTest, AListOpenedRightAfterAnotherClosedFollowsItsCommit) {
    struct Case {
        const char* name;
        const char* sql;
        int rows; // -1: the opening fails
        bool lost;
        const char* sequence; // the sequence's last value afterwards
    };
    const Case cases[] = {
        {"reads", "select g from generate_series(1, 250) g", 250, false, "1"},
        {"writes", "select nextval('tst_cur_seq') n from generate_series(1, 250)", 250, false, "250"},
        {"fails", "select 1 / (g - 5) v from generate_series(1, 200) g", -1, false, "1"},
        {"session lost", "select g from generate_series(1, 250) g", -1, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql("DROP SEQUENCE IF EXISTS tst_cur_seq");
        Sql("CREATE SEQUENCE tst_cur_seq");
        Connection other(nullptr, "Seguinte");
        other.Open(testsupport::TestConnInfo());
        const QString pid = pidOf(other);
        auto list = listQuery(&other);
        list->Open();
        list->Close();
        if (c.lost) {
            Sql("select pg_terminate_backend(" + pid + ")");
            Sql("select pg_sleep(0.05)");
        }
        Query next(nullptr, &other);
        next.SetFetchBlockSize(100);
        next.SQL().Add(QString::fromLatin1(c.sql));
        if (c.rows < 0) {
            EXPECT_THROW(next.Open(), DatabaseError);
            EXPECT_FALSE(next.Active());
        } else {
            next.Open();
            EXPECT_EQ(next.LoadedRowCount(), 100);
            EXPECT_EQ(Scalar("select count(*) from pg_locks where pid = " + pid +
                             " and relation = 'tst_cur'::regclass"),
                      "0")
                << "the closed list's transaction is over";
            EXPECT_EQ(next.RecordCount(), c.rows);
            next.Close();
        }
        if (c.lost) {
            EXPECT_FALSE(other.Connected());
            continue;
        }
        EXPECT_EQ(Scalar("select last_value from tst_cur_seq"), c.sequence);
        const ResultPtr r =
            other.ExecRead(QStringLiteral("select count(*) from pg_cursors where name like 'xelpa_cur_%'"));
        EXPECT_EQ(QString::fromUtf8(PQgetvalue(r.get(), 0, 0)), "0") << "the session runs on";
        EXPECT_FALSE(other.InTransaction());
    }
}

TEST_F(CursorsAndApplyTest, AFailedApplyKeepsNothingOfItAndTheChangesStayPending) {
    // The first failure in the middle of the apply (a row changed meanwhile, a server error) undoes
    // the whole apply; inside the system's transaction the work before it stays.
    struct Case {
        const char* name;
        bool inTransaction;
        bool duplicateKey; // else the row is changed meanwhile
    };
    const Case cases[] = {
        {"row changed meanwhile, own transaction", false, false},
        {"row changed meanwhile, system's transaction", true, false},
        {"duplicate key, own transaction", false, true},
        {"duplicate key, system's transaction", true, true},
    };
    int keptAfterFirst = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql("delete from tst_cur where id > 300 or id = 0");
        Sql("update tst_cur set nome = 'linha ' || id");
        auto q = listQuery();
        q->SetCachedUpdates(true);
        q->Open();
        for (int id : {1, 2, 3}) {
            ASSERT_TRUE(q->Locate("ID", id));
            q->Edit();
            q->FieldByName("NOME").SetAsString(QStringLiteral("editada %1").arg(id));
            q->Post();
        }
        q->Append();
        q->FieldByName("ID").SetAsInteger(c.duplicateKey ? 200 : 301);
        q->Post();
        const Bookmark appended = q->GetBookmark();
        q->Append();
        q->FieldByName("ID").SetAsInteger(302);
        q->Post();
        if (!c.duplicateKey)
            Sql("update tst_cur set nome = 'por outro' where id = 2");

        if (c.inTransaction) {
            Db().StartTransaction();
            Sql("insert into tst_cur values (0, 'antes')");
        }
        try {
            q->ApplyUpdates();
            ADD_FAILURE() << "the apply must fail";
        } catch (const RecordChangedError& e) {
            // The row another session changed: refused as such, not as a bare failed update.
            EXPECT_FALSE(c.duplicateKey);
            EXPECT_FALSE(e.Deleted());
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(c.duplicateKey);
            EXPECT_EQ(e.SqlState(), "23505");
        }
        EXPECT_EQ(Db().InTransaction(), c.inTransaction);
        if (c.inTransaction)
            Db().Commit();
        EXPECT_EQ(Scalar("select count(*) from tst_cur where nome like 'editada%' or id > 300"), "0");
        EXPECT_EQ(Scalar("select count(*) from tst_cur where id = 0"), c.inTransaction ? "1" : "0");
        EXPECT_TRUE(q->UpdatesPending());
        // The apply's statements stay prepared on the session, each once, whatever failure undid the
        // apply: the later cases add none.
        const int mantidas =
            Conta("select count(*) from pg_prepared_statements where statement ilike '%tst_cur%'");
        if (keptAfterFirst < 0)
            keptAfterFirst = mantidas;
        EXPECT_EQ(mantidas, keptAfterFirst);
        EXPECT_GE(mantidas, 2) << "the modify and the insert";
        EXPECT_EQ(Scalar("show plan_cache_mode"), "auto")
            << "the apply's generic plans leave the session's choice";

        // Put right, the same changes apply.
        if (c.duplicateKey) {
            q->GotoBookmark(appended);
            q->Edit();
            q->FieldByName("ID").SetAsInteger(301);
            q->Post();
        } else {
            Sql("update tst_cur set nome = 'linha 2' where id = 2");
        }
        q->ApplyUpdates();
        q->CommitUpdates();
        EXPECT_FALSE(q->UpdatesPending());
        EXPECT_EQ(Scalar("show plan_cache_mode"), "auto");
        EXPECT_EQ(Scalar("select string_agg(id || ':' || coalesce(nome, '-'), ',' order by id) from tst_cur "
                         "where id between 1 and 3 or id > 300"),
                  "1:editada 1,2:editada 2,3:editada 3,301:-,302:-");
        q->Close();
    }
}

TEST_F(CursorsAndApplyTest, ARowChangedMeanwhileLeavesTheRecordInEditState) {
    auto q = listQuery();
    q->Open();
    ASSERT_TRUE(q->Locate("ID", 5));
    Sql("update tst_cur set nome = 'por outro' where id = 5");
    q->Edit();
    q->FieldByName("NOME").SetAsString("minha");
    EXPECT_THROW(q->Post(), DataSetError);
    EXPECT_EQ(q->State(), DataSetState::Edit);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "minha");
    EXPECT_EQ(q->FieldByName("NOME").OldValue().toString(), "linha 5");
    q->Cancel();
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "linha 5");
    EXPECT_EQ(Scalar("select nome from tst_cur where id = 5"), "por outro");
}

TEST_F(CursorsAndApplyTest, ALostSessionIsNeverReportedAsSavedOrAsTheEndOfTheRows) {
    // The session ends at each moment in turn: while a list holds its first page, after the event
    // loop started that list's commit, and before the apply of cached changes.
    enum Moment { FirstPage, CommitSent, Apply, ApplyInTransaction };
    for (Moment m : {FirstPage, CommitSent, Apply, ApplyInTransaction}) {
        SCOPED_TRACE(int(m));
        Connection other(nullptr, "Perdida");
        other.Open(testsupport::TestConnInfo());
        const QString pid = pidOf(other);
        auto q = listQuery(&other);
        q->SetCachedUpdates(m == Apply || m == ApplyInTransaction);
        q->Open();
        if (m == CommitSent)
            QCoreApplication::processEvents(); // the commit is on its way; its answer is not read yet
        if (m == Apply || m == ApplyInTransaction) {
            q->Append();
            q->FieldByName("ID").SetAsInteger(400);
            q->Post();
            q->FetchAll();
            if (m == ApplyInTransaction)
                other.StartTransaction();
        }
        Sql("select pg_terminate_backend(" + pid + ")");
        Sql("select pg_sleep(0.05)");
        if (m == FirstPage || m == CommitSent) {
            EXPECT_THROW(q->FetchAll(), DatabaseError);
            EXPECT_LT(q->LoadedRowCount(), 300);
        } else {
            EXPECT_THROW(q->ApplyUpdates(), DatabaseError);
            if (m == ApplyInTransaction) {
                EXPECT_TRUE(other.InTransaction());
                EXPECT_THROW(other.Commit(), DatabaseError);
            }
            EXPECT_TRUE(q->UpdatesPending());
        }
        EXPECT_EQ(Scalar("select count(*) from tst_cur where id = 400"), "0");
        q->Close();
    }
}

// A fetched row's field is read straight from the server's text; the same value read back through the
// edit buffer (its QVariant) gives the same text, number, date and Null.
TEST_F(CursorsAndApplyTest, TypedReadsOfAFetchedRowAgreeWithTheirValues) {
    const char* const expressions[] = {
        "-42::integer",
        "9223372036854775807::bigint",
        "0.1::numeric",
        "-123456789012345.6789::numeric(19,4)",
        "0.000000000000000000123::numeric",
        "2.5::float8",
        "'-Infinity'::float8",
        "'2026-12-17 11:01:58.1239'::timestamp",
        "'2026-02-28'::date",
        "'infinity'::timestamp",
        "'çedilha'::varchar(20)",
        "''::text",
        "null::numeric",
        "null::text",
        "null::timestamp",
    };
    struct Read {
        bool null;
        QString text;
        double number;
        qint64 integer;
        QDateTime when;
        bool operator==(const Read& o) const {
            return null == o.null && text == o.text && when == o.when && integer == o.integer &&
                   (number == o.number || (std::isnan(number) && std::isnan(o.number)));
        }
    };
    for (const char* e : expressions) {
        SCOPED_TRACE(e);
        Query q;
        q.SQL().Add(QStringLiteral("select %1 v").arg(QString::fromUtf8(e)));
        q.Open();
        const Field& v = q.FieldByName("V");
        auto read = [&v] {
            const bool number = v.IsNumeric();
            const bool integral = v.DataType() == FieldType::Integer || v.DataType() == FieldType::LargeInt;
            const bool date = v.DataType() == FieldType::Date || v.DataType() == FieldType::DateTime;
            return Read{v.IsNull(), v.AsString(), number ? v.AsFloat() : 0.0, integral ? v.AsLargeInt() : 0,
                        date ? v.AsDateTime() : QDateTime()};
        };
        const Read straight = read();
        const core::Decimal decimal = v.DataType() == FieldType::BCD ? v.AsBCD() : core::Decimal();
        q.Edit();
        EXPECT_TRUE(read() == straight) << straight.text.toStdString() << " / " << read().text.toStdString();
        if (v.DataType() == FieldType::BCD) {
            EXPECT_EQ(v.AsBCD().ToString(), decimal.ToString());
        }
        q.Cancel();
    }
}

TEST_F(CursorsAndApplyTest, ValueTextsOfTheServerReadAsTheirTypes) {
    struct Case {
        const char* expression;
        QVariant expected; // invalid: Null
    };
    const Case cases[] = {
        {"-42::integer", QVariant(qint64(-42))},
        {"9223372036854775807::bigint", QVariant(qint64(9223372036854775807LL))},
        {"'2026-12-17 11:01:58'::timestamp", QDateTime(QDate(2026, 12, 17), QTime(11, 1, 58))},
        {"'2026-12-17 11:01:58.1239'::timestamp", QDateTime(QDate(2026, 12, 17), QTime(11, 1, 58, 123))},
        {"'2026-02-28'::date", QDateTime(QDate(2026, 2, 28), QTime(0, 0))},
        {"'0044-03-15 BC'::date", QDateTime(QDate(-44, 3, 15), QTime(0, 0))},
        {"'12026-01-01'::date", QDateTime(QDate(12026, 1, 1), QTime(0, 0))},
        {"'infinity'::timestamp", QVariant()},
        {"1.5::float8", 1.5},
        {"'-Infinity'::float8", -std::numeric_limits<double>::infinity()},
        {"true", true},
        {"'\\x00ff41'::bytea", QByteArray("\x00\xff\x41", 3)},
        {"'çedilha'::text", QStringLiteral("çedilha")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        Query q;
        q.SQL().Add(QStringLiteral("select %1 v").arg(QString::fromUtf8(c.expression)));
        q.Open();
        const QVariant v = q.FieldByName("V").Value();
        EXPECT_EQ(v.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(v, c.expected) << v.toString().toStdString();
        }
    }
    Query nan;
    nan.SQL().Add("select 'NaN'::float8 v, '-1234.5600'::numeric d");
    nan.Open();
    EXPECT_TRUE(std::isnan(nan.FieldByName("V").AsFloat()));
    EXPECT_EQ(nan.FieldByName("D").AsBCD().ToString(), "-1234.5600"); // the scale as stored
}

} // namespace
