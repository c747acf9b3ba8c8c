// A cached apply of many rows of one kind writes them with one set-based statement: it must write
// exactly what the statement per row writes, and refuse the whole apply just as it does.
#include "platform/core/Decimal.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/SetApply.h"
#include "platform/db/SqlParser.h"
#include "support/DbFixture.h"

#include <functional>

using namespace db;

namespace {

// Checks the statement rewriting on text alone, with no fixture and no server. An empty result
// from SetBasedStatement means the text was refused, so the table of cases only compares
// emptiness. The two checks at the end look at what an accepted text becomes.
TEST(SetBasedStatementTest, TurnsOnlyPlainOneRowStatementsIntoSetBasedOnes) {
    struct Case {
        const char* sql;
        UpdateKind kind;
        bool turned;
    };
    // A refused text mostly adds one feature to an accepted shape: a subquery, RETURNING, no
    // WHERE, a second statement, a dollar-quoted or E'' literal, USING, ON CONFLICT, a second
    // VALUES row, DEFAULT, or SELECT in place of VALUES. The coalesce calls are accepted, so
    // parentheses alone are no ground for refusal. The last text is the accepted delete again,
    // refused because the kind passed with it is Modify.
    const Case cases[] = {
        {"update t set a = $1, b = coalesce($2, 0) where id = $3", UpdateKind::Modify, true},
        {"update t set a = (select max(x) from u where u.k = $1) where id = $2", UpdateKind::Modify, false},
        {"update t set a = $1 where id = $2 returning a", UpdateKind::Modify, false},
        {"update t set a = $1", UpdateKind::Modify, false},
        {"update t set a = $1 where id = $2; delete from t", UpdateKind::Modify, false},
        {"update t set a = $$x$$ where id = $1", UpdateKind::Modify, false},
        {"update t set a = 'it''s $1' where id = $1", UpdateKind::Modify, true},
        {"update t set a = E'\\'' where id = $1", UpdateKind::Modify, false},
        {"delete from t where id = $1", UpdateKind::Delete, true},
        {"delete from t using u where t.id = $1", UpdateKind::Delete, false},
        {"insert into t (a, b) values ($1, coalesce($2, 0))", UpdateKind::Insert, true},
        {"insert into t (a, b) values ($1, $2) on conflict do nothing", UpdateKind::Insert, false},
        {"insert into t (a, b) values ($1, $2), ($3, $4)", UpdateKind::Insert, false},
        {"insert into t (a, b) values (default, $1)", UpdateKind::Insert, false},
        {"insert into t (a) select $1", UpdateKind::Insert, false},
        {"delete from t where id = $1", UpdateKind::Modify, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString set = SetBasedStatement(QString::fromUtf8(c.sql), c.kind, 2);
        EXPECT_EQ(!set.isEmpty(), c.turned) << set.toStdString();
    }
    // The literal keeps its text; only the placeholders become staged columns.
    const QString set =
        SetBasedStatement(QStringLiteral("update t set a = 'it''s $1' where id = $1"), UpdateKind::Modify, 1);
    // The literal holds the same $1 as the real placeholder. Replacing it there would change the
    // data written, not just the form of the statement.
    EXPECT_TRUE(set.contains(QLatin1String("set a = 'it''s $1'")));
    EXPECT_TRUE(set.contains(QLatin1String("where id = xelpa_lote.p1")));
}

class SetApplyTest : public testsupport::DbTest {
protected:
    // Twice kSetBasedRows, so the single apply to table a carries more rows than that constant.
    // The tests also need it to be at least 17, the key moved away in the last one, and at most
    // 1000, so that id + 1000 never meets a key still waiting to be changed.
    static constexpr int kRows = 2 * kSetBasedRows;

    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be looked
        // at here before any SQL is run.
        if (!IsSkipped())
            resetTables();
    }

    // Gives both tables the same starting rows, keys 1 to kRows; row 2 is 2, n2, 2.0002,
    // 2026-01-03 and a Null obs. Tests call it again before each case, because a case leaves its
    // tables changed.
    void resetTables() {
        for (const char* t : {"tst_set_a", "tst_set_b"}) {
            const QString table = QString::fromLatin1(t);
            Sql(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
            Sql(QStringLiteral(
                    "CREATE TABLE %1 (id integer primary key, nome varchar(30), valor numeric(15,4), "
                    "dia date, obs text)")
                    .arg(table));
            Sql(QStringLiteral("INSERT INTO %1 SELECT g, 'n' || g, g * 1.0001, date '2026-01-01' + g, NULL "
                               "FROM generate_series(1, %2) g")
                    .arg(table)
                    .arg(kRows));
        }
    }

    // Opens q on the table with cached updates and one statement for each kind of change. The
    // update object is passed by address, so the caller keeps upd alive through the applies.
    void prepare(Query& q, UpdateSql& upd, const QString& table) {
        q.SQL().Add(QStringLiteral("select id, nome, valor, dia, obs from %1 order by id").arg(table));
        // The coalesce makes the insert more than a plain copy of values: a Null VALOR is stored
        // as 0.0000, while the update below stores it as Null.
        upd.InsertSQL.Add(QStringLiteral("insert into %1 (id, nome, valor, dia, obs) values (:ID, :NOME, "
                                         "coalesce(:VALOR, 0), :DIA, :OBS)")
                              .arg(table));
        // The new and the old key are separate parameters, so a row whose key changes is still
        // found: for key 5 becoming 1005, ID is 1005 and OLD_ID is 5.
        upd.ModifySQL.Add(QStringLiteral("update %1 set id = :ID, nome = :NOME, valor = :VALOR, dia = :DIA, "
                                         "obs = :OBS where id = :OLD_ID")
                              .arg(table));
        upd.DeleteSQL.Add(QStringLiteral("delete from %1 where id = :OLD_ID").arg(table));
        q.SetUpdateObject(&upd);
        q.SetCachedUpdates(true);
        q.Open();
    }

    // Applies what is pending in one transaction. A failure rolls everything back and is rethrown
    // with its own type for the test to catch. CommitUpdates comes after the database commit, so
    // the changes count as applied only once they are stored.
    static void apply(Query& q) {
        q.Database()->StartTransaction();
        try {
            q.ApplyUpdates();
        } catch (...) {
            q.Database()->Rollback();
            throw;
        }
        q.Database()->Commit();
        q.CommitUpdates();
    }

    // Joins the whole table into one text, ordered by key so that physical row order plays no
    // part. concat_ws leaves out Null arguments, so without the coalesce calls a Null would vanish
    // and the later values would shift; the marker also tells Null from an empty text.
    QString rows(const char* table) {
        return Scalar(QStringLiteral("select string_agg(concat_ws('|', id, coalesce(nome, '<null>'), "
                                     "coalesce(valor::text, '<null>'), coalesce(dia::text, '<null>'), "
                                     "coalesce(obs, '<null>')), ' / ' order by id) from %1")
                          .arg(QString::fromLatin1(table)));
    }

    // Applies the changes to table a in one apply and to table b one row per apply (the statement per
    // row), and returns the rows of table a; the two tables must agree.
    using Change = std::function<void(Query&, const std::function<void()>& changed)>;
    QString compare(const Change& change) {
        Query a, b;
        UpdateSql ua, ub;
        prepare(a, ua, QStringLiteral("tst_set_a"));
        prepare(b, ub, QStringLiteral("tst_set_b"));
        // The fixture's statements do take the set-based form, typed by the server.
        for (UpdateKind k : {UpdateKind::Modify, UpdateKind::Insert, UpdateKind::Delete}) {
            const ParsedSql row = ParseSql(ua.SQL(k).Text());
            const auto count = row.names.size();
            // Without this check, a statement refused for the set-based form could leave both
            // tables written row by row, and their agreement would prove nothing.
            EXPECT_FALSE(SetBasedStatement(row.text, k, int(count)).isEmpty());
            // Zero leaves a parameter's type to the server; one array type must come back for each
            // parameter.
            EXPECT_EQ(Db().ArrayParamTypes(row.text, std::vector<unsigned>(size_t(count), 0)).size(),
                      size_t(count));
        }
        // The same changes run twice. For a the callback does nothing, so they pile up until the
        // single apply below; for b it applies after every change, so each apply holds one row.
        change(a, [] {});
        change(b, [&b] { apply(b); });
        apply(a);
        const QString written = rows("tst_set_a");
        EXPECT_EQ(written, rows("tst_set_b"));
        return written;
    }
};

// Texts that the array form must carry unchanged: quotes, backslashes, braces, commas, blanks,
// the word NULL and letters outside ASCII.
const char* const kTexts[] = {
    "a \"quoted\" name", "back\\slash", "{braces}, commas", "  blanks  ", "NULL", "açúcar", "it's"};

// Fills the current row from i, with id as its key. Nulls come at periods of 5, 7 and 3, so they
// fall together in varying combinations. For i = 8: NOME is back\slash, VALOR -12345678901.0008,
// DIA 2027-03-08 and OBS the text NULL, which must not turn into a real Null.
void setRow(Query& q, int i, int id) {
    q.FieldByName("ID").SetAsInteger(id);
    const int kinds = int(std::size(kTexts));
    if (i % 5 == 0)
        q.FieldByName("NOME").Clear();
    else
        q.FieldByName("NOME").SetAsString(QString::fromUtf8(kTexts[i % kinds]));
    // Eleven whole digits and four decimals fill numeric(15,4) completely. The zero padding keeps
    // i in the last places: 8 gives .0008, not .8.
    if (i % 7 == 0)
        q.FieldByName("VALOR").Clear();
    else
        q.FieldByName("VALOR").SetAsBCD(
            core::Decimal::FromString(QStringLiteral("-12345678901.%1").arg(i, 4, 10, QLatin1Char('0'))));
    if (i % 3 == 0)
        q.FieldByName("DIA").Clear();
    else
        q.FieldByName("DIA").SetAsDateTime(QDateTime(QDate(2027, 2, 28).addDays(i), QTime()));
    q.FieldByName("OBS").SetAsString(QString::fromUtf8(kTexts[(i + 3) % kinds]));
}

// The array types are the server's for each text and the types given, asked once and then kept: a
// statement given other types is asked of the server again, not answered with another's types.
TEST_F(SetApplyTest, ParameterArrayTypesAreTheServersForEachTextAndTypesGiven) {
    const QString sql = QStringLiteral("update tst_set_a set obs = $1 where id = $2");
    constexpr unsigned kText = 25, kInt4 = 23, kNumeric = 1700;
    const std::vector<unsigned> inferred = Db().ArrayParamTypes(sql, {0, 0});
    const std::vector<unsigned> given = Db().ArrayParamTypes(sql, {kText, kNumeric});
    EXPECT_EQ(inferred, std::vector<unsigned>({1009, 1007}))
        << "text[] and integer[] as the table types them";
    EXPECT_EQ(given, std::vector<unsigned>({1009, 1231})) << "text[] and numeric[] as given";
    // The two type lists alternate over one text, so an answer kept by text alone would give one
    // of them the other's types.
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(Db().ArrayParamTypes(sql, {0, 0}), inferred);
        EXPECT_EQ(Db().ArrayParamTypes(sql, {kText, kNumeric}), given);
    }
    EXPECT_EQ(Db().ArrayParamTypes(sql, {kText, kInt4}), std::vector<unsigned>({1009, 1007}));
}

TEST_F(SetApplyTest, ManyRowsOfOneKindWriteWhatTheStatementPerRowWrites) {
    if (IsSkipped())
        return;
    struct Case {
        const char* what;
        Change change;
        int rowsAfter;
    };
    const Case cases[] = {
        {"modifications, every key changed",
         [](Query& q, const std::function<void()>& changed) {
             for (int id = 1; id <= kRows; ++id) {
                 // A failed ASSERT leaves only this lambda; compare still goes on to apply and
                 // compare what was changed so far.
                 ASSERT_TRUE(q.Locate("ID", id));
                 q.Edit();
                 setRow(q, id, id + 1000);
                 q.Post();
                 changed();
             }
         },
         kRows},
        {"inserts",
         [](Query& q, const std::function<void()>& changed) {
             for (int i = 1; i <= kRows; ++i) {
                 q.Append();
                 setRow(q, i, 5000 + i);
                 q.Post();
                 changed();
             }
         },
         2 * kRows},
        {"deletes",
         [](Query& q, const std::function<void()>& changed) {
             // Key 1 is left in place, so the text of the remaining rows is not empty when checked
             // below.
             for (int id = 2; id <= kRows; id += 1) {
                 ASSERT_TRUE(q.Locate("ID", id));
                 q.Delete();
                 changed();
             }
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetTables();
        const QString written = compare(c.change);
        // Agreement between the tables would also hold if neither had been written; the count
        // shows that the changes arrived.
        EXPECT_EQ(Scalar("select count(*) from tst_set_a"), QString::number(c.rowsAfter));
        EXPECT_FALSE(written.isEmpty());
    }
}

TEST_F(SetApplyTest, ARowNoLongerFoundByItsKeyFailsTheWholeApplyAndKeepsNothing) {
    if (IsSkipped())
        return;
    struct Case {
        const char* what;
        bool deletes;
    };
    for (const Case& c : {Case{"modifications", false}, Case{"deletes", true}}) {
        SCOPED_TRACE(c.what);
        resetTables();
        Query q;
        UpdateSql upd;
        prepare(q, upd, QStringLiteral("tst_set_a"));
        for (int id = 1; id <= kRows; ++id) {
            ASSERT_TRUE(q.Locate("ID", id));
            if (c.deletes) {
                q.Delete();
            } else {
                q.Edit();
                q.FieldByName("NOME").SetAsString(QStringLiteral("novo"));
                q.Post();
            }
        }
        const QString before = rows("tst_set_a");
        // Runs after q has read the rows and holds its changes, so the pending change for OLD_ID
        // 17 matches no row while the others still match theirs.
        Sql("UPDATE tst_set_a SET id = 9999 WHERE id = 17"); // changed meanwhile by another session
        const QString changed = rows("tst_set_a");
        // Matching no row is no error for the server, so the expected exception is the dataset's.
        EXPECT_THROW(apply(q), DataSetError);
        // Compared with the state after the key was moved: the rows that did match must be
        // unchanged too. The last check confirms that the move really altered the table.
        EXPECT_EQ(rows("tst_set_a"), changed);
        EXPECT_NE(changed, before);
    }
}

} // namespace
