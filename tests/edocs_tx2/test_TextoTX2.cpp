// The one TX2 writer: the line rule over a row of a query, the markers, the batch and CR LF.
#include "edocs/tx2/TextoTX2.h"

#include "platform/db/Query.h"
#include "support/DbFixture.h"
#include "support/Textos.h"

#include <gtest/gtest.h>

using namespace edocs::tx2;

namespace {
// The suite for tests that need a query or the sequence. Those on plain values use TEST and run
// without a database.
class TextoTX2Test : public testsupport::DbTest {};
} // namespace

// A null value gives a null string, which means no line, while an empty or blank one gives an
// empty string, which still makes a line. Line breaks and the blanks around them shrink to one
// space, and markup characters pass unescaped.
TEST(TextoTX2, ValorPelaRegraDaLinha) {
    struct Caso {
        QVariant valor;
        QString esperado; // null: no line
    } casos[] = {
        {QVariant(), QString()},
        {QVariant(QMetaType::fromType<QString>()), QString()},
        {QString(u""_qs), u""_qs},
        {QString(u"   "_qs), u""_qs},
        {QString(u"  a  "_qs), u"a"_qs},
        {QString(u"linha 1 \r\n   linha 2\rlinha 3\n"_qs), u"linha 1 linha 2 linha 3"_qs},
        {QString(u"a&b<c>=d"_qs), u"a&b<c>=d"_qs},
    };
    for (const Caso& c : casos) {
        const QString v = ValorTX2(c.valor);
        // A null QString compares equal to an empty one, so the comparison of values alone would
        // not tell "no line" from "empty line".
        EXPECT_EQ(v.isNull(), c.esperado.isNull()) << c.valor.toString().toStdString();
        EXPECT_EQ(v, c.esperado) << c.valor.toString().toStdString();
    }
}

// The last column is the key that links queries and never becomes a line. Quoted aliases keep
// their mixed case, as in infCpl_Z03; 12.50 loses its trailing zero.
TEST_F(TextoTX2Test, LinhaDaConsultaSemAUltimaColunaNemNulos) {
    db::Query q(nullptr, &Db());
    q.SQL().SetText(
        QStringLiteral("SELECT NULL::varchar \"NULO_A01\", '' \"VAZIO_A02\", '  ' \"BRANCO_A03\", "
                       "E'Obs 1\\r\\n  Obs 2 ' \"infCpl_Z03\", 12.50 \"vNF_W16\", 4711 \"chave\""));
    q.Open();
    TextoTX2 t;
    t.Linha(kIncluir);
    t.Tags(q);
    t.Linha(kSalvar);
    EXPECT_EQ(t.Linhas(), (QStringList{u"INCLUIR"_qs, u"VAZIO_A02="_qs, u"BRANCO_A03="_qs,
                                       u"infCpl_Z03=Obs 1 Obs 2"_qs, u"vNF_W16=12.5"_qs, u"SALVAR"_qs}));
    EXPECT_EQ(
        t.Texto(),
        u"INCLUIR\r\nVAZIO_A02=\r\nBRANCO_A03=\r\ninfCpl_Z03=Obs 1 Obs 2\r\nvNF_W16=12.5\r\nSALVAR\r\n"_qs);

    // An unquoted alias is named as the database reports it; one column is only a key.
    db::Query u(nullptr, &Db());
    u.SQL().SetText(QStringLiteral("SELECT 'x' tpNF_B11, 1 chave"));
    u.Open();
    TextoTX2 m;
    m.Tags(u);
    EXPECT_EQ(m.Linhas(), QStringList{u"TPNF_B11=x"_qs});
    db::Query so(nullptr, &Db());
    so.SQL().SetText(QStringLiteral("SELECT 'x' \"so_chave\""));
    so.Open();
    TextoTX2 vazio;
    vazio.Tags(so);
    EXPECT_TRUE(vazio.Vazio());
}

TEST_F(TextoTX2Test, PartesEBlocosPorLinha) {
    db::Query q(nullptr, &Db());
    q.SQL().SetText(QStringLiteral(
        "SELECT v \"CNPJ_GA02\", n \"chave\" FROM (VALUES ('1', 1), ('2', 2)) t (v, n) ORDER BY n"));
    q.Open();
    TextoTX2 t;
    EXPECT_EQ(t.Partes(QStringLiteral("AUTXML"), q), 2);
    // The same query is walked a second time, so the writer has to go back to its first row by
    // itself; both calls return the rows written.
    EXPECT_EQ(t.Blocos(kIncluirCobranca, kSalvarCobranca, q), 2);
    EXPECT_EQ(t.Linhas(), (QStringList{u"INCLUIRPARTE=AUTXML"_qs, u"CNPJ_GA02=1"_qs, u"SALVARPARTE=AUTXML"_qs,
                                       u"INCLUIRPARTE=AUTXML"_qs, u"CNPJ_GA02=2"_qs, u"SALVARPARTE=AUTXML"_qs,
                                       u"INCLUIRCOBRANCA"_qs, u"CNPJ_GA02=1"_qs, u"SALVARCOBRANCA"_qs,
                                       u"INCLUIRCOBRANCA"_qs, u"CNPJ_GA02=2"_qs, u"SALVARCOBRANCA"_qs}));
    EXPECT_EQ(t.IndiceDoCampo(QStringLiteral("cnpj_ga02")), 1);
    EXPECT_EQ(t.ValorDoCampo(QStringLiteral("CNPJ_GA02")), u"1");
    EXPECT_EQ(t.IndiceDoCampo(QStringLiteral("CNPJ")), -1);
}

TEST_F(TextoTX2Test, LoteNumeradoPelaSequencia) {
    const qint64 primeiro = ProximoNumeroLote(Db());
    // Holds as long as no other session draws from the sequence between the two calls.
    EXPECT_EQ(ProximoNumeroLote(Db()), primeiro + 1);
    const QStringList lote =
        LinhasDoLote(primeiro, {{u"INCLUIR"_qs, u"SALVAR"_qs}, {u"INCLUIR"_qs, u"SALVAR"_qs}}, true);
    EXPECT_EQ(TextoDasLinhas(lote),
              QStringLiteral("NumLote=%1\r\nFormato=tx2\r\nINCLUIR\r\nSALVAR\r\nINCLUIR\r\nSALVAR\r\n"
                             "ignorarmodo=true\r\n")
                  .arg(primeiro));
}
