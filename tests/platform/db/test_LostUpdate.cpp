// Two sessions on one row: the second save must not overwrite what the first committed after the
// second read it. Every update object's modify and delete write their row only while the columns
// the modify writes still hold what the record read; otherwise the apply is refused as changed
// (or deleted) by another user, nothing is written, and the user's typed values stay.
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/RowGuard.h"
#include "platform/db/SetApply.h"
#include "platform/db/UnitOfWork.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"

#include <libpq-fe.h>

using namespace db;

namespace {

TEST(RowGuardTest, ComparesTheColumnsWrittenVerbatimInTheOneTopLevelWhere) {
    EXPECT_EQ(WrittenColumns("update t set a = :A, b = coalesce(:B, 0), c = :c, d = :OUTRO, "
                             "e = (select max(x) from u where u.k = :E), f=:F where id = :OLD_ID"),
              QStringList({"A", "C", "F"}));
    // The guard compares every column assigned, an expression's too.
    EXPECT_EQ(AssignedColumns("update t set a = :A, b = coalesce(:B, 0), c = :c, d = :OUTRO, "
                              "e = (select max(x) from u where u.k = :E), f=:F, g = 'F', (h, i) = (1, 2) "
                              "where id = :OLD_ID"),
              QStringList({"A", "B", "C", "D", "E", "F", "G"}));
    EXPECT_EQ(AssignedColumns("delete from t where id = :OLD_ID"), QStringList());
    EXPECT_EQ(WrittenColumns("delete from t where id = :OLD_ID"), QStringList());
    EXPECT_EQ(WrittenColumns("update t set a = 'x, y = :Y', b = :B -- , c = :C\n where id = :OLD_ID"),
              QStringList({"B"}));

    struct Case {
        const char* sql;
        const char* guarded; // "" when the statement keeps no guard
    };
    const std::vector<GuardColumn> a = {{"A", "integer", false, {}},
                                        {"B", "character varying(40)", true, {}}};
    const char* same =
        "A IS NOT DISTINCT FROM CAST(:OLD_A AS integer) AND NULLIF(B, '') IS NOT DISTINCT FROM "
        "CAST(:OLD_B AS character varying(40))";
    const Case cases[] = {
        {"update t set a = :A where id = :OLD_ID", "update t set a = :A where ( id = :OLD_ID\n) AND # "},
        {"update t set a = :A where id = :OLD_ID or id = 0 -- comentário\n returning id",
         "update t set a = :A where ( id = :OLD_ID or id = 0 -- comentário\n \n) AND # returning id"},
        {"delete from t where id = :OLD_ID;", "delete from t where ( id = :OLD_ID\n) AND # "},
        {"update t set a = :A", ""},
        {"update t set a = :A where id in (select id from u where x = 1) and b = 2 where", ""},
        {"update t set a = :A where current of c", ""},
        {"update t set a = $$x$$ where id = :OLD_ID", ""},
        {"insert into t (a) values (:A)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(GuardedStatement(QString::fromUtf8(c.sql), a),
                  QString::fromUtf8(c.guarded).replace("#", QString::fromUtf8(same)));
    }
    // A column written through an expression also passes holding what the expression gives for the
    // values read: the record keeps what it sent, the row what the expression made of it.
    EXPECT_EQ(
        AssignedExpression("update t set a = :A, v = coalesce(:V, 0) + :W::numeric where id = :OLD_ID", "V"),
        "coalesce(:V, 0) + :W::numeric");
    EXPECT_EQ(AssignedExpression("update t set a = :A where id = :OLD_ID", "A"), "");
    EXPECT_EQ(GuardedStatement("update t set v = coalesce(:V, 0) + :W::numeric where id = :OLD_ID",
                               {{"V", "numeric(15,2)", false, "coalesce(:V, 0) + :W::numeric"}}),
              "update t set v = coalesce(:V, 0) + :W::numeric where ( id = :OLD_ID\n) AND (V IS NOT DISTINCT "
              "FROM CAST(:OLD_V AS numeric(15,2)) OR V IS NOT DISTINCT FROM CAST((coalesce(:OLD_V, 0) + "
              ":OLD_W::numeric) AS numeric(15,2))) ");

    // A column whose value read the apply fits to it compares it under a parameter of its own, cast to
    // its type without the modifier; any other keeps the cast with it.
    const struct {
        const char* type;
        bool text;
        const char* expression;
        ParamType field;
        const char* fitted; // "" when not fitted
        int scale;
        int length;
    } fits[] = {
        {"numeric(15,2)", false, "", ParamType::BCD, "numeric", 2, -1},
        {"numeric(12,0)", false, "", ParamType::Integer, "numeric", -1, -1},
        {"numeric(15,2)", false, "", ParamType::Float, "", -1, -1},
        {"numeric(15,2)", false, "coalesce(:V, 0)", ParamType::BCD, "", -1, -1},
        {"numeric", false, "", ParamType::BCD, "", -1, -1},
        {"character varying(6)", true, "", ParamType::String, "character varying", -1, 6},
        {"character varying", true, "", ParamType::String, "", -1, -1},
        {"text", true, "", ParamType::String, "", -1, -1},
        {"character(3)", true, "", ParamType::String, "", -1, -1},
        {"timestamp(0) without time zone", false, "", ParamType::DateTime, "", -1, -1},
        {"integer", false, "", ParamType::Integer, "", -1, -1},
    };
    for (const auto& f : fits) {
        SCOPED_TRACE(f.type);
        GuardColumn c("V", f.type, f.text, f.expression);
        EXPECT_EQ(FitByApply(c, f.field), *f.fitted != 0);
        EXPECT_EQ(c.fitted, f.fitted);
        EXPECT_EQ(c.scale, f.scale);
        EXPECT_EQ(c.length, f.length);
    }
    std::vector<GuardColumn> fitted = {{"A", "numeric(15,2)", false, {}},
                                       {"B", "character varying(6)", true, {}}};
    ASSERT_TRUE(FitByApply(fitted[0], ParamType::BCD) && FitByApply(fitted[1], ParamType::String));
    EXPECT_EQ(
        GuardedStatement("update t set a = :A, b = :B where id = :OLD_ID", fitted),
        "update t set a = :A, b = :B where ( id = :OLD_ID\n) AND A IS NOT DISTINCT FROM CAST(:XELPA_FIT_A "
        "AS numeric) AND NULLIF(B, '') IS NOT DISTINCT FROM CAST(:XELPA_FIT_B AS character varying) ");
    EXPECT_EQ(FittedColumn("xelpa_fit_a"), "A");
    EXPECT_EQ(FittedColumn("OLD_A"), "");
    // Fitted as the column's cast fits it: half away from zero, a length in characters.
    const struct {
        QVariant value;
        int scale;
        int length;
        QVariant fitted;
    } values[] = {
        {QVariant::fromValue(core::Decimal::FromString("12.345")), 2, -1,
         QVariant::fromValue(core::Decimal::FromString("12.35"))},
        {QVariant::fromValue(core::Decimal::FromString("-0.125")), 2, -1,
         QVariant::fromValue(core::Decimal::FromString("-0.13"))},
        {QVariant::fromValue(core::Decimal::FromString("6.5")), 0, -1, QVariant::fromValue(core::Decimal(7))},
        {QVariant::fromValue(core::Decimal::FromString("1.5")), 4, -1,
         QVariant::fromValue(core::Decimal::FromString("1.5"))},
        {QVariant(), 2, -1, QVariant()},
        {QString("ABCDEF   "), -1, 6, QString("ABCDEF")},
        {QString("AB  "), -1, 6, QString("AB  ")},
        {QString(""), -1, 6, QString("")},
        {QStringLiteral("\U0001F600\U0001F600ABCDEF"), -1, 3, QStringLiteral("\U0001F600\U0001F600A")},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(VariantToText(v.value).toStdString());
        const QVariant got = FittedValue(v.value, v.scale, v.length);
        EXPECT_EQ(IsNull(got), IsNull(v.fitted));
        EXPECT_EQ(VariantToText(got), VariantToText(v.fitted));
        EXPECT_EQ(StoredAsIs(v.value, v.scale, v.length), VariantToText(v.value) == VariantToText(v.fitted));
    }

    // A row that writes a compared column back unchanged leaves its assignment out.
    const struct {
        const char* sql;
        QStringList columns;
        const char* shorter;
    } without[] = {
        {"update t set a = :A, b = coalesce(:B, 0), c = :c where id = :OLD_ID",
         {"A", "C"},
         "update t set b = coalesce(:B, 0) where id = :OLD_ID"},
        {"update t set a = :A, b = :B -- , c = :C\n where id = :OLD_ID",
         {"A"},
         "update t set b = :B where id = :OLD_ID"},
        {"update t set a = :A, d = :OUTRO where id = :OLD_ID returning a",
         {"A", "D"},
         "update t set d = :OUTRO where id = :OLD_ID returning a"},
        {"update t set a = :A where id = :OLD_ID", {"A"}, ""},
        {"update t set a = $$x$$, b = :B where id = :OLD_ID", {"B"}, ""},
        {"delete from t where id = :OLD_ID", {"A"}, ""},
    };
    for (const auto& w : without) {
        SCOPED_TRACE(w.sql);
        EXPECT_EQ(WithoutAssignments(QString::fromUtf8(w.sql), w.columns), QString::fromUtf8(w.shorter));
    }
    EXPECT_EQ(TargetTable("UPDATE xelpa_mat.nota_entrada n SET x = 1"), "xelpa_mat.nota_entrada");
    EXPECT_EQ(TargetTable("delete from only tst where id = 1"), "tst");
    // A program comment between the verb and the table does not hide the table from the guard.
    EXPECT_EQ(TargetTable("UPDATE /*PRG #4043*/ XELPA_FIN.TITULO_PAGAR SET VALOR = :VALOR"),
              "XELPA_FIN.TITULO_PAGAR");
    EXPECT_EQ(TargetTable("DELETE /*PRG #4043*/ FROM t -- x\n WHERE id = 1"), "t");
    // The guard keeps the set-based form of a plain statement.
    EXPECT_FALSE(
        SetBasedStatement(ParseSql(GuardedStatement("update t set a = :A where id = :OLD_ID", a)).text,
                          UpdateKind::Modify, 2)
            .isEmpty());
}

class LostUpdateTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (!IsSkipped())
            reset();
    }

    void reset() {
        Sql("DROP TABLE IF EXISTS tst_lost");
        Sql("CREATE TABLE tst_lost (id integer primary key, nome varchar(40), obs text, "
            "valor numeric(15,2), dia timestamp(0), conta integer)");
        Sql(QStringLiteral("INSERT INTO tst_lost SELECT g, 'nome ' || g, NULL, g * 1.5, "
                           "timestamp '2026-03-01 10:20:30' + g * interval '1 day', 0 "
                           "FROM generate_series(1, %1) g")
                .arg(2 * kSetBasedRows));
        m_other = std::make_unique<Connection>(nullptr, "Outra");
        m_other->Open(testsupport::TestConnInfo());
    }

    // The update object as the system writes them: every column keyed by the id; the counter is
    // written through an expression, so it is not compared.
    std::unique_ptr<Query> list(const char* where = "") {
        auto q = std::make_unique<Query>();
        q->SQL().Add(
            QStringLiteral("select id, nome, obs, valor, dia, conta, 'x' || nome as rotulo from tst_lost "
                           "%1 order by id")
                .arg(QLatin1String(where)));
        upd = std::make_unique<UpdateSql>();
        upd->InsertSQL.Add(
            "insert into tst_lost (id, nome, obs, valor, dia) values (:ID, :NOME, :OBS, :VALOR, :DIA)");
        upd->ModifySQL.Add("update tst_lost set nome = :NOME, obs = :OBS, valor = :VALOR, dia = :DIA, "
                           "conta = coalesce(:CONTA, 0) + 1 where id = :OLD_ID");
        upd->DeleteSQL.Add("delete from tst_lost where id = :OLD_ID");
        q->SetUpdateObject(upd.get());
        q->SetCachedUpdates(true);
        q->Open();
        return q;
    }

    void other(const QString& sql) { m_other->Exec(sql); }
    QString row(int id) {
        return Scalar(
            QStringLiteral("select concat_ws('|', nome, obs, valor, conta) from tst_lost where id = %1")
                .arg(id));
    }

    std::unique_ptr<Connection> m_other;
    std::unique_ptr<UpdateSql> upd;
};

TEST_F(LostUpdateTest, ASaveOverAnotherUsersCommittedChangeIsRefusedAndKeepsTheTypedValues) {
    struct Case {
        const char* name;
        const char* otherSql; // what the other session commits after this one read the row
        bool deleted;         // the row is gone
        bool refused;         // the save must be refused
        bool setBased;        // every row changed: the apply goes set-based
    };
    const Case cases[] = {
        {"observation set by the other", "update tst_lost set obs = 'do outro' where id = 2", false, true,
         false},
        {"same, set-based", "update tst_lost set obs = 'do outro' where id = 2", false, true, true},
        {"value changed", "update tst_lost set valor = 9 where id = 2", false, true, false},
        {"row deleted", "delete from tst_lost where id = 2", true, true, false},
        {"row deleted, set-based", "delete from tst_lost where id = 2", true, true, true},
        {"a column written through an expression", "update tst_lost set conta = 7 where id = 2", false, true,
         false},
        {"another row", "update tst_lost set obs = 'do outro' where id = 3", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        auto q = list();
        // Set-based: every row changed; else the one row.
        for (q->First(); c.setBased && !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName("NOME").SetAsString(
                QStringLiteral("digitado %1").arg(q->FieldByName("ID").AsInteger()));
            q->Post();
        }
        ASSERT_TRUE(q->Locate("ID", 2));
        q->Edit();
        q->FieldByName("NOME").SetAsString("digitado 2");
        other(QString::fromUtf8(c.otherSql));
        try {
            UnitOfWork::Run([&](UnitOfWork& unit) { unit.Apply(*q); });
            EXPECT_FALSE(c.refused) << "the save must be refused";
        } catch (const RecordChangedError& e) {
            EXPECT_TRUE(c.refused) << e.Message().toStdString();
            EXPECT_EQ(e.Deleted(), c.deleted);
            EXPECT_EQ(e.Message(), c.deleted ? "Outro usuário excluiu este registro depois que ele foi lido. "
                                               "Leia os dados novamente."
                                             : "Outro usuário alterou este registro depois que ele foi lido. "
                                               "Leia-o novamente e refaça as alterações.");
        }
        EXPECT_FALSE(Db().InTransaction());
        if (!c.refused) {
            EXPECT_TRUE(row(2).startsWith("digitado 2|")) << row(2).toStdString();
            if (QByteArray(c.otherSql).contains("id = 3")) {
                EXPECT_EQ(Scalar("select obs from tst_lost where id = 3"), "do outro");
            }
            continue;
        }
        // Nothing written, the other user's change stands, the typed values and the edit are kept.
        EXPECT_EQ(Scalar("select count(*) from tst_lost where nome like 'digitado%'"), "0");
        if (!c.deleted) {
            EXPECT_NE(row(2), "nome 2|1.50|0");
        }
        EXPECT_EQ(q->State(), DataSetState::Edit);
        EXPECT_EQ(q->FieldByName("NOME").AsString(), "digitado 2");
        EXPECT_EQ(q->UpdatesPending(), c.setBased); // the rows posted before the save stay pending
        // Read again, the same change saves over the other user's, which is then kept.
        q->Cancel();
        q->CancelUpdates();
        if (c.deleted)
            continue;
        q->Close();
        q->Open();
        ASSERT_TRUE(q->Locate("ID", 2));
        q->Edit();
        q->FieldByName("NOME").SetAsString("digitado 2");
        UnitOfWork::Run([&](UnitOfWork& unit) { unit.Apply(*q); });
        EXPECT_TRUE(row(2).startsWith("digitado 2|")) << row(2).toStdString();
        if (QByteArray(c.otherSql).contains("obs")) {
            EXPECT_TRUE(row(2).contains("do outro"));
        }
    }
}

// A row writes the compared columns it changed and none it writes back as read (a trigger of a column
// fires only when the column is written), while its guard still compares every one of them; an
// empty text read is still written, as Null.
TEST_F(LostUpdateTest, ARowWritesTheComparedColumnsItChangedOnly) {
    Sql("UPDATE tst_lost SET obs = '' WHERE id = 3");
    Sql("CREATE FUNCTION tst_lost_escrita() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
        "NEW.conta := NEW.conta + 100; RETURN NEW; END$$");
    Sql("CREATE TRIGGER tst_lost_escrita BEFORE UPDATE OF obs, valor ON tst_lost FOR EACH ROW "
        "EXECUTE FUNCTION tst_lost_escrita()");
    auto q = list();
    // Row 2 changes its observation, row 5 its value; every other row its name only, rows 6 on in
    // a run that goes set-based.
    for (q->First(); !q->Eof(); q->Next()) {
        const int id = q->FieldByName("ID").AsInteger();
        q->Edit();
        if (id == 2)
            q->FieldByName("OBS").SetAsString("nova");
        else if (id == 5)
            q->FieldByName("VALOR").SetAsString("7.25");
        else
            q->FieldByName("NOME").SetAsString(QStringLiteral("digitado %1").arg(id));
        q->Post();
    }
    UnitOfWork::Run([&](UnitOfWork& unit) { unit.Apply(*q); });
    EXPECT_EQ(Scalar("select string_agg(id || ':' || conta || ':' || coalesce(obs, '-'), ',' order by id) "
                     "from tst_lost where id <= 6"),
              "1:1:-,2:101:nova,3:101:-,4:1:-,5:101:-,6:1:-");
    EXPECT_EQ(Scalar("select count(*) from tst_lost where nome like 'digitado%' and conta = 1"),
              QString::number(2 * kSetBasedRows - 3));
    EXPECT_EQ(Scalar("select valor from tst_lost where id = 5"), "7.25");
    // The column written back as read is still compared: another user's change to it is refused.
    q->Close();
    q->Open();
    ASSERT_TRUE(q->Locate("ID", 4));
    q->Edit();
    q->FieldByName("NOME").SetAsString("de novo");
    other("update tst_lost set valor = 99 where id = 4");
    EXPECT_THROW(UnitOfWork::Run([&](UnitOfWork& unit) { unit.Apply(*q); }), RecordChangedError);
    EXPECT_EQ(row(4), "digitado 4|99.00|101"); // the other user's write of the value ran the trigger
}

// The guard compares a value the record saved itself as the column stored it: a decimal rounded to the
// column's scale (half away from zero), a text cut to the column's length (blanks past it are dropped),
// an empty text as Null, a moment rounded to the column's seconds. The row as stored passes; a row
// another user changed since is refused.
TEST_F(LostUpdateTest, AValueSavedByTheRecordIsComparedAsTheColumnStoredIt) {
    struct Case {
        const char* name;
        const char* field; // the field the record saves first ("" for none)
        QVariant value;    // its value
        const char* other; // what the other user commits before the record's second save, or nullptr
        bool refused;
    };
    const QVariant moment = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 600));
    const QVariant day = QDateTime(QDate(2026, 5, 6), QTime(0, 0));
    const Case cases[] = {
        {"more decimals than the column", "VALOR", "12.345", nullptr, false},
        {"more decimals, the other writes the value stored", "VALOR", "12.345",
         "update tst_fit set valor = 12.35", false},
        {"more decimals, the other writes another value", "VALOR", "12.345",
         "update tst_fit set valor = 12.34", true},
        {"a negative half, rounded away from zero", "VALOR", "-0.125", nullptr, false},
        {"a half in a whole number column", "QTD", "6.5", nullptr, false},
        {"a half in a whole number column, the other writes 6", "QTD", "6.5", "update tst_fit set qtd = 6",
         true},
        {"an empty text", "CODIGO", "", nullptr, false},
        {"an empty text, the other writes an empty text", "CODIGO", "", "update tst_fit set codigo = ''",
         false},
        {"an empty text, the other writes a text", "CODIGO", "", "update tst_fit set codigo = 'X'", true},
        {"blanks past the column's length", "CODIGO", "ABCDEF   ", nullptr, false},
        {"blanks past the length, the other writes a shorter text", "CODIGO", "ABCDEF   ",
         "update tst_fit set codigo = 'ABCDE'", true},
        {"trailing blanks within the length", "CODIGO", "AB  ", "update tst_fit set codigo = 'AB'", true},
        {"Null read, the other writes an empty text", "", {}, "update tst_fit set obs = ''", false},
        {"Null read, the other writes a text", "", {}, "update tst_fit set obs = 'x'", true},
        {"a text column without a length keeps its blanks", "OBS", "texto  ",
         "update tst_fit set obs = 'texto'", true},
        {"a date", "DIA", day, nullptr, false},
        {"a date, the other writes another day", "DIA", day, "update tst_fit set dia = '2026-05-07'", true},
        {"a moment with a fraction the column rounds", "MOMENTO", moment, nullptr, false},
        {"a moment, the other writes it without rounding", "MOMENTO", moment,
         "update tst_fit set momento = '2026-05-06 07:08:09'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql("DROP TABLE IF EXISTS tst_fit");
        Sql("CREATE TABLE tst_fit (id integer primary key, valor numeric(15,2), qtd numeric(12,0), "
            "codigo varchar(6), obs text, dia date, momento timestamp(0), nota text)");
        Sql("INSERT INTO tst_fit VALUES (1, 1.50, 5, 'ABC', NULL, '2026-03-01', '2026-03-01 10:20:30', "
            "NULL)");
        Query q;
        q.SQL().Add("select id, valor, qtd, codigo, obs, dia, momento, nota from tst_fit");
        UpdateSql u;
        u.ModifySQL.Add(
            "update tst_fit set valor = :VALOR, qtd = :QTD, codigo = :CODIGO, obs = :OBS, dia = :DIA, "
            "momento = :MOMENTO, nota = :NOTA where id = :OLD_ID");
        q.SetUpdateObject(&u);
        q.SetCachedUpdates(true);
        q.Open();
        if (*c.field) {
            q.Edit();
            if (c.value.metaType() == QMetaType::fromType<QDateTime>())
                q.FieldByName(c.field).SetAsDateTime(c.value.toDateTime());
            else
                q.FieldByName(c.field).SetAsString(c.value.toString());
            q.Post();
            UnitOfWork::Run([&](UnitOfWork& unit) { unit.Apply(q); });
        }
        if (c.other)
            other(QString::fromUtf8(c.other));
        q.Edit();
        q.FieldByName("NOTA").SetAsString("segunda");
        q.Post();
        bool refused = false;
        try {
            UnitOfWork::Run([&](UnitOfWork& unit) { unit.Apply(q); });
        } catch (const RecordChangedError&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(Scalar("select coalesce(nota, '-') from tst_fit"), c.refused ? "-" : "segunda");
    }
}

TEST_F(LostUpdateTest, OwnSavesInARowAndDeletesKeepWorking) {
    auto q = list("where id <= 3");
    // Two saves of the same row, each reading back what the first wrote; dates and decimals compare
    // as they were written.
    for (const char* nome : {"primeiro", "segundo"}) {
        q->First();
        q->Edit();
        q->FieldByName("NOME").SetAsString(nome);
        q->FieldByName("OBS").SetAsString(QStringLiteral("obs %1").arg(nome));
        q->FieldByName("VALOR").SetAsString("12.345");
        q->FieldByName("DIA").SetAsDateTime(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
        UnitOfWork::Run([&](UnitOfWork& unit) { unit.Apply(*q); });
    }
    // The counter is written from the value read (0), not compared.
    EXPECT_EQ(row(1), "segundo|obs segundo|12.35|1");
    // A row the other user changed cannot be deleted without reading it again; an unchanged one can.
    other("update tst_lost set obs = 'do outro' where id = 2");
    ASSERT_TRUE(q->Locate("ID", 2));
    q->Delete();
    EXPECT_THROW(UnitOfWork::Run([&](UnitOfWork& unit) { unit.Apply(*q); }), RecordChangedError);
    EXPECT_EQ(Scalar("select count(*) from tst_lost where id <= 3"), "3");
    q->CancelUpdates();
    ASSERT_TRUE(q->Locate("ID", 3));
    q->Delete();
    UnitOfWork::Run([&](UnitOfWork& unit) { unit.Apply(*q); });
    EXPECT_EQ(Scalar("select string_agg(id::text, ',' order by id) from tst_lost where id <= 3"), "1,2");
}

} // namespace
