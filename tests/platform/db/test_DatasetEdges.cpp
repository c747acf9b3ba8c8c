// Edge cases of the dataset layer: filters over incremental fetching, sorted posting, cursors of
// failed openings, integer conversions and a connection lost inside a transaction.
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <functional>
#include <libpq-fe.h>
#include <thread>

using namespace db;

namespace {

class DatasetEdgesTest : public testsupport::DbTest {};

// A query over 1..n read `block` rows at a time, filtered by `keep`.
std::unique_ptr<Query> filteredSeries(int n, int block, std::function<bool(int)> keep) {
    auto q = std::make_unique<Query>();
    q->SetFetchBlockSize(block);
    q->SQL().Add(QStringLiteral("select g id from generate_series(1, %1) g order by g").arg(n));
    q->OnFilterRecord += [keep](DataSet& ds) {
        return keep(ds.FieldByName("ID").AsInteger());
    };
    q->SetFiltered(true);
    return q;
}

TEST_F(DatasetEdgesTest, FilterFindsRowsBeyondBlocksWithoutMatches) {
    // The first block holds no match: the opening still lands on the first matching row.
    auto q = filteredSeries(100, 10, [](int id) { return id > 50; });
    q->Open();
    ASSERT_FALSE(q->IsEmpty());
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 51);
    EXPECT_EQ(q->RecordCount(), 50);

    // Next crosses blocks that hold no match.
    auto s = filteredSeries(100, 10, [](int id) { return id % 30 == 0; });
    s->Open();
    QList<int> seen;
    for (; !s->Eof(); s->Next())
        seen << s->FieldByName("ID").AsInteger();
    EXPECT_EQ(seen, (QList<int>{30, 60, 90}));

    // Locate and SetRecNo cross them too.
    auto l = filteredSeries(100, 10, [](int id) { return id % 30 == 0; });
    l->Open();
    EXPECT_TRUE(l->Locate("ID", 90));
    EXPECT_EQ(l->FieldByName("ID").AsInteger(), 90);
    auto r = filteredSeries(100, 10, [](int id) { return id % 30 == 0; });
    r->Open();
    r->SetRecNo(3);
    EXPECT_EQ(r->FieldByName("ID").AsInteger(), 90);
}

TEST_F(DatasetEdgesTest, RowsFetchedIntoAnEmptyViewBecomeCurrent) {
    Query q;
    q.SetFetchBlockSize(5);
    q.SQL().Add("select g id from generate_series(1, 20) g order by g");
    q.Open();
    while (!q.IsEmpty())
        q.Delete(); // no update object: removed from the dataset only
    ASSERT_TRUE(q.CanFetchMore());
    q.FetchMore();
    ASSERT_EQ(q.LoadedRowCount(), 5);
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 6);
    EXPECT_FALSE(q.Eof());
    q.Edit(); // a current record exists
    q.Cancel();
    q.Next();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 7);
}

TEST(MemDataSetEdges, PostOfASortedRecordThatLeavesTheFilterKeepsACurrentRecord) {
    MemDataSet ds;
    ds.AddField("ID", FieldType::Integer);
    ds.AddField("NOME", FieldType::String, 20);
    ds.Open();
    for (int id : {3, 1, 2}) {
        ds.Append();
        ds.FieldByName("ID").SetAsInteger(id);
        ds.Post();
    }
    ds.SetIndexFieldNames("ID");
    ds.OnFilterRecord += [](DataSet& d) {
        return d.FieldByName("ID").AsInteger() < 10;
    };
    ds.SetFiltered(true);

    QSignalSpy layout(&ds, &DataSet::layoutChanged);
    ds.First();
    ds.Edit();
    ds.FieldByName("ID").SetAsInteger(5); // moves to the end of the order
    ds.Post();
    EXPECT_GE(layout.count(), 1); // grids must redraw the new order
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 5);

    ds.Append();
    ds.FieldByName("ID").SetAsInteger(50); // outside the filter
    ds.Post();
    ASSERT_GE(ds.RecNo(), 1);
    ASSERT_FALSE(ds.FieldByName("ID").IsNull());
    ds.Edit(); // must not touch a missing record
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_F(DatasetEdgesTest, FailedOpeningClosesItsCursor) {
    Db().StartTransaction();
    Query q;
    q.SetFetchBlockSize(2);
    q.SQL().Add("select 1 / (g - 2) v from generate_series(1, 5) g");
    EXPECT_THROW(q.Open(), DatabaseError);
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(Scalar("select count(*) from pg_cursors where name like 'xelpa_cur_%'"), "0");
    EXPECT_NO_THROW(Db().Commit());
}

// Long blocks of wide rows, whose next rows arrive while the current ones are read: every row once and
// in order, and a failure among the rows asked for ahead ends the reading after the rows before them.
TEST_F(DatasetEdgesTest, LongBlocksReadOnWhileTheirNextRowsArrive) {
    struct Case {
        int block;
        int failsAt; // 0: no failure
        int loadedAtFailure;
    };
    const Case cases[] = {{500, 0, 0}, {5000, 0, 0}, {5000, 3000, 100}, {5000, 9000, 5100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.block << ", failing at " << c.failsAt);
        Query q;
        q.SetFetchBlockSize(c.block);
        q.SQL().Add(QStringLiteral("select g id, repeat('x', 60) || g nome, 1 / (g - %1) um "
                                   "from generate_series(1, 12000) g")
                        .arg(c.failsAt ? c.failsAt : -1));
        q.Open();
        Field& id = q.FieldByName(QStringLiteral("ID"));
        Field& nome = q.FieldByName(QStringLiteral("NOME"));
        int expected = 1;
        const auto readAll = [&] {
            for (; !q.Eof(); q.Next()) {
                ASSERT_EQ(id.AsInteger(), expected);
                ASSERT_EQ(nome.AsString(), QString(60, QLatin1Char('x')) + QString::number(expected));
                ++expected;
            }
        };
        if (c.failsAt) {
            EXPECT_THROW(readAll(), DatabaseError);
            EXPECT_EQ(q.LoadedRowCount(), c.loadedAtFailure);
            EXPECT_EQ(expected, c.loadedAtFailure + 1) << "every row before the failing block was read";
            EXPECT_FALSE(q.CanFetchMore());
        } else {
            readAll();
            EXPECT_EQ(expected, 12001);
        }
        q.Close();
        EXPECT_EQ(Scalar("select count(*) from generate_series(1, 3)"), "3") << "the session runs on";
        EXPECT_EQ(Scalar("select count(*) from pg_cursors where name like 'xelpa_cur_%'"), "0");
    }
}

// A whole result (block size 0) comes whole at its opening: every row in order, or the opening fails
// with the statement's own error and leaves no rows, cursor or transaction behind, alone, beside
// another list's cursor and inside a transaction. A statement that writes, from its first row or only
// from a later one, runs once and gives every row.
TEST_F(DatasetEdgesTest, AWholeResultComesWholeAtItsOpeningOrFailsThere) {
    const QString sql = QStringLiteral("select g id, repeat('x', 60) || g nome, 1 / (g - %1) um, "
                                       "case when g >= %2 then nextval('whole_read_seq') end n "
                                       "from generate_series(1, 12000) g");
    struct Case {
        const char* where;
        int failsAt;    // 0: no failure
        int writesFrom; // 0: no write
    };
    const Case cases[] = {{"alone", 0, 0},
                          {"alone", 50, 0},
                          {"alone", 9000, 0},
                          {"alone", 0, 1},
                          {"alone", 0, 5000},
                          {"beside a list", 0, 0},
                          {"beside a list", 9000, 0},
                          {"beside a list", 0, 5000},
                          {"in a transaction", 0, 0},
                          {"in a transaction", 9000, 0},
                          {"in a transaction", 0, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.where << ", failing at " << c.failsAt << ", writing from " << c.writesFrom);
        Sql("drop sequence if exists whole_read_seq");
        Sql("create sequence whole_read_seq");
        const QString where = QLatin1String(c.where);
        Query other;
        other.SetFetchBlockSize(10);
        other.SQL().Add(QStringLiteral("select g id from generate_series(1, 100) g"));
        if (where == QLatin1String("beside a list"))
            other.Open();
        if (where == QLatin1String("in a transaction"))
            Db().StartTransaction();
        Query q;
        q.SetFetchBlockSize(0);
        q.SQL().Add(sql.arg(c.failsAt ? c.failsAt : -1).arg(c.writesFrom ? c.writesFrom : 100000));
        if (c.failsAt) {
            try {
                q.Open();
                ADD_FAILURE() << "opened";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.SqlState(), QLatin1String("22012"))
                    << e.Message().toStdString(); // the division by zero
            }
            EXPECT_FALSE(q.Active());
            EXPECT_EQ(q.LoadedRowCount(), 0);
        } else {
            q.Open();
            EXPECT_EQ(q.LoadedRowCount(), 12000) << "every row is in at the opening";
            EXPECT_FALSE(q.CanFetchMore());
            Field& id = q.FieldByName(QStringLiteral("ID"));
            Field& nome = q.FieldByName(QStringLiteral("NOME"));
            Field& n = q.FieldByName(QStringLiteral("N"));
            int expected = 1;
            for (; !q.Eof(); q.Next(), ++expected) {
                ASSERT_EQ(id.AsInteger(), expected);
                ASSERT_EQ(nome.AsString(), QString(60, QLatin1Char('x')) + QString::number(expected));
                ASSERT_EQ(n.IsNull(), !c.writesFrom || expected < c.writesFrom);
            }
            EXPECT_EQ(expected, 12001);
        }
        q.Close();
        if (other.Active()) {
            int n = 0;
            for (; !other.Eof(); other.Next())
                ++n;
            EXPECT_EQ(n, 100) << "the list beside reads on";
            other.Close();
        }
        if (where == QLatin1String("in a transaction")) {
            // A failure inside undoes the statement alone: the transaction goes on to its commit.
            EXPECT_TRUE(Db().InTransaction());
            Db().Commit();
        }
        if (c.writesFrom) {
            EXPECT_EQ(Scalar("select last_value from whole_read_seq"), QString::number(12001 - c.writesFrom))
                << "the statement ran once";
        }
        EXPECT_EQ(Scalar("select count(*) from generate_series(1, 3)"), "3") << "the session runs on";
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_EQ(Scalar("select count(*) from pg_cursors where name like 'xelpa_cur_%'"), "0");
    }
}

// The session lost while rows asked for ahead are on their way: reading on reports the loss, it never
// waits on the closed socket.
TEST_F(DatasetEdgesTest, ASessionLostWhileItsNextRowsArriveEndsTheReading) {
    Connection other(nullptr, "LidaAdiante");
    other.Open(testsupport::TestConnInfo());
    const QString pid = QString::fromUtf8(PQgetvalue(other.Exec("select pg_backend_pid()").get(), 0, 0));
    Query q;
    q.SetDatabase(&other);
    q.SetFetchBlockSize(5000);
    q.SQL().Add(QStringLiteral("select g id, repeat('x', 60) || g nome from generate_series(1, 30000) g"));
    q.Open();
    for (int k = 0; k < 500 && !q.Eof(); ++k)
        q.Next();
    Sql("select pg_terminate_backend(" + pid + ")");
    for (int k = 0; k < 100 && Scalar("select count(*) from pg_stat_activity where pid = " + pid) != "0"; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_THROW(
        {
            for (; !q.Eof(); q.Next()) {
            }
        },
        DatabaseError);
    q.Close();
}

TEST_F(DatasetEdgesTest, IntegerReadingOfValuesOutsideItsRangeFails) {
    Query q;
    q.SQL().Add(
        "select 3000000000::bigint grande, 2147483647 limite, 1e20::numeric enorme, -5.5::numeric neg");
    q.Open();
    EXPECT_EQ(q.FieldByName("LIMITE").AsInteger(), 2147483647);
    EXPECT_EQ(q.FieldByName("GRANDE").AsLargeInt(), 3000000000LL);
    EXPECT_THROW(q.FieldByName("GRANDE").AsInteger(), DataSetError); // never a wrapped negative number
    EXPECT_THROW(q.FieldByName("ENORME").AsLargeInt(), DataSetError);
    EXPECT_EQ(q.FieldByName("NEG").AsInteger(), -6); // rounds half to even
}

TEST_F(DatasetEdgesTest, CommitAfterTheConnectionWasLostInATransactionFails) {
    Sql("DROP TABLE IF EXISTS tst_lost");
    Sql("CREATE TABLE tst_lost (id integer)");
    Connection other(nullptr, "Perdida");
    other.Open(testsupport::TestConnInfo());
    const QString pid = QString::fromUtf8(PQgetvalue(other.Exec("select pg_backend_pid()").get(), 0, 0));
    other.StartTransaction();
    other.Exec("insert into tst_lost values (1)");
    Sql("select pg_terminate_backend(" + pid + ")");
    // A caller that swallowed the failure of a later statement must not see the save as done.
    try {
        other.Exec("select 1");
    } catch (const DatabaseError&) {
    }
    EXPECT_TRUE(other.InTransaction());
    EXPECT_THROW(other.Commit(), DatabaseError);
    EXPECT_NO_THROW(other.Rollback()); // the server already undid it
    EXPECT_FALSE(other.InTransaction());
    EXPECT_EQ(Scalar("select count(*) from tst_lost"), "0");
}

TEST_F(DatasetEdgesTest, AConnectionServesOnlyTheThreadThatOwnsIt) {
    // Statements, datasets on the connection and a new session from another thread are refused
    // before they touch the libpq handle; the owning thread goes on as before.
    const QString refusal = "A conexão Data_Base só pode ser usada pela thread da interface, que a criou.";
    Query q;
    q.SQL().Add("select 1 um");
    QStringList errors;
    std::thread other([&] {
        const std::function<void()> uses[] = {
            [&] { Db().Exec("select 1"); },
            [&] { q.Open(); },
            [&] { Db().StartTransaction(); },
            [&] { Db().Rollback(); },
            [&] { Db().Open(testsupport::TestConnInfo()); },
        };
        for (const auto& use : uses) {
            try {
                use();
                errors << "accepted";
            } catch (const DataSetError& e) {
                errors << e.Message();
            }
        }
    });
    other.join();
    EXPECT_EQ(errors, QStringList(5, refusal));
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(Db().InTransaction());
    q.Open();
    EXPECT_EQ(q.FieldByName("UM").AsInteger(), 1);
}

} // namespace
