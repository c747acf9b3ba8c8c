/*
 * Drives the dataset classes against a real database session and checks what a screen would see:
 * field values and Nulls, the order of events, cached changes applied or undone, rows fetched in
 * blocks, and lists read again in place. The database tests start from a freshly made three-row
 * table, change it through a query or directly with SQL, and then compare the dataset's state with
 * what the server answers. Saving follows one sequence: edit and post into the cache, apply inside
 * a transaction, commit the transaction, and then confirm the cache. The last test needs no server
 * and works on an in-memory dataset.
 */
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/RowGuard.h"
#include "support/DbFixture.h"

#include <QSignalSpy>
#include <libpq-fe.h>

using namespace db;

namespace {

// Gives each test its own copy of tst_item and builds the editable query over it. The query gets
// only a raw pointer to the update object held in upd, so upd must outlive it: a query local to
// the test body is destroyed before the fixture. A second itemQuery call in the same test would
// replace upd and leave the first query pointing at a destroyed object.
class DatasetTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // statements below would still run in a test already marked as skipped.
        if (IsSkipped())
            return;
        Sql("DROP TABLE IF EXISTS tst_item");
        Sql("CREATE TABLE tst_item (id numeric(12) primary key, nome varchar(40), valor numeric(15,2), "
            "data timestamp(0), obs text, qtd integer)");
        // The rows are chosen for their gaps: OBS is null in row 1 and empty text in row 2, VALOR
        // and DATA are null in row 2, and NOME is null in row 3. Tests count on these positions,
        // so a change here reaches many expectations.
        Sql("INSERT INTO tst_item VALUES (1, 'um', 10.5, '2026-01-31 00:00:00', null, 1), "
            "(2, 'dois', null, null, '', 2), (3, null, 3.25, '2026-02-01 13:45:10', 'x', 3)");
    }

    // An editable query over tst_item with an update object.
    std::unique_ptr<Query> itemQuery(bool cached) {
        auto q = std::make_unique<Query>();
        q->setObjectName("Q_Item");
        q->SQL().Add("select id, nome, valor, data, obs from tst_item order by id");
        upd = std::make_unique<UpdateSql>();
        upd->InsertSQL.Add(
            "insert into tst_item (id, nome, valor, data, obs) values (:ID, :NOME, :VALOR, :DATA, :OBS)");
        upd->ModifySQL.Add(
            "update tst_item set id = :ID, nome = :NOME, valor = :VALOR, data = :DATA, obs = :OBS");
        // The row is found by OLD_ID, the key as it was read, while the SET list writes ID. With
        // :ID here, a changed key would look for a row that does not exist yet.
        upd->ModifySQL.Add(" where id = :OLD_ID");
        upd->DeleteSQL.Add("delete from tst_item where id = :OLD_ID");
        q->SetUpdateObject(upd.get());
        // With cached false, Post writes to the server at once; with true, the changes wait in the
        // query until ApplyUpdates.
        q->SetCachedUpdates(cached);
        return q;
    }
    std::unique_ptr<UpdateSql> upd;
};

TEST_F(DatasetTest, ReadsTypesAndKeepsNullApartFromEmptyText) {
    Query q;
    q.SQL().Add(
        "select id, nome, valor, data, obs, qtd, '' as vazio from tst_item where id >= :MIN order by id");
    q.ParamByName("MIN").SetAsInteger(1);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldByName("id").DataType(), FieldType::BCD);
    EXPECT_EQ(q.FieldByName("QTD").DataType(), FieldType::Integer);
    EXPECT_EQ(q.FieldByName("DATA").DataType(), FieldType::DateTime);
    EXPECT_EQ(q.Fields(0).FieldName(), "ID"); // unquoted names read in upper case

    q.First();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "um");
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 10.5);
    EXPECT_EQ(q.FieldByName("DATA").AsString(), "31/01/2026");
    EXPECT_TRUE(q.FieldByName("OBS").IsNull());
    EXPECT_FALSE(q.FieldByName("OBS").AsVariant().isValid()); // Null is an invalid variant, not ""
    EXPECT_FALSE(q.FieldByName("VAZIO").IsNull());            // the server's empty text stays text

    q.Next();
    EXPECT_TRUE(q.FieldByName("VALOR").IsNull());
    // A Null number reads as 0.0, so only IsNull tells it from a stored zero.
    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 0.0);
    EXPECT_FALSE(q.FieldByName("OBS").IsNull());
    q.Next();
    EXPECT_EQ(q.FieldByName("DATA").AsString(), "01/02/2026 13:45:10");
    // The third Next after First finds no fourth row, which is what sets Eof.
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3); // Eof stays on the last record
}

TEST_F(DatasetTest, BindsParametersByTypeAndNullAsNull) {
    Query q;
    // The parameter appears twice but is set once by name. Bound as Null, the second half of the
    // condition matches row 3, the one without a name; bound as 'dois', the first half matches row
    // 2. Both counts are therefore 1, for different rows.
    q.SQL().Add("select count(*) from tst_item where (nome = :NOME or (:NOME is null and nome is null))");
    q.ParamByName("NOME").SetAsString("");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1); // an empty text binds as Null
    q.Close();
    q.ParamByName("NOME").SetAsString("dois");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);

    Query t;
    t.SQL().Add("select :F + 0.1 f, :D::date + 1 d, :I * 2 i, :DT dt, :B b");
    t.ParamByName("F").SetAsFloat(0.2);
    t.ParamByName("D").SetAsDate(QDate(2026, 12, 31));
    t.ParamByName("I").SetAsInteger(21);
    t.ParamByName("DT").SetAsDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    t.ParamByName("B").Clear();
    t.Open();
    // Added as binary doubles, 0.2 + 0.1 would give 0.30000000000000004, so the text "0.3" shows
    // that the float parameter takes part in the sum as a decimal.
    EXPECT_EQ(t.FieldByName("F").AsString(), "0.3"); // exact decimal, no binary noise
    EXPECT_EQ(t.FieldByName("D").AsDateTime().date(), QDate(2027, 1, 1));
    EXPECT_EQ(t.FieldByName("I").AsInteger(), 42);
    EXPECT_EQ(t.FieldByName("DT").AsDateTime(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_TRUE(t.FieldByName("B").IsNull());

    // A parameter that was never given a value stops the opening and leaves the query closed. It
    // is not taken for Null: that has to be asked for, as Clear does for B above.
    Query missing;
    missing.SQL().Add("select :NUNCA");
    EXPECT_THROW(missing.Open(), DataSetError);
    EXPECT_FALSE(missing.Active());
}

TEST_F(DatasetTest, EventsFireInTheOriginalOrder) {
    auto q = itemQuery(true);
    QStringList log;
    // Builds a handler that writes its own name to the log. The name is captured by value because
    // the handler outlives this call; the log is captured by reference and must live as long as
    // the query can raise events.
    auto rec = [&log](const char* name) {
        return [&log, name](DataSet&) {
            log << name;
        };
    };
    q->BeforeOpen += rec("BeforeOpen");
    q->AfterOpen += rec("AfterOpen");
    q->BeforeScroll += rec("BeforeScroll");
    q->AfterScroll += rec("AfterScroll");
    q->BeforeInsert += rec("BeforeInsert");
    q->AfterInsert += rec("AfterInsert");
    q->OnNewRecord += rec("OnNewRecord");
    q->BeforeEdit += rec("BeforeEdit");
    q->AfterEdit += rec("AfterEdit");
    q->BeforePost += rec("BeforePost");
    q->AfterPost += rec("AfterPost");
    q->BeforeCancel += rec("BeforeCancel");
    q->AfterCancel += rec("AfterCancel");
    q->BeforeDelete += rec("BeforeDelete");
    q->AfterDelete += rec("AfterDelete");
    q->Open();
    q->FieldByName("NOME").OnValidate += [&log](Field&) {
        log << "OnValidate";
    };
    q->FieldByName("NOME").OnChange += [&log](Field&) {
        log << "OnChange";
    };
    EXPECT_EQ(log, QStringList({"BeforeOpen", "AfterOpen", "AfterScroll"}));

    log.clear();
    q->Edit();
    q->FieldByName("NOME").SetAsString("novo");
    q->Post();
    EXPECT_EQ(log,
              QStringList({"BeforeEdit", "AfterEdit", "OnValidate", "OnChange", "BeforePost", "AfterPost"}));

    log.clear();
    // Insert moves to a new record and Cancel moves back, so both raise the scroll pair. The edit
    // cancelled further down stays on its record and raises none.
    q->Insert();
    q->Cancel();
    EXPECT_EQ(log, QStringList({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                "BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}));

    log.clear();
    q->Edit();
    q->Cancel();
    EXPECT_EQ(log, QStringList({"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));

    log.clear();
    q->Delete();
    EXPECT_EQ(log, QStringList({"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));

    log.clear();
    q->Next();
    EXPECT_EQ(log, QStringList({"BeforeScroll", "AfterScroll"}));
}

TEST_F(DatasetTest, ValidationRefusalKeepsOldValueAndCancelRestoresRow) {
    auto q = itemQuery(true);
    q->Open();
    // The handler runs before the value is stored, and its exception travels out of SetAsString.
    // The field therefore still reads "um" after the refusal, and the record stays in edit, ready
    // for the next value.
    q->FieldByName("NOME").OnValidate += [](Field& f) {
        if (f.AsString() == "ruim")
            throw core::Exception("Nome inválido");
    };
    q->Edit();
    EXPECT_THROW(q->FieldByName("NOME").SetAsString("ruim"), core::Exception);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "um");
    q->FieldByName("NOME").SetAsString("bom");
    EXPECT_EQ(q->FieldByName("NOME").OldValue().toString(), "um");
    EXPECT_EQ(q->FieldByName("NOME").NewValue().toString(), "bom");
    EXPECT_TRUE(q->FieldByName("NOME").Modified());
    EXPECT_FALSE(q->FieldByName("VALOR").Modified());
    q->Cancel();
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "um");
    EXPECT_EQ(q->State(), DataSetState::Browse);

    q->Edit();
    q->FieldByName("NOME").SetAsString("");
    EXPECT_TRUE(q->FieldByName("NOME").IsNull()); // an empty text is stored as Null
}

TEST_F(DatasetTest, CachedUpdatesApplyInOneTransactionWithOldValues) {
    // One change of each kind goes through a single apply: row 1 becomes 10, row 4 is inserted and
    // row 2 is deleted. With the untouched row 3, whose null name prints as '-', the server must
    // end with 3, 4 and 10.
    auto q = itemQuery(true);
    q->Open();
    q->Edit();
    q->FieldByName("ID").SetAsInteger(10); // key change: the update finds the row by its old key
    q->FieldByName("NOME").SetAsString("dez");
    q->Post();
    q->Append();
    q->FieldByName("ID").SetAsInteger(4);
    q->FieldByName("NOME").SetAsString("quatro");
    q->Post();
    ASSERT_TRUE(q->Locate("ID", 2));
    q->Delete();
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(Scalar("select count(*) from tst_item"), "3"); // nothing written before applying

    Db().StartTransaction();
    q->ApplyUpdates();
    Db().Commit();
    // CommitUpdates comes after the database commit because it makes the cached changes the new
    // old values and ends their pending state. Called earlier, a failing commit would leave
    // nothing to apply again.
    q->CommitUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Scalar("select string_agg(id || ':' || coalesce(nome, '-'), ',' order by id) from tst_item"),
              "3:-,4:quatro,10:dez");
    // The edited record keeps its place at the head of the list although its key is now 10, since
    // the rows are not sorted again until they are read again.
    q->First();
    EXPECT_EQ(q->FieldByName("ID").OldValue().toDouble(), 10.0); // confirmed values become old values
}

TEST_F(DatasetTest, FailedApplyLeavesNoRowsAndRecordStaysEditable) {
    // The save protocol: start, post, apply, commit; on error roll back and return to editing.
    auto q = itemQuery(true);
    q->Open();
    q->Append();
    q->FieldByName("ID").SetAsInteger(50);
    q->FieldByName("NOME").SetAsString("cinquenta");
    q->Post();
    q->Append();
    q->FieldByName("ID").SetAsInteger(1); // duplicate key: the second insert fails
    q->FieldByName("NOME").SetAsString("repetido");

    Db().StartTransaction();
    try {
        q->Post();
        q->ApplyUpdates();
        Db().Commit();
        FAIL() << "the duplicate key must fail";
    } catch (const DatabaseError& e) {
        // SQLSTATE 23505 is PostgreSQL's code for a unique violation. Row 50 had already been
        // inserted when row 1 failed, so the rollback is what removes it, and Edit then takes the
        // posted record back into editing.
        EXPECT_EQ(e.SqlState(), "23505");
        Db().Rollback();
        q->Edit();
    }
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Scalar("select count(*) from tst_item where id in (50)"), "0");
    EXPECT_EQ(q->State(), DataSetState::Edit);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "repetido"); // the user's values are still there
    EXPECT_TRUE(q->UpdatesPending());

    // Corrected, the same cache applies cleanly.
    q->FieldByName("ID").SetAsInteger(51);
    // The second attempt sends both inserts again, 50 as well as 51, because the failed apply left
    // the whole cache pending. Had row 50 been marked as applied the first time, it would be
    // missing from the table now.
    Db().StartTransaction();
    q->Post();
    q->ApplyUpdates();
    Db().Commit();
    q->CommitUpdates();
    EXPECT_EQ(Scalar("select string_agg(id::text, ',' order by id) from tst_item where id >= 50"), "50,51");
}

// The query is not cached, so Post runs the UPDATE itself. With row 1 deleted by other means the
// statement succeeds on the server but matches no row, and that has to surface as
// RecordChangedError, with the record still in edit, instead of passing for a save.
TEST_F(DatasetTest, UpdateOfAVanishedRowFails) {
    auto q = itemQuery(false);
    q->Open();
    Sql("delete from tst_item where id = 1");
    q->Edit();
    q->FieldByName("NOME").SetAsString("fantasma");
    try {
        q->Post();
        ADD_FAILURE() << "the post must fail: no row matched";
    } catch (const RecordChangedError& e) {
        EXPECT_TRUE(e.Deleted()); // said as deleted by another user
    }
    EXPECT_EQ(q->State(), DataSetState::Edit);
}

TEST_F(DatasetTest, StatementErrorInsideTransactionKeepsEarlierWork) {
    Db().StartTransaction();
    Sql("insert into tst_item (id, nome) values (7, 'sete')");
    // PostgreSQL refuses every further statement in a transaction once one has failed. The insert
    // of row 8 and the commit can only work if the failed statement is undone on its own, leaving
    // row 7 in place.
    EXPECT_THROW(Sql("insert into tst_item (id, nome) values (7, 'de novo')"), DatabaseError);
    Sql("insert into tst_item (id, nome) values (8, 'oito')");
    Db().Commit();
    EXPECT_EQ(Scalar("select string_agg(nome, ',' order by id) from tst_item where id in (7, 8)"),
              "sete,oito");
}

TEST_F(DatasetTest, CommitOfAnAbortedTransactionIsReportedAsFailure) {
    Db().StartTransaction();
    Sql("insert into tst_item (id) values (90)");
    // An error outside the statement guard (a raw server-side abort) poisons the transaction.
    PQclear(PQexec(Db().Handle(), "select 1/0"));
    // The server answers COMMIT on an aborted transaction with a rollback and no error, so the
    // failure has to be read from that answer. Although Commit throws, the transaction is over
    // afterwards and needs no Rollback.
    EXPECT_THROW(Db().Commit(), DatabaseError);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Scalar("select count(*) from tst_item where id = 90"), "0");
}

// The opening reads a screen's rows and the next fetches whole blocks: every row once and in order,
// whatever side of the first page or of a block it falls on.
TEST_F(DatasetTest, EveryRowOnceAroundTheFirstPageAndTheBlocks) {
    // The sizes sit on both sides of each boundary: 99, 100 and 101 around the first page, 599,
    // 600 and 601 around 100 + 500, and 1601 is one row past 100 + 3 × 500. A row lost or repeated
    // where two fetches meet shows up as a wrong number in the loop.
    for (const int linhas : {99, 100, 101, 599, 600, 601, 1601}) {
        SCOPED_TRACE(linhas);
        Query q;
        q.SQL().Add(QStringLiteral("select g id from generate_series(1, %1) g order by g").arg(linhas));
        q.Open();
        EXPECT_EQ(q.LoadedRowCount(), std::min(linhas, 100)) << "a screen's rows first";
        Field& id = q.FieldByName(QStringLiteral("ID"));
        int esperado = 1;
        for (; !q.Eof(); q.Next())
            ASSERT_EQ(id.AsInteger(), esperado++);
        // The counter starts at 1 and grows once per row, so it ends one above the number of rows
        // seen. This catches a list that ends early, which the check inside the loop cannot.
        EXPECT_EQ(esperado - 1, linhas);
        q.Close();
        EXPECT_EQ(Scalar("select count(*) from generate_series(1, 3)"), "3") << "the session runs on";
    }
}

TEST_F(DatasetTest, LargeResultIsFetchedIncrementally) {
    Query q;
    q.SetFetchBlockSize(100);
    q.SQL().Add("select g id, 'linha ' || g nome from generate_series(1, 2500) g order by g");
    q.Open();
    EXPECT_EQ(q.LoadedRowCount(), 100);
    EXPECT_TRUE(q.CanFetchMore());
    for (int i = 0; i < 150; ++i)
        q.Next();
    // Starting on row 1, 150 steps lead to row 151. That lies in the second block of 100, so
    // exactly 200 rows are loaded by then.
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 151);
    EXPECT_EQ(q.LoadedRowCount(), 200);

    // A rollback would drop a cursor declared in the transaction: the rows are read first.
    Db().StartTransaction();
    Query t;
    t.SetFetchBlockSize(100);
    t.SQL().Add("select g from generate_series(1, 1000) g");
    t.Open();
    Db().Rollback();
    // Only 100 of the 1000 rows were loaded when Rollback was called, so the other 900 must have
    // been read before the cursor went away. The query q, opened before the transaction, is not
    // disturbed by it and goes on to its 2500 rows.
    EXPECT_EQ(t.RecordCount(), 1000);

    EXPECT_EQ(q.RecordCount(), 2500);
    q.Last();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "linha 2500");
}

TEST_F(DatasetTest, LocateBookmarksAndReopenKeepFieldsAndHandlers) {
    auto q = itemQuery(false);
    q->Open();
    Field* nome = &q->FieldByName("NOME");
    int changes = 0;
    nome->OnChange += [&changes](Field&) {
        ++changes;
    };
    EXPECT_TRUE(q->Locate("NOME", "DOIS", LocateOption::CaseInsensitive));
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);
    // Several fields are separated by semicolons, and the values follow in the same order. An
    // invalid QVariant looks for Null, so this matches row 3, whose name is null.
    EXPECT_TRUE(q->Locate("ID;NOME", QVariantList{3, QVariant()}));
    const Bookmark b = q->GetBookmark();
    q->First();
    ASSERT_TRUE(q->BookmarkValid(b));
    q->GotoBookmark(b);
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 3);
    EXPECT_FALSE(q->Locate("NOME", "nenhum"));
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 3); // a failed Locate does not move

    q->Close();
    q->Open();
    // Comparing addresses proves that reopening keeps the same Field object. Code may hold on to a
    // field pointer across Close and Open, and the OnChange handler attached before is still there
    // to count the one change below.
    EXPECT_EQ(&q->FieldByName("NOME"), nome);
    q->Edit();
    nome->SetAsString("outro");
    EXPECT_EQ(changes, 1);
    q->Cancel();
}

// A refresh reads the rows again without closing: fields, their settings and handlers stay, no open
// or close event runs, the views are told once, and what was pending or being edited is dropped, as a
// reopening drops it.
TEST_F(DatasetTest, ARefreshReadsTheRowsAgainInPlace) {
    auto q = itemQuery(true);
    q->Open();
    Field* nome = &q->FieldByName("NOME");
    EXPECT_EQ(q->FindField("nOmE"), nome);
    EXPECT_EQ(q->FindField("ausente"), nullptr);
    q->FieldByName("VALOR").DisplayFormat = "#,##0.00";
    QStringList log;
    // The first pair spells out the type so that the list can be deduced; the braced ones follow
    // it. The init-capture name = name copies the structured binding, which C++17 does not let a
    // lambda capture directly.
    for (auto [event, name] : {std::pair{&q->BeforeOpen, "BeforeOpen"},
                               {&q->AfterOpen, "AfterOpen"},
                               {&q->BeforeClose, "BeforeClose"},
                               {&q->AfterClose, "AfterClose"},
                               {&q->AfterScroll, "AfterScroll"}})
        *event += [&log, name = name](DataSet&) {
            log << name;
        };
    QList<DataNotice::Kind> notices;
    q->Observers += [&notices](const DataNotice& n) {
        notices << n.kind;
    };
    struct Case {
        const char* name;
        bool editing; // the current record is being edited when the rows are read again
    };
    // Both cases lose the text "pendente", but an edit under way also has to leave the edit state,
    // hence the extra State notice ahead of Layout. The server's change to row 3 proves that the
    // rows really were read again.
    for (const Case c : {Case{"a change pending", false}, Case{"an edit under way", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(q->Locate("ID", 2));
        q->Edit();
        nome->SetAsString("pendente");
        if (!c.editing)
            q->Post();
        Sql("UPDATE tst_item SET valor = valor + 1 WHERE id = 3");
        log.clear();
        notices.clear();
        q->Refresh();
        EXPECT_EQ(log, QStringList({"AfterScroll"}));
        EXPECT_EQ(notices, c.editing ? QList<DataNotice::Kind>({DataNotice::State, DataNotice::Layout})
                                     : QList<DataNotice::Kind>({DataNotice::Layout}));
        EXPECT_EQ(q->State(), DataSetState::Browse);
        EXPECT_FALSE(q->UpdatesPending());
        EXPECT_EQ(q->RecNo(), 1);
        EXPECT_EQ(&q->FieldByName("NOME"), nome);
        EXPECT_EQ(q->FieldByName("VALOR").DisplayFormat.Text(), "#,##0.00");
        ASSERT_TRUE(q->Locate("ID", 2));
        EXPECT_EQ(nome->AsString(), "dois");
        ASSERT_TRUE(q->Locate("ID", 3));
        EXPECT_EQ(q->FieldByName("VALOR").AsString(), Scalar("SELECT valor FROM tst_item WHERE id = 3"));
    }
    // A statement that fails leaves the list closed, as a reopening would.
    Sql("ALTER TABLE tst_item RENAME COLUMN obs TO observacao");
    // Renaming the column breaks the query's own SELECT, so the failure comes from the server
    // while the rows are being read again.
    EXPECT_THROW(q->Refresh(), DatabaseError);
    EXPECT_FALSE(q->Active());
}

// A refresh of values puts what a narrower read returns into the rows held, by key: the rows stay as
// read (no pending change, no event of edit or post, the current row kept, the columns it does not
// read as they were) and the views hear one values notice. Any mismatch reads the whole list instead.
TEST_F(DatasetTest, ARefreshOfValuesPutsThemIntoTheRowsHeld) {
    auto q = itemQuery(true);
    q->Open();
    Query valores;
    valores.SQL().Add("select id, nome, valor, data from tst_item order by id");
    QStringList log;
    for (auto [event, name] : {std::pair{&q->BeforeEdit, "BeforeEdit"},
                               {&q->AfterEdit, "AfterEdit"},
                               {&q->BeforePost, "BeforePost"},
                               {&q->AfterPost, "AfterPost"},
                               {&q->BeforeScroll, "BeforeScroll"},
                               {&q->AfterScroll, "AfterScroll"},
                               {&q->AfterOpen, "AfterOpen"},
                               {&q->AfterClose, "AfterClose"}})
        *event += [&log, name = name](DataSet&) {
            log << name;
        };
    q->FieldByName("VALOR").OnChange += [&log](Field&) {
        log << "OnChange";
    };
    QList<DataNotice::Kind> notices;
    q->Observers += [&notices](const DataNotice& n) {
        notices << n.kind;
    };
    // Null becomes an empty text here, matching the coalesce(..., '') in the server's half of the
    // later comparison, where row texts are compared as a whole.
    const auto valor = [&q] {
        const Field& f = q->FieldByName("VALOR");
        return f.IsNull() ? QString() : QString::number(f.AsFloat());
    };
    DataSource fonte(nullptr, q.get());
    QSignalSpy layouts(&fonte, &DataSource::layoutChanged);
    QSignalSpy values(&fonte, &DataSource::valuesChanged);

    // Row 2 posted and applied holds its values itself; the others are the rows as fetched.
    ASSERT_TRUE(q->Locate("ID", 2));
    q->Edit();
    q->FieldByName("VALOR").SetAsFloat(7);
    q->Post();
    q->ApplyUpdates();
    q->CommitUpdates();
    // Row 2 now has the 7 applied above, so the values become 105, 70 and 32.5. No VALOR or DATA
    // is null after this, which the aggregate below depends on: joining a null with || gives null,
    // and string_agg would silently skip the row.
    Sql("UPDATE tst_item SET valor = valor * 10, data = '2027-03-04 05:06:07'");
    ASSERT_TRUE(q->Locate("ID", 3));
    log.clear();
    notices.clear();
    // Rows are paired by ID, and NOME is compared to make sure that each pair still belongs
    // together. True means that the values were put in place; false means that the whole list was
    // read again.
    EXPECT_TRUE(q->RefreshValues(valores, "ID", "NOME"));
    EXPECT_EQ(log, QStringList());
    EXPECT_EQ(notices, QList<DataNotice::Kind>({DataNotice::Values}));
    EXPECT_EQ(layouts.count(), 0);
    EXPECT_EQ(values.count(), 1);
    EXPECT_FALSE(valores.Active());
    EXPECT_EQ(q->State(), DataSetState::Browse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->RecNo(), 3);
    // The current record shows the new value.
    EXPECT_EQ(valor(), Scalar("SELECT valor::float8 FROM tst_item WHERE id = 3"));
    const QStringList esperado = Scalar("SELECT string_agg(id || '|' || valor::float8 || '|' || "
                                        "to_char(data, 'YYYY-MM-DD HH24:MI:SS') || '|' || "
                                        "coalesce(obs, ''), ',' ORDER BY id) FROM tst_item")
                                     .split(',');
    QStringList lido;
    for (int row = 0; row < q->LoadedRowCount(); ++row) {
        q->SetCurrentRow(row);
        EXPECT_EQ(q->GetUpdateStatus(), UpdateStatus::Unmodified);
        EXPECT_EQ(q->FieldByName("VALOR").OldValue(), q->FieldByName("VALOR").Value()); // as read
        lido << QStringList{q->FieldByName("ID").AsString(), valor(),
                            q->FieldByName("DATA").AsDateTime().toString("yyyy-MM-dd hh:mm:ss"),
                            q->FieldByName("OBS").AsString()}
                    .join('|');
    }
    EXPECT_EQ(lido, esperado);
    // The values read are the row's values as read: the next change of the row passes the guard against
    // lost updates, which compares them with the row's.
    q->Edit();
    // The loop above ended on the last row held, so this edit lands on ID 3, the row checked on
    // the server afterwards.
    q->FieldByName("OBS").SetAsString("agora");
    q->Post();
    q->ApplyUpdates();
    q->CommitUpdates();
    EXPECT_EQ(Scalar("SELECT obs FROM tst_item WHERE id = 3"), "agora");

    // Whatever does not match reads the whole list again, as Refresh does.
    struct Case {
        const char* name;
        const char* sql;    // the narrow read
        const char* change; // on the server before it, or on the list ("pendente")
    };
    // The cases run in order on the same table and build on each other: the first adds row 4 and
    // the second takes it away. Each round ends with the list read again in full, so the next one
    // starts from rows that agree with the server.
    for (const Case c :
         {Case{"a row added", "select id, nome, valor from tst_item order by id",
               "INSERT INTO tst_item (id, nome, valor) VALUES (4, 'quatro', 4)"},
          Case{"a row taken away", "select id, nome, valor from tst_item order by id",
               "DELETE FROM tst_item WHERE id = 4"},
          Case{"a key not matching", "select id + 10 id, nome, valor from tst_item order by id", ""},
          Case{"a compared value changed", "select id, nome, valor from tst_item order by id",
               "UPDATE tst_item SET nome = 'UM' WHERE id = 1"},
          Case{"a column of another type", "select id, nome, valor::text valor from tst_item order by id",
               ""},
          Case{"a column the list has not", "select id, nome, valor, 1 extra from tst_item order by id", ""},
          Case{"a compared field the read has not", "select id, valor from tst_item order by id", ""},
          Case{"a change pending", "select id, nome, valor from tst_item order by id", "pendente"}}) {
        SCOPED_TRACE(c.name);
        // Values change in every round, so a list that kept its old rows could not pass. The
        // update runs before the case's own change: in the first round row 1 goes from 105 to 106,
        // while the new row 4 keeps its 4.
        Sql("UPDATE tst_item SET valor = valor + 1");
        if (QLatin1String(c.change) == QLatin1String("pendente")) {
            q->Edit();
            q->FieldByName("OBS").SetAsString("pendente");
            q->Post();
        } else if (*c.change) {
            Sql(c.change);
        }
        valores.SQL().SetText(c.sql);
        log.clear();
        notices.clear();
        EXPECT_FALSE(q->RefreshValues(valores, "ID", "NOME"));
        EXPECT_EQ(log, QStringList({"AfterScroll"}));
        EXPECT_EQ(notices, QList<DataNotice::Kind>({DataNotice::Layout}));
        EXPECT_FALSE(q->UpdatesPending());
        EXPECT_EQ(q->LoadedRowCount(), Scalar("SELECT count(*) FROM tst_item").toInt());
        QStringList servidor, lista;
        for (q->First(); !q->Eof(); q->Next())
            lista << q->FieldByName("NOME").AsString() + "=" + valor() + "=" +
                         q->FieldByName("OBS").AsString();
        servidor =
            Scalar(
                "SELECT string_agg(coalesce(nome, '') || '=' || coalesce(valor::float8::text, '') || '=' || "
                "coalesce(obs, ''), ',' ORDER BY id) FROM tst_item")
                .split(',');
        EXPECT_EQ(lista, servidor);
    }
}

TEST_F(DatasetTest, StoredProcReturnsOutputParameters) {
    Sql("CREATE SCHEMA IF NOT EXISTS tst_pkg_calc");
    Sql("CREATE OR REPLACE FUNCTION tst_pkg_calc.dobra(p_valor numeric, OUT resultado numeric, OUT texto "
        "text) "
        "AS $$ BEGIN resultado := p_valor * 2; texto := 'ok ' || p_valor; END $$ LANGUAGE plpgsql");
    StoredProc sp;
    // The dotted upper-case name reaches tst_pkg_calc.dobra: the first two parts are joined by an
    // underscore to name the schema, and the last part is the function.
    sp.SetStoredProcName("TST.PKG_CALC.DOBRA");
    sp.GetParams().CreateParam(ParamType::Float, "P_VALOR").SetAsFloat(2.5);
    sp.GetParams().CreateParam(ParamType::Float, "RESULTADO", ParamDirection::Output);
    sp.GetParams().CreateParam(ParamType::String, "TEXTO", ParamDirection::Output);
    sp.ExecProc();
    EXPECT_DOUBLE_EQ(sp.ParamByName("RESULTADO").AsFloat(), 5.0);
    EXPECT_EQ(sp.ParamByName("TEXTO").AsString(), "ok 2.5");

    StoredProc bad;
    // A text that holds more than a routine's name is refused with DataSetError.
    bad.SetStoredProcName("x; drop table tst_item");
    EXPECT_THROW(bad.ExecProc(), DataSetError);
}

TEST_F(DatasetTest, LostConnectionGivesAClearError) {
    // The session to be ended is a separate one, because the fixture's own connection has to stay
    // alive to send the terminate call.
    Connection other(nullptr, "Outra");
    other.Open(testsupport::TestConnInfo());
    const QString pid = QString::fromUtf8(PQgetvalue(other.Exec("select pg_backend_pid()").get(), 0, 0));
    Sql("select pg_terminate_backend(" + pid + ")");
    try {
        other.Exec("select 1");
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("Conexão com o banco de dados perdida"))
            << e.Message().toStdString();
    }
}

TEST(MemDataSet, SortsFiltersAndCalculates) {
    MemDataSet m;
    m.AddField("CODIGO", FieldType::Integer);
    m.AddField("NOME", FieldType::String, 30);
    m.AddField("DOBRO", FieldType::Integer, 0, FieldKind::Calculated);
    // DOBRO is never assigned by the test; this handler derives it from CODIGO. The last record
    // posted has CODIGO 2, so it reads 4 before the sort is set.
    m.OnCalcFields += [](DataSet& ds) {
        ds.FieldByName("DOBRO").SetAsInteger(ds.FieldByName("CODIGO").AsInteger() * 2);
    };
    m.Open();
    for (int c : {3, 1, 2}) {
        m.Append();
        m.FieldByName("CODIGO").SetAsInteger(c);
        m.FieldByName("NOME").SetAsString(QString("n%1").arg(c));
        m.Post();
    }
    EXPECT_EQ(m.FieldByName("DOBRO").AsInteger(), 4);
    // The records went in as 3, 1, 2, so reading n1, n2, n3 can only come from the index.
    m.SetIndexFieldNames("CODIGO");
    m.First();
    QStringList order;
    for (; !m.Eof(); m.Next())
        order << m.FieldByName("NOME").AsString();
    EXPECT_EQ(order, QStringList({"n1", "n2", "n3"}));

    m.OnFilterRecord += [](DataSet& ds) {
        return ds.FieldByName("CODIGO").AsInteger() != 2;
    };
    m.SetFiltered(true);
    EXPECT_EQ(m.RecordCount(), 2);
    // The row number counts from zero over the sorted and filtered rows. With CODIGO 2 left out,
    // row 1 is the record with CODIGO 3, and its calculated field shows "6".
    EXPECT_EQ(m.RowDisplayText(1, m.FieldByName("DOBRO").Index()), "6");

    DataSource ds(nullptr, &m);
    QSignalSpy spy(&ds, &DataSource::fieldChanged);
    m.Edit();
    m.FieldByName("NOME").SetAsString("mudou");
    EXPECT_EQ(spy.count(), 1);
    m.Post();
    m.EmptyTable();
    EXPECT_TRUE(m.IsEmpty());
}

} // namespace
