// The values a cached apply binds: each converted to its field's type, old values read as the rows
// were fetched (or last confirmed), whatever was edited in between.
#include "platform/core/Decimal.h"
#include "platform/db/BoundTexts.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/DbFixture.h"

using namespace db;

namespace {

TEST(BindValueTest, ConvertsToTheParameterTypeAndEmptyOrInvalidValuesToNull) {
    const QVariant decimal = QVariant::fromValue(core::Decimal::FromString("12345678901234567.891"));
    const QDateTime moment(QDate(2026, 3, 4), QTime(5, 6, 7));
    struct Case {
        const char* what;
        ParamType type;
        QVariant value;
        const char* text; // nullptr: bound as Null
        unsigned oid;
    };
    const Case cases[] = {
        {"Null of any type", ParamType::BCD, QVariant(), nullptr, 0},
        {"empty text", ParamType::String, QString(), nullptr, 0},
        {"text", ParamType::String, QStringLiteral("açúcar"), "açúcar", 0},
        {"integer from a decimal", ParamType::Integer, QVariant::fromValue(core::Decimal(42)), "42", 20},
        {"integer", ParamType::Integer, qlonglong(-7), "-7", 20},
        {"double as float", ParamType::Float, 0.1, "0.1", 1700},
        {"decimal as float keeps its digits", ParamType::Float, decimal, "12345678901234567.891", 1700},
        {"decimal", ParamType::BCD, decimal, "12345678901234567.891", 1700},
        {"double as decimal", ParamType::BCD, 2.5, "2.5", 1700},
        {"boolean", ParamType::Boolean, true, "t", 16},
        {"date of a moment", ParamType::Date, moment, "2026-03-04", 1082},
        {"invalid date", ParamType::Date, QDate(), nullptr, 0},
        {"moment", ParamType::DateTime, moment, "2026-03-04 05:06:07.000", 1114},
        {"invalid moment", ParamType::DateTime, QDateTime(), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BoundValue b = BindValue(c.type, c.value);
        EXPECT_EQ(b.null, c.text == nullptr);
        if (c.text) {
            EXPECT_EQ(QString::fromUtf8(b.data), QString::fromUtf8(c.text));
            EXPECT_EQ(b.oid, c.oid);
        }
    }
}

// An apply's values bound into one BoundTexts: each the text BindValue gives alone, followed by the
// '\0' libpq reads up to, and still whole after the values bound after it, across blocks and texts
// longer than a block.
TEST(BindValueTest, ValuesKeptTogetherAreEachTheTextBoundAlone) {
    std::vector<std::pair<ParamType, QVariant>> values;
    for (const int size : {1, 255, 256, 257, 20000})
        values.emplace_back(ParamType::String, QString(size, QLatin1Char('a' + size % 26)));
    values.emplace_back(ParamType::String, QStringLiteral("açúcar"));
    values.emplace_back(ParamType::String, QString(300, QChar(0x00e7)));
    values.emplace_back(ParamType::String, QString());
    values.emplace_back(ParamType::BCD, QVariant());
    // Small values enough to fill more than one block.
    for (int k = 0; k < 3000; ++k) {
        values.emplace_back(ParamType::BCD,
                            QVariant::fromValue(core::Decimal::FromString(QStringLiteral("%1.05").arg(k))));
        values.emplace_back(ParamType::Integer, qlonglong(-k));
        values.emplace_back(ParamType::Boolean, k % 2 == 0);
        values.emplace_back(ParamType::String, QStringLiteral("n%1").arg(k));
    }
    BoundTexts texts;
    std::vector<BoundValue> kept;
    for (const auto& [type, value] : values)
        kept.push_back(BindValue(type, value, texts));
    for (size_t k = 0; k < values.size(); ++k) {
        SCOPED_TRACE(k);
        const BoundValue alone = BindValue(values[k].first, values[k].second);
        ASSERT_EQ(kept[k].null, alone.null);
        EXPECT_EQ(kept[k].oid, alone.oid);
        if (alone.null)
            continue;
        ASSERT_EQ(kept[k].data, alone.data);
        EXPECT_EQ(kept[k].data.constData()[kept[k].data.size()], '\0');
    }
}

class ApplyBindingTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Sql("DROP TABLE IF EXISTS tst_apply");
        Sql("CREATE TABLE tst_apply (id integer primary key, nome varchar(20), valor numeric(15,2), dia "
            "date)");
        Sql("INSERT INTO tst_apply SELECT g, 'n' || g, g * 1.25, date '2026-01-01' + g FROM "
            "generate_series(1, 6) g");
        q.SQL().Add("select id, nome, valor, dia from tst_apply order by id");
        upd.InsertSQL.Add("insert into tst_apply values (:ID, :NOME, :VALOR, :DIA)");
        upd.ModifySQL.Add(
            "update tst_apply set id = :ID, nome = :NOME, valor = :VALOR, dia = :DIA where id = :OLD_ID");
        upd.DeleteSQL.Add("delete from tst_apply where id = :OLD_ID");
        q.SetUpdateObject(&upd);
        q.SetCachedUpdates(true);
        q.Open();
    }

    void edit(int id, int newId, const char* nome) {
        ASSERT_TRUE(q.Locate("ID", id));
        q.Edit();
        q.FieldByName("ID").SetAsInteger(newId);
        q.FieldByName("NOME").SetAsString(QString::fromLatin1(nome));
        q.Post();
    }

    void apply() {
        Db().StartTransaction();
        q.ApplyUpdates();
        Db().Commit();
        q.CommitUpdates();
    }

    QString rows() {
        return Scalar("select string_agg(id || ':' || coalesce(nome, '-') || ':' || coalesce(valor::text, "
                      "'-') || ':' || "
                      "coalesce(dia::text, '-'), ' ' order by id) from tst_apply");
    }

    Query q;
    UpdateSql upd;
};

TEST_F(ApplyBindingTest, EveryRowIsFoundByItsKeyAsReadOrLastSavedAndWritesItsOwnValues) {
    edit(1, 10, "dez");
    edit(10, 11, "onze"); // edited twice: still found by the key it was read with
    edit(2, 20, "");      // an empty text is stored as Null
    edit(3, 30, "trinta");
    ASSERT_TRUE(q.Locate("ID", 30));
    q.Delete(); // edited, then deleted: deleted by the key it was read with
    q.Append();
    q.FieldByName("ID").SetAsInteger(7);
    q.FieldByName("VALOR").SetAsBCD(core::Decimal::FromString("0.10"));
    q.Post();
    apply();
    EXPECT_EQ(rows(), "4:n4:5.00:2026-01-05 5:n5:6.25:2026-01-06 6:n6:7.50:2026-01-07 7:-:0.10:- "
                      "11:onze:1.25:2026-01-02 20:-:2.50:2026-01-03");

    // Once confirmed, the saved values are the old ones of the next apply.
    edit(11, 12, "doze");
    edit(20, 21, "vinte e um");
    apply();
    EXPECT_EQ(Scalar("select string_agg(id || ':' || nome, ' ' order by id) from tst_apply where id > 10"),
              "12:doze 21:vinte e um");
}

// An apply works out its statements once and keeps them: the next apply must still follow the update
// object's statements and the query's fields as they are by then.
TEST_F(ApplyBindingTest, EachApplyFollowsTheStatementsAndFieldsAsTheyAreThen) {
    const auto append = [this](int id, const char* nome) {
        q.Append();
        q.FieldByName("ID").SetAsInteger(id);
        q.FieldByName("NOME").SetAsString(QString::fromLatin1(nome));
        q.Post();
    };
    edit(1, 1, "um");
    append(7, "sete");
    apply();
    upd.ModifySQL.SetText("update tst_apply set nome = upper(:NOME), valor = :VALOR where id = :OLD_ID");
    upd.InsertSQL.SetText("insert into tst_apply (id, nome) values (:ID, :NOME || '!')");
    edit(2, 2, "dois");
    append(8, "oito");
    apply();
    // The same columns read in another order: the fields are other fields, at other places.
    q.SQL().SetText("select dia, valor, nome, id from tst_apply order by id");
    q.Open();
    ASSERT_TRUE(q.Locate("ID", 3));
    q.Edit();
    q.FieldByName("NOME").SetAsString(QStringLiteral("tres"));
    q.FieldByName("VALOR").SetAsBCD(core::Decimal::FromString("9.99"));
    q.Post();
    ASSERT_TRUE(q.Locate("ID", 4));
    q.Delete();
    apply();
    EXPECT_EQ(rows(), "1:um:1.25:2026-01-02 2:DOIS:2.50:2026-01-03 3:TRES:9.99:2026-01-04 "
                      "5:n5:6.25:2026-01-06 6:n6:7.50:2026-01-07 7:sete:-:- 8:oito!:-:-");
}

// A column written back as read is left out of the row's statement: a value the record changed must
// still be written, however near its text is to the text read.
TEST_F(ApplyBindingTest, AChangedValueIsWrittenHoweverNearItIsToTheValueRead) {
    Sql("DROP TABLE IF EXISTS tst_perto");
    // Every row changes `c` as well: its statement then leaves out only the columns it writes back.
    Sql("CREATE TABLE tst_perto (id integer primary key, t varchar(20), n integer, v numeric(15,2), b "
        "boolean, c integer)");
    struct Case {
        const char* what;
        const char* read;   // the row's values, as an INSERT's list after its key
        const char* column; // the one column changed
        QVariant value;     // Null: cleared
        const char* stored; // t|n|v|b as stored after the apply, "-" for Null
    };
    const Case cases[] = {
        {"an accent less", "'Ação', 1, 1, true", "T", QStringLiteral("Açao"), "Açao|1|1.00|true"},
        {"a blank more", "'abc', 1, 1, true", "T", QStringLiteral("abc "), "abc |1|1.00|true"},
        {"an empty text, stored as Null", "'x', 1, 1, true", "T", QString(), "-|1|1.00|true"},
        {"a text where there was none", "NULL, 1, 1, true", "T", QStringLiteral("y"), "y|1|1.00|true"},
        {"an integer's digit less", "'a', 10, 1, true", "N", qlonglong(1), "a|1|1.00|true"},
        {"an integer's digit more", "'a', 1, 1, true", "N", qlonglong(10), "a|10|1.00|true"},
        {"an integer cleared", "'a', 5, 1, true", "N", QVariant(), "a|-|1.00|true"},
        {"a decimal's last digit", "'a', 1, 1.50, true", "V",
         QVariant::fromValue(core::Decimal::FromString("1.51")), "a|1|1.51|true"},
        {"a decimal ten times", "'a', 1, 12, true", "V", QVariant::fromValue(core::Decimal(120)),
         "a|1|120.00|true"},
        {"a decimal's sign", "'a', 1, -1, true", "V", QVariant::fromValue(core::Decimal(1)), "a|1|1.00|true"},
        {"a flag turned", "'a', 1, 1, true", "B", false, "a|1|1.00|false"},
        {"a flag where there was none", "'a', 1, 1, NULL", "B", true, "a|1|1.00|true"},
    };
    for (size_t k = 0; k < std::size(cases); ++k)
        Sql(QStringLiteral("INSERT INTO tst_perto VALUES (%1, %2, 0)")
                .arg(k)
                .arg(QLatin1String(cases[k].read)));
    Query perto;
    UpdateSql escrita;
    perto.SQL().Add("select id, t, n, v, b, c from tst_perto order by id");
    escrita.ModifySQL.Add("update tst_perto set t = :T, n = :N, v = :V, b = :B, c = :C where id = :OLD_ID");
    perto.SetUpdateObject(&escrita);
    perto.SetCachedUpdates(true);
    perto.Open();
    const auto stored = [this](size_t k) {
        return Scalar(QStringLiteral("select coalesce(t, '-') || '|' || coalesce(n::text, '-') || '|' || "
                                     "coalesce(v::text, '-') || '|' || coalesce(b::text, '-') from tst_perto "
                                     "where id = %1")
                          .arg(k));
    };
    // Each row's column set to `value`, and `c` to `round`; what each column held before.
    const auto change = [&](int round, const std::vector<QVariant>& values) {
        std::vector<QVariant> before;
        for (size_t k = 0; k < std::size(cases); ++k) {
            EXPECT_TRUE(perto.Locate("ID", int(k)));
            perto.Edit();
            Field& f = perto.FieldByName(QLatin1String(cases[k].column));
            before.push_back(f.Value());
            if (values[k].isNull())
                f.Clear();
            else
                f.SetValue(values[k]);
            perto.FieldByName("C").SetAsInteger(round);
            perto.Post();
        }
        Db().StartTransaction();
        perto.ApplyUpdates();
        Db().Commit();
        perto.CommitUpdates();
        return before;
    };
    std::vector<QVariant> values, read;
    for (const Case& c : cases)
        values.push_back(c.value);
    for (size_t k = 0; k < std::size(cases); ++k)
        read.push_back(stored(k));
    const std::vector<QVariant> was = change(1, values);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].what);
        EXPECT_EQ(stored(k), QString::fromUtf8(cases[k].stored));
    }
    // Back as read, the record's old values now those it saved.
    change(2, was);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].what);
        EXPECT_EQ(stored(k), read[k].toString());
    }
}

} // namespace
