// numeric columns as exact decimals: read from the server's text, bound and written back digit
// for digit, shown with the Brazilian separators.
#include "platform/db/Query.h"
#include "support/DbFixture.h"
#include "support/Decimals.h"

using namespace db;
using core::Decimal;
using testsupport::D;

namespace {

// Works on real numeric columns, so what these tests check is the whole path: the server's text,
// the field's Decimal, the bound parameter and the server's text again.
class NumericTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the statements below would still run.
        if (IsSkipped())
            return;
        Sql("DROP TABLE IF EXISTS tst_valor");
        // Scales matter here: preco's 10 decimals times qtd's 4 fit total's 14 exactly, while
        // livre has no declared scale and keeps whatever each row was given.
        Sql("CREATE TABLE tst_valor (id integer primary key, preco numeric(21,10), qtd numeric(15,4),"
            " total numeric(38,14), valor numeric(15,2), livre numeric, f float8)");
        // Row 3 carries the NaN, so tests that need the query to open stop at id 2.
        Sql("INSERT INTO tst_valor VALUES"
            " (1, 12345678901.1234567891, 1234.5678, 0, 0.10, 123456789012345678901234.5678, 0.1),"
            " (2, 0.0000000001, 0.0001, 0, -2.50, -0.000000000000000000000000000001, null),"
            " (3, null, null, null, 3.50, 'NaN', null)");
    }

    // The rows of tst_valor up to `ultimo`, with an update object for preco, total and valor.
    std::unique_ptr<Query> valores(int ultimo) {
        auto q = std::make_unique<Query>();
        q->SQL().Add(
            QStringLiteral("select id, preco, qtd, total, valor, livre, f from tst_valor where id <= %1"
                           " order by id")
                .arg(ultimo));
        // The fixture owns the update object and the query is handed a plain pointer. Each call
        // replaces it, so a query from an earlier call must have posted before valores is called
        // again.
        upd = std::make_unique<UpdateSql>();
        // Only these three columns are written; an edit to qtd or livre would not reach the table.
        upd->ModifySQL.Add(
            "update tst_valor set preco = :PRECO, total = :TOTAL, valor = :VALOR where id = :OLD_ID");
        q->SetUpdateObject(upd.get());
        return q;
    }
    std::unique_ptr<UpdateSql> upd;
};

} // namespace

TEST_F(NumericTest, ReadsNumericColumnsAsExactDecimals) {
    auto q = valores(2);
    q->Open();
    EXPECT_EQ(q->FieldByName("ID").DataType(), FieldType::Integer) << "integer columns stay integers";
    EXPECT_EQ(q->FieldByName("PRECO").DataType(), FieldType::BCD);
    EXPECT_EQ(q->FieldByName("LIVRE").DataType(), FieldType::BCD);
    EXPECT_EQ(q->FieldByName("F").DataType(), FieldType::Float);

    Field& preco = q->FieldByName("PRECO");
    EXPECT_EQ(preco.AsBCD(), D("12345678901.1234567891")) << "21 digits: more than a double holds";
    // The currency reading keeps all ten decimals instead of cutting to four.
    EXPECT_EQ(preco.AsCurrency(), preco.AsBCD());
    EXPECT_EQ(preco.AsString(), "12345678901.1234567891");
    EXPECT_EQ(preco.DisplayText(), "12345678901,1234567891");
    EXPECT_EQ(preco.Text(), "12345678901,1234567891");
    EXPECT_DOUBLE_EQ(preco.AsFloat(), 12345678901.1234567891);
    EXPECT_EQ(q->FieldByName("LIVRE").AsBCD(), D("123456789012345678901234.5678"));
    EXPECT_EQ(q->FieldByName("VALOR").AsString(), "0.1") << "no trailing zeros in the dataset's text";
    // The field holds 0.10 with scale 2 even though its text above is 0.1.
    EXPECT_EQ(q->FieldByName("VALOR").AsBCD().Scale(), 2) << "the column's scale is kept";
    EXPECT_EQ(q->FieldByName("F").AsBCD(), D("0.1")) << "a double reads as the decimal it shows";

    // A 10-decimal unit price times a 4-decimal quantity keeps its 14 decimals.
    EXPECT_EQ(preco.AsBCD() * q->FieldByName("QTD").AsBCD(), D("15241577640466.40357651425098"));

    // The mask is written with comma for thousands and point for decimals; the output swaps them,
    // and .1234567891 is cut to two places as ,12.
    preco.DisplayFormat = "###,###,##0.00";
    EXPECT_EQ(preco.DisplayText(), "12.345.678.901,12");

    q->Next();
    EXPECT_EQ(q->FieldByName("LIVRE").AsBCD(), D("-0.000000000000000000000000000001"));
    // The value is -2.50, a tie between -3 and -2; rounding away from zero would give -3.
    EXPECT_EQ(q->FieldByName("VALOR").AsInteger(), -2) << "halves to the even neighbour";
    EXPECT_TRUE(q->FieldByName("F").IsNull());
    EXPECT_EQ(q->FieldByName("F").AsBCD(), Decimal()) << "Null reads as 0";
}

TEST_F(NumericTest, AValueNoDecimalHoldsIsAnError) {
    auto q = valores(3);
    // Row 3's livre makes the opening itself fail, before any field is read.
    EXPECT_THROW(q->Open(), DataSetError) << "NaN is not read as some number";
    EXPECT_FALSE(q->Active());
}

TEST_F(NumericTest, WritesDecimalsBackDigitForDigit) {
    auto q = valores(2);
    q->Open();
    q->Edit();
    // Taken before PRECO is overwritten below, so it is the product of the row's original price.
    const Decimal total = q->FieldByName("PRECO").AsBCD() * q->FieldByName("QTD").AsBCD();
    q->FieldByName("TOTAL").SetAsBCD(total);
    // Text set on a field is read with points as thousands and a comma as decimal, unlike
    // AsString, which returns a decimal point.
    q->FieldByName("PRECO").SetAsString("98.765.432.109,8765432109"); // typed by a user
    // The double sum is 0.30000000000000004; the column ends up with 0.30.
    q->FieldByName("VALOR").SetAsFloat(0.1 + 0.2);
    q->Post();
    // Asks the server for its own text, so the dataset's formatting cannot hide a lost digit.
    EXPECT_EQ(
        Scalar("select total::text || ' ' || preco::text || ' ' || valor::text from tst_valor where id = 1"),
        "15241577640466.40357651425098 98765432109.8765432109 0.30");

    // Read back, the values are the ones written.
    auto again = valores(1);
    again->Open();
    EXPECT_EQ(again->FieldByName("TOTAL").AsBCD(), total);
    EXPECT_EQ(again->FieldByName("PRECO").AsBCD(), D("98765432109.8765432109"));

    EXPECT_THROW(again->FieldByName("PRECO").SetAsString("1,2,3"), DataSetError);
}

TEST_F(NumericTest, BindsDecimalParametersExactly) {
    Query q;
    // No column stands beside the operands, so their types must come from how each parameter is
    // bound.
    q.SQL().Add("select :A + :B as soma, (:P * :Q)::text as produto, :N::text as n, :F as f");
    q.ParamByName("A").SetAsBCD(D("0.1"));
    q.ParamByName("B").SetAsCurrency(D("0.2"));
    q.ParamByName("P").SetAsBCD(D("12345678901.1234567891"));
    q.ParamByName("Q").SetAsBCD(D("1234.5678"));
    // Given as a plain variant, with no typed setter; the BCD type checked at the end is taken
    // from the Decimal inside it.
    q.ParamByName("N").SetValue(QVariant::fromValue(D("-99999999999999999999999999.999999999999")));
    q.ParamByName("F").SetAsFloat(0.1);
    q.Open();
    // In doubles this sum would be 0.30000000000000004.
    EXPECT_EQ(q.FieldByName("SOMA").AsBCD(), D("0.3"));
    EXPECT_EQ(q.FieldByName("PRODUTO").AsString(), "15241577640466.40357651425098");
    EXPECT_EQ(q.FieldByName("N").AsString(), "-99999999999999999999999999.999999999999");
    EXPECT_EQ(q.FieldByName("F").AsString(), "0.1") << "a double parameter binds as the decimal it shows";
    EXPECT_EQ(q.ParamByName("N").DataType(), ParamType::BCD);
}

TEST_F(NumericTest, SumsAndComparesLikeTheServer) {
    // Ids 101 to 1100, clear of the fixture's rows, each 0.01: the sum is 10.00.
    Sql("INSERT INTO tst_valor (id, valor) SELECT 100 + g, 0.01 FROM generate_series(1, 1000) g");
    Query q;
    q.SQL().Add("select valor from tst_valor where id > 100");
    q.Open();
    Decimal soma;
    for (q.First(); !q.Eof(); q.Next())
        soma += q.FieldByName("VALOR").AsBCD();
    // Compared as text, so the scale must match too: 10.00, not 10.
    EXPECT_EQ(soma.ToString(), Scalar("select sum(valor)::text from tst_valor where id > 100"));

    auto v = valores(2);
    v->Open();
    // Matches the stored -2.50: keys compare by value, whatever their scale.
    EXPECT_TRUE(v->Locate("VALOR", QVariant::fromValue(D("-2.5"))));
    EXPECT_EQ(v->FieldByName("ID").AsInteger(), 2);
    EXPECT_TRUE(v->Locate("VALOR", 0.1)) << "a double key finds the decimal it shows";
    EXPECT_EQ(v->FieldByName("ID").AsInteger(), 1);
    // A key that is no number finds nothing and raises no error.
    EXPECT_FALSE(v->Locate("VALOR", "x"));
    // Ordering by value puts -2.50 (id 2) before 0.10 (id 1), the reverse of the query's own
    // order.
    v->SetIndexFieldNames("VALOR");
    v->First();
    EXPECT_EQ(v->FieldByName("ID").AsInteger(), 2);
}
