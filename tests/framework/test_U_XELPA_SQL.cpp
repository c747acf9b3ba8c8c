/*
 * Checks a set of text, SQL and dataset helpers by their results. The block tests switch named,
 * comment-marked parts of a query off and on, and watch the parameter count follow the text. The
 * change test walks an in-memory dataset through insert, post, edit and cancel. The reopen tests
 * use a real table that each test drops and refills, change it behind an open query with separate
 * statements, and then check which record the query stands on after ReabreMantendoPosicao.
 */
#include "framework/U_XELPA_SQL.h"
#include "platform/db/MemDataSet.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

using namespace xelpa;

namespace {

// The active form: each marker is a complete comment, so the condition between them is live SQL.
const QString kExemplo =
    "/*CHAVE(I)*/  AND N.SEQUENCIAL_NOTA_ENTRADA = DECODE(:CHAVE,0,N.SEQUENCIAL_NOTA_ENTRADA,:CHAVE) "
    "/*CHAVE(F)*/";

TEST(AtivaBlocosSQL, RoundTripAndIdempotence) {
    db::Query q;
    q.SQL().Add("SELECT * FROM XELPA_MAT.NOTA_ENTRADA N WHERE 1 = 1");
    q.SQL().Add(kExemplo);
    // The name occurs twice in the text but counts as one parameter.
    ASSERT_EQ(q.ParamCount(), 1);

    // Switching off merges the two markers into one long comment around the condition and doubles
    // each colon, so :CHAVE is no longer read as a parameter.
    AtivaBlocosSQL(q, {"CHAVE"}, false);
    EXPECT_EQ(
        q.SQL()[1],
        "/*CHAVE(R)  AND N.SEQUENCIAL_NOTA_ENTRADA = DECODE(::CHAVE,0,N.SEQUENCIAL_NOTA_ENTRADA,::CHAVE) "
        "CHAVE(R)*/");
    EXPECT_EQ(q.ParamCount(), 0); // the parameters follow the text
    const QString inactive = q.SQL().Text();
    AtivaBlocosSQL(q, {"CHAVE"}, false);
    EXPECT_EQ(q.SQL().Text(), inactive); // already in that form: nothing changes

    AtivaBlocosSQL(q, {"CHAVE"}, true);
    EXPECT_EQ(q.SQL()[1], kExemplo);
    EXPECT_EQ(q.ParamCount(), 1);
}

TEST(AtivaBlocosSQL, SwitchesEveryBlockOfTheNameOnly) {
    db::Query q;
    q.SQL().Add("select 1 from dual where 1=1");
    q.SQL().Add("/*DATA(I)*/ and a = :DI /*DATA(F)*/");
    q.SQL().Add("/*CHAVE(I)*/ and k = :K /*CHAVE(F)*/");
    q.SQL().Add("/*DATA(I)*/ and b = :DF /*DATA(F)*/");
    // NADA names no block in this text, and asking for it neither fails nor changes anything.
    AtivaBlocosSQL(q, {"DATA", "NADA"}, false);
    EXPECT_EQ(q.SQL()[1], "/*DATA(R) and a = ::DI DATA(R)*/");
    EXPECT_EQ(q.SQL()[2], "/*CHAVE(I)*/ and k = :K /*CHAVE(F)*/");
    EXPECT_EQ(q.SQL()[3], "/*DATA(R) and b = ::DF DATA(R)*/");
    // Of DI, K and DF only K is left, in the block that was not named.
    EXPECT_EQ(q.ParamCount(), 1);
}

TEST(TextRoutines, Cases) {
    // One pass from left to right: the first two letters become one and the third stays. Searching
    // the result again would give "a".
    EXPECT_EQ(SubstituiTexto("aaa", "aa", "a"), "aa");
    EXPECT_EQ(SubstituiTexto("abc", "", "x"), "abc");
    EXPECT_EQ(SubstituiTexto("a.b.c", ".", "::"), "a::b::c");
    // Each line break becomes one space, so the empty line in the middle leaves two.
    EXPECT_EQ(JuntaLinhas("a\n\nb"), "a  b");
    // Blanks around a line and empty lines at the end are dropped.
    EXPECT_EQ(JuntaLinhas("  a \r\n b\n\n\n"), "a b");
    EXPECT_EQ(SeparaTexto("a;b;;c", ";"), QStringList({"a", "b", "", "c"}));
    // Each character of the second argument separates by itself, and the line break after a
    // separator does not end up in the next item.
    EXPECT_EQ(SeparaTexto("a,\r\nb|c", ",|"), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(SeparaTexto("", ";").isEmpty());
    EXPECT_EQ(NomeMes(3), "Março");
    EXPECT_EQ(NomeMes(13), "");
    EXPECT_EQ(Iif(true, 1, 2), QVariant(1));
    // A null condition is an error, not taken as false.
    EXPECT_THROW(Iif(QVariant(), 1, 2), core::Exception);
}

TEST(RegistroAlterado, NullAndEmptyAreEqualInsertDefaultsCount) {
    db::MemDataSet m;
    m.AddField("NOME", db::FieldType::String, 20);
    m.AddField("VALOR", db::FieldType::Float);
    m.AddField("FOTO", db::FieldType::Blob);
    EXPECT_FALSE(RegistroAlterado(&m)); // closed
    m.Open();
    EXPECT_FALSE(RegistroAlterado(&m)); // empty
    m.OnNewRecord += [](db::DataSet& ds) {
        ds.FieldByName("VALOR").SetAsFloat(1);
    };
    m.Append();
    EXPECT_TRUE(RegistroAlterado(&m)); // a default set by the screen counts
    // With the default cleared the new record holds only nulls, so it counts as unchanged although
    // it is still being inserted.
    m.FieldByName("VALOR").Clear();
    EXPECT_FALSE(RegistroAlterado(&m));
    m.Post();
    m.Edit();
    m.FieldByName("NOME").SetAsString("");
    EXPECT_FALSE(RegistroAlterado(&m)); // null to empty is no change
    m.FieldByName("VALOR").SetAsFloat(2);
    EXPECT_TRUE(RegistroAlterado(&m));
    m.Cancel();
    m.Edit();
    m.FieldByName("FOTO").SetAsBytes("x");
    EXPECT_TRUE(RegistroAlterado(&m)); // a blob counts by its modified flag
    m.Cancel();
    EXPECT_FALSE(RegistroAlterado(&m)); // browse state
}

// ---------------------------------------------------------------- ReabreMantendoPosicao

class ReabreTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before any SQL runs.
        if (IsSkipped())
            return;
        Sql("DROP TABLE IF EXISTS tst_reabre");
        Sql("CREATE TABLE tst_reabre (empresa integer, codigo integer, nome varchar(20), "
            "PRIMARY KEY (empresa, codigo))");
        // The same code in two companies: only both fields find the record.
        Sql("INSERT INTO tst_reabre VALUES (1, 10, 'b'), (2, 10, 'd'), (1, 20, 'f')");
        // The order by name fixes the record numbers the tests rely on: b, d, f are 1, 2, 3.
        q.SQL().Add("select * from tst_reabre order by nome");
        upd.ModifySQL.SetText(
            "update tst_reabre set nome = :NOME where empresa = :OLD_EMPRESA and codigo = :OLD_CODIGO");
    }
    QString nome() const { return q.FieldByName("NOME").AsString(); }

    db::Query q;
    db::UpdateSql upd;
};

TEST_F(ReabreTest, BackOnTheSameKeyAfterRowsInsertedBeforeIt) {
    // The key given, or the key the update object finds its row by.
    for (const bool peloObjeto : {false, true}) {
        SCOPED_TRACE(peloObjeto ? "update object" : "key fields");
        // Takes away what the first pass inserted; otherwise the second insert would break the
        // primary key and d would not start at 2.
        Sql("DELETE FROM tst_reabre WHERE nome in ('a', 'c')");
        q.SetUpdateObject(peloObjeto ? &upd : nullptr);
        q.Open();
        ASSERT_TRUE(q.Locate("NOME", "d"));
        ASSERT_EQ(q.RecNo(), 2);
        Sql("INSERT INTO tst_reabre VALUES (1, 5, 'a'), (2, 5, 'c')");
        ReabreMantendoPosicao(q, peloObjeto ? QString() : QStringLiteral("EMPRESA; CODIGO"));
        EXPECT_EQ(nome(), "d");
        // The order is now a, b, c, d, so d has moved from 2 to 4.
        EXPECT_EQ(q.RecNo(), 4);
        q.Close();
    }
}

TEST_F(ReabreTest, AnEditDroppedByTheReopenFindsTheKeyTheDatabaseHolds) {
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&upd);
    q.Open();
    ASSERT_TRUE(q.Locate("NOME", "d"));
    q.Edit();
    // The record in memory now says 99 while the table still says 10. Looking for 99 would find
    // nothing, and staying at position 2 would show b, since a was inserted before it.
    q.FieldByName("CODIGO").SetAsInteger(99);
    Sql("INSERT INTO tst_reabre VALUES (1, 5, 'a')");
    ReabreMantendoPosicao(q);
    EXPECT_EQ(q.State(), db::DataSetState::Browse);
    EXPECT_EQ(nome(), "d");
    EXPECT_EQ(q.FieldByName("CODIGO").AsInteger(), 10);
}

TEST_F(ReabreTest, WithoutTheRecordOrAKeyThePositionIsKept) {
    // The record is gone: the same position, which now holds the next record.
    q.Open();
    ASSERT_TRUE(q.Locate("NOME", "d"));
    Sql("DELETE FROM tst_reabre WHERE nome = 'd'");
    ReabreMantendoPosicao(q, "EMPRESA;CODIGO");
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_EQ(nome(), "f");

    // The last record is gone: the new last one.
    Sql("DELETE FROM tst_reabre WHERE nome = 'f'");
    ReabreMantendoPosicao(q, "EMPRESA;CODIGO");
    EXPECT_EQ(nome(), "b");

    // No key: the position, whatever record holds it now.
    Sql("INSERT INTO tst_reabre VALUES (1, 5, 'a'), (1, 6, 'c')");
    q.Close();
    q.Open();
    ASSERT_TRUE(q.Locate("NOME", "b"));
    // From a, b, c the first goes, which leaves b, c. Without a key, position 2 is kept and shows
    // c, although b still exists.
    Sql("DELETE FROM tst_reabre WHERE nome = 'a'");
    ReabreMantendoPosicao(q);
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_EQ(nome(), "c");

    // A closed query is opened on its first record.
    q.Close();
    ReabreMantendoPosicao(q, "EMPRESA;CODIGO");
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.RecNo(), 1);
    // A key field the query does not have is refused before anything changes.
    q.Last();
    EXPECT_THROW(ReabreMantendoPosicao(q, "NADA"), db::DataSetError);
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(nome(), "c");
}

} // namespace
