#include "framework/U_XELPA_SQL.h"
#include "platform/db/MemDataSet.h"

#include <gtest/gtest.h>

using namespace xelpa;

namespace {

const QString kExemplo =
    "/*CHAVE(I)*/  AND N.SEQUENCIAL_NOTA_ENTRADA = DECODE(:CHAVE,0,N.SEQUENCIAL_NOTA_ENTRADA,:CHAVE) "
    "/*CHAVE(F)*/";

TEST(AtivaBlocosSQL, RoundTripAndIdempotence) {
    db::Query q;
    q.SQL().Add("SELECT * FROM XELPA_MAT.NOTA_ENTRADA N WHERE 1 = 1");
    q.SQL().Add(kExemplo);
    ASSERT_EQ(q.ParamCount(), 1);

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
    AtivaBlocosSQL(q, {"DATA", "NADA"}, false);
    EXPECT_EQ(q.SQL()[1], "/*DATA(R) and a = ::DI DATA(R)*/");
    EXPECT_EQ(q.SQL()[2], "/*CHAVE(I)*/ and k = :K /*CHAVE(F)*/");
    EXPECT_EQ(q.SQL()[3], "/*DATA(R) and b = ::DF DATA(R)*/");
    EXPECT_EQ(q.ParamCount(), 1);
}

TEST(TextRoutines, Cases) {
    EXPECT_EQ(SubstituiTexto("aaa", "aa", "a"), "aa");
    EXPECT_EQ(SubstituiTexto("abc", "", "x"), "abc");
    EXPECT_EQ(SubstituiTexto("a.b.c", ".", "::"), "a::b::c");
    EXPECT_EQ(JuntaLinhas("a\n\nb"), "a  b");
    EXPECT_EQ(JuntaLinhas("  a \r\n b\n\n\n"), "a b");
    EXPECT_EQ(SeparaTexto("a;b;;c", ";"), QStringList({"a", "b", "", "c"}));
    EXPECT_EQ(SeparaTexto("a,\r\nb|c", ",|"), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(SeparaTexto("", ";").isEmpty());
    EXPECT_EQ(NomeMes(3), "Março");
    EXPECT_EQ(NomeMes(13), "");
    EXPECT_EQ(Iif(true, 1, 2), QVariant(1));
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

} // namespace
