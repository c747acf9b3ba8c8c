// A query read without a cursor (fetch block 0) keeps every row and value as a cursor's read keeps
// them, across blocks, Nulls and empty texts, a column of a domain type and an open transaction; a
// failure in the middle of the rows fails the opening and leaves the session usable.
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "support/DbFixture.h"

using namespace db;

namespace {

class ReadWithoutCursorTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Sql("DROP TABLE IF EXISTS tst_semcursor");
        Sql("DROP DOMAIN IF EXISTS tst_semcursor_valor");
        Sql("CREATE DOMAIN tst_semcursor_valor AS numeric(15,2)");
        // Texts of every length up to 3,000 characters (several blocks' worth), Nulls and empty texts.
        Sql("CREATE TABLE tst_semcursor AS SELECT g id,"
            " CASE WHEN g % 7 = 0 THEN NULL WHEN g % 11 = 0 THEN '' ELSE repeat('x', g % 3000) END nome,"
            " (g * 1.25)::tst_semcursor_valor valor FROM generate_series(1, 6000) g");
    }

    // Every row's values, "id|nome|valor" with Null as "<null>", read with the block size given.
    QStringList linhas(const QString& sql, int bloco) {
        Query q;
        q.SetFetchBlockSize(bloco);
        q.SQL().Add(sql);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            QStringList valores;
            for (int i = 0; i < q.FieldCount(); ++i)
                valores << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString());
            out << valores.join(u'|');
        }
        return out;
    }
};

TEST_F(ReadWithoutCursorTest, KeepsEveryRowAsACursorReadKeepsIt) {
    struct Caso {
        const char* nome;
        const char* sql;
        bool emTransacao;
    };
    const Caso casos[] = {
        {"built-in types", "select id, nome, valor::numeric valor from tst_semcursor order by id", false},
        {"a domain column", "select id, nome, valor from tst_semcursor order by id", false},
        {"in a transaction", "select id, nome, valor from tst_semcursor order by id", true},
        {"no rows", "select id, nome, valor from tst_semcursor where id < 0", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QStringList peloCursor = linhas(QString::fromLatin1(c.sql), 500);
        if (c.emTransacao)
            Db().StartTransaction();
        const QStringList semCursor = linhas(QString::fromLatin1(c.sql), 0);
        if (c.emTransacao)
            Db().Rollback();
        EXPECT_EQ(semCursor.size(), QString::fromLatin1(c.nome) == "no rows" ? 0 : 6000);
        EXPECT_TRUE(semCursor == peloCursor);
    }
    Query vazia;
    vazia.SetFetchBlockSize(0);
    vazia.SQL().Add("select id, nome from tst_semcursor where id < 0");
    vazia.Open();
    EXPECT_EQ(vazia.FieldCount(), 2) << "an empty result still has its columns";
    EXPECT_TRUE(vazia.Eof());
}

// A list that locks its rows is read whole at its opening, not through a cursor, however its clause
// is written; a text that only holds the words elsewhere is read through a cursor, a screen first.
TEST_F(ReadWithoutCursorTest, ALockingListIsReadWholeHoweverItsClauseIsWritten) {
    struct Caso {
        const char* sql;
        bool trava;
    };
    const Caso casos[] = {
        {"select id from tst_semcursor order by id for update", true},
        {"SELECT id FROM tst_semcursor ORDER BY id FOR NO KEY UPDATE", true},
        {"select id from tst_semcursor order by id For\n  Share", true},
        {"select id from tst_semcursor order by id fOr   nO\tkEy uPdAtE nowait", true},
        {"select id, 'update' nome from tst_semcursor order by id", false},
        {"select id, nome updated_share from tst_semcursor order by id -- for", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        Query q;
        q.SetFetchBlockSize(500);
        q.SQL().Add(QString::fromLatin1(c.sql));
        q.Open();
        EXPECT_EQ(q.LoadedRowCount(), c.trava ? 6000 : 100);
        EXPECT_EQ(q.CanFetchMore(), !c.trava);
        q.Close();
    }
}

TEST_F(ReadWithoutCursorTest, AFailureAmongTheRowsFailsTheOpeningAndTheSessionGoesOn) {
    struct Caso {
        const char* nome;
        const char* sql;
        bool doServidor; // the server's error, else the dataset's
    };
    const Caso casos[] = {
        {"a value no field holds",
         "select g, case when g = 4000 then 'NaN'::numeric else g end v from generate_series(1, 6000) g",
         false},
        {"the server's error", "select g, 1 / (g - 4000) v from generate_series(1, 6000) g", true},
        {"a statement without rows", "update tst_semcursor set nome = nome where id = 1", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Query q;
        q.SetFetchBlockSize(0);
        q.SQL().Add(QString::fromLatin1(c.sql));
        try {
            q.Open();
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError&) {
            EXPECT_TRUE(c.doServidor);
        } catch (const DataSetError&) {
            EXPECT_FALSE(c.doServidor);
        }
        EXPECT_FALSE(q.Active());
        EXPECT_EQ(Scalar("select count(*) from tst_semcursor"), "6000");
        EXPECT_EQ(linhas("select id, nome from tst_semcursor where id between 10 and 12 order by id", 0),
                  (QStringList{"10|xxxxxxxxxx", "11|", "12|xxxxxxxxxxxx"}));
    }
}

} // namespace
