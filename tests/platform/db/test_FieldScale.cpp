// A value set into a numeric column with a scale is rounded to it when it is set, halves away from
// zero as the database rounds: the record holds what the column stores, so a sum of the record's
// values is the sum of the stored ones. Integer, scale-0 and unbounded columns keep what they get.
#include "platform/db/Query.h"
#include "support/DbFixture.h"
#include "support/Decimals.h"

using namespace db;
using core::Decimal;
using testsupport::D;

namespace {

class FieldScaleTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Sql("DROP TABLE IF EXISTS tst_escala");
        Sql("CREATE TABLE tst_escala (id integer primary key, valor numeric(15,2), taxa numeric(7,4),"
            " codigo numeric(12), livre numeric, inteiro integer, f float8)");
        Sql("INSERT INTO tst_escala VALUES (1, 0, 0, 0, 0, 0, 0)");
        q.SQL().Add("select id, valor, taxa, codigo, livre, inteiro, f, valor * 1 conta from tst_escala");
        upd.ModifySQL.Add("update tst_escala set valor = :VALOR, taxa = :TAXA, codigo = :CODIGO, "
                          "livre = :LIVRE where id = :OLD_ID");
        q.SetUpdateObject(&upd);
        q.SetCachedUpdates(true);
        q.Open();
    }

    Query q;
    UpdateSql upd;
};

} // namespace

TEST_F(FieldScaleTest, TheRowDescriptionGivesPrecisionAndScale) {
    struct Caso {
        const char* campo;
        int precisao, escala;
    };
    for (const Caso c : {Caso{"VALOR", 15, 2}, Caso{"TAXA", 7, 4}, Caso{"CODIGO", 12, 0}, Caso{"LIVRE", 0, 0},
                         Caso{"INTEIRO", 0, 0}, Caso{"F", 0, 0}, Caso{"CONTA", 0, 0}}) {
        SCOPED_TRACE(c.campo);
        EXPECT_EQ(q.FieldByName(c.campo).Precision(), c.precisao);
        EXPECT_EQ(q.FieldByName(c.campo).Scale(), c.escala);
    }
}

TEST_F(FieldScaleTest, ValuesAreRoundedToTheColumnsScaleWhenSet) {
    struct Caso {
        const char* campo;
        const char* texto; // typed, Brazilian
        const char* guardado;
    };
    const Caso casos[] = {
        {"VALOR", "10,005", "10.01"},
        {"VALOR", "-10,005", "-10.01"},
        {"VALOR", "10,004", "10"},
        {"VALOR", "0,125", "0.13"},
        {"VALOR", "7", "7"},
        {"TAXA", "1,23455", "1.2346"},
        {"TAXA", "-1,23445", "-1.2345"},
        {"LIVRE", "1,23456789", "1.23456789"},
    };
    q.Edit();
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.campo << " " << c.texto);
        q.FieldByName(c.campo).SetText(QString::fromUtf8(c.texto));
        EXPECT_EQ(q.FieldByName(c.campo).AsBCD(), D(c.guardado));
    }
    // Every setter rounds alike.
    q.FieldByName("VALOR").SetAsBCD(D("2.345"));
    EXPECT_EQ(q.FieldByName("VALOR").AsBCD(), D("2.35"));
    q.FieldByName("VALOR").SetAsFloat(2.675);
    EXPECT_EQ(q.FieldByName("VALOR").AsBCD(), D("2.68")) << "the decimal a double shows, rounded";
    q.FieldByName("VALOR").SetValue(QStringLiteral("3.335"));
    EXPECT_EQ(q.FieldByName("VALOR").AsBCD(), D("3.34"));
    // Integer and scale-0 columns keep their own conversions.
    q.FieldByName("INTEIRO").SetAsBCD(D("2.5"));
    EXPECT_EQ(q.FieldByName("INTEIRO").AsInteger(), 2) << "halves to the even neighbour, as before";
    q.FieldByName("CODIGO").SetAsBCD(D("123.7"));
    EXPECT_EQ(q.FieldByName("CODIGO").AsBCD(), D("123.7")) << "left to its rules, never rounded here";
}

TEST_F(FieldScaleTest, TheStoredPartsAddUpToTheSumOfTheRecordsValues) {
    q.Edit();
    Field& valor = q.FieldByName("VALOR");
    Field& livre = q.FieldByName("LIVRE");
    valor.SetText(QStringLiteral("10,005"));
    livre.SetAsBCD(valor.AsBCD() + valor.AsBCD());
    q.Post();
    q.ApplyUpdates();
    EXPECT_EQ(Scalar("SELECT valor * 2 = livre FROM tst_escala WHERE id = 1"), QStringLiteral("t"));
    EXPECT_EQ(Scalar("SELECT livre FROM tst_escala WHERE id = 1"), QStringLiteral("20.02"));
}
