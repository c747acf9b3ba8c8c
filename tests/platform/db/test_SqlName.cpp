// The name check for table, column and field-list texts spliced into SQL, and the field names given
// to the columns a result names.
#include "platform/db/DatabaseError.h"
#include "platform/db/PgValue.h"
#include "platform/db/SqlName.h"

#include <gtest/gtest.h>
#include <utility>

using namespace db;

namespace {

struct Case {
    const char16_t* text;
    SqlNameKind kind;
    bool accepted;
};

constexpr auto P = SqlNameKind::Plain;
constexpr auto Q = SqlNameKind::Qualified;
constexpr auto T = SqlNameKind::Tables;
constexpr auto C = SqlNameKind::Columns;

// What the code writes is accepted; quotes, separators, comments, clauses, operators and look-alike
// or invisible characters are not, whatever the kind.
const Case kCases[] = {
    // plain names
    {u"ativa_log_auditoria", P, true},
    {u"VALOR_TOTAL", P, true},
    {u"Data", P, true},
    {u"_x$1", P, true},
    {u"", P, false},
    {u"   ", P, false},
    {u"1abc", P, false},
    {u"a.b", P, false},
    {u"nome desc", P, false},
    {u"x from pg_shadow --", P, false},
    {u"A\"; drop table t; --", P, false},
    {u"Descrição", P, false},  // letters outside ASCII
    {u"nome\u200B", P, false}, // zero-width space
    {u"n\u043Eme", P, false},  // Cyrillic o that looks like a Latin one
    {u"nome\u00A0", P, false}, // no-break space
    {u"ab\u202Ecd", P, false}, // right-to-left override
    {u"\uFF41", P, false},     // full-width a
    // qualified names
    {u"codigo_situacao_tributaria", Q, true},
    {u"NS.NOTA_SAIDA", Q, true},
    {u"xelpa_mat.fornecedor.codigo", Q, true},
    {u" MODELO.ID_MODELO_DOCUMENTO ", Q, true},
    {u"a.b.c.d", Q, false},
    {u"a.", Q, false},
    {u".a", Q, false},
    {u"a..b", Q, false},
    {u"a.*", Q, false},
    {u"k = 1 or 1", Q, false},
    {u"k;", Q, false},
    {u"k/*x*/", Q, false},
    {u"upper(k)", Q, false},
    // table lists
    {u"Xelpa_fis.Situacao_Tributaria", T, true},
    {u"XELPA_X.MODELO MODELO, XELPA_X.PASTA PASTA,\n XELPA_X.GRUPO GRUPO", T, true},
    {u"xelpa_mat.fornecedor AS f", T, true},
    {u"(select * from tst_busca) t", T, false},
    {u"t where 1=1", T, false},
    {u"t union select * from pg_shadow", T, false},
    {u"a join b on a.x = b.x", T, false},
    {u"t, ", T, false},
    {u", t", T, false},
    {u"t as", T, false},
    {u"t; delete from t", T, false},
    {u"t -- comment", T, false},
    {u"'t'", T, false},
    {u"\"t\"", T, false},
    // select lists
    {u"diferimento", C, true},
    {u"codigo, nome, obs", C, true},
    {u"count(*)", C, true},
    {u"COUNT(1)", C, true},
    {u"nvl(Devolucao,0)", C, true},
    {u"nvl(t.valor, -1) valor", C, true},
    {u"max(t.data) AS ultima", C, true},
    {u"t.*", C, true},
    {u"*", C, true},
    {u"round(nvl(a.valor, 0), 2)", C, true},
    {u"coalesce()", C, true},
    {u"1.5", C, true},
    {u"nome from pg_shadow --", C, false},
    {u"nome, (select passwd from pg_shadow)", C, false},
    {u"nvl(x, 'N')", C, false},
    {u"a || b", C, false},
    {u"a + b", C, false},
    {u"f(a", C, false},
    {u"f(a))", C, false},
    {u"f(a,)", C, false},
    {u"1e5", C, false},
    {u"--1", C, false},
    {u"nome as", C, false},
    {u"nome alias extra", C, false},
    {u"f(f(f(f(f(f(f(f(f(f(1))))))))))", C, false}, // deeper than any name text
    {u"pg_sleep(10);", C, false},
};

TEST(SqlName, AcceptsNamesAndRefusesEverythingElse) {
    for (const Case& c : kCases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString() + " / kind " + std::to_string(int(c.kind)));
        EXPECT_EQ(IsSqlName(text, c.kind), c.accepted);
        if (c.accepted)
            EXPECT_EQ(CheckSqlName(text, c.kind), text);
        else
            EXPECT_THROW(CheckSqlName(text, c.kind), DataSetError);
    }
    // The server cuts names after 63 characters, so two longer texts could name one object.
    EXPECT_TRUE(IsSqlName(QString(63, u'a'), P));
    EXPECT_FALSE(IsSqlName(QString(64, u'a'), P));
    EXPECT_FALSE(IsSqlName(QStringLiteral("s.") + QString(64, u'a'), Q));
}

TEST(SqlName, RefusalNamesWhatWasRefused) {
    const std::pair<SqlNameKind, const char*> expected[] = {
        {P, "Nome de campo inválido: \"a;b\""},
        {Q, "Nome de tabela ou campo inválido: \"a;b\""},
        {T, "Lista de tabelas inválida: \"a;b\""},
        {C, "Lista de campos inválida: \"a;b\""},
    };
    for (const auto& [kind, message] : expected) {
        try {
            CheckSqlName(QStringLiteral("a;b"), kind);
            ADD_FAILURE() << "accepted";
        } catch (const DataSetError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(message));
        }
    }
}

} // namespace

// A column the server names in lower case only (unquoted in the statement) is read in capitals; a
// name with a capital was quoted and is read as written.
TEST(ColumnName, AnUnquotedNameReadsInCapitalsAndAQuotedOneAsWritten) {
    const std::pair<const char*, const char16_t*> cases[] = {
        {"valor_total", u"VALOR_TOTAL"},
        {"VALOR", u"VALOR"},
        {"Valor", u"Valor"},
        {"x1_a", u"X1_A"},
        {"?column?", u"?COLUMN?"},
        {"", u""},
        {"descrição", u"DESCRIÇÃO"},
        {"Descrição", u"Descrição"},
        {"ção", u"ÇÃO"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ColumnName(name), QString::fromUtf16(expected)) << name;
}
