// A query's SQL lines set from a text: a text that is already its lines changes nothing and is not
// announced, so its query stays as it is; any other text is announced, and the query closes and
// follows it.
#include "platform/db/Query.h"
#include "platform/db/SqlLines.h"
#include "support/DbFixture.h"

using namespace db;

namespace {

TEST(SqlLinesTest, ATextAnnouncesAChangeOnlyWhenItsLinesDiffer) {
    struct Caso {
        const char* nome;
        QStringList antes; // the lines held
        QString texto;     // the text set
        bool anuncia;
        QStringList depois;
    };
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    const Caso casos[] = {
        {"the same text", ab, QStringLiteral("a\nb\n"), false, ab},
        {"without its last break", ab, QStringLiteral("a\nb"), false, ab},
        {"with other breaks", ab, QStringLiteral("a\r\nb\r"), false, ab},
        {"no text, no lines", {}, QString(), false, {}},
        {"an empty line", {QString()}, QStringLiteral("\n"), false, {QString()}},
        {"a line changed", ab, QStringLiteral("a\nc\n"), true, {QStringLiteral("a"), QStringLiteral("c")}},
        {"a line more",
         ab,
         QStringLiteral("a\nb\n\n"),
         true,
         {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {"a line fewer", ab, QStringLiteral("a\n"), true, {QStringLiteral("a")}},
        {"the lines joined", ab, QStringLiteral("ab\n"), true, {QStringLiteral("ab")}},
        {"no text", ab, QString(), true, {}},
        {"an empty line for none", {}, QStringLiteral("\n"), true, {QString()}},
        {"no text for an empty line", {QString()}, QString(), true, {}},
        {"a last empty line dropped",
         {QStringLiteral("a"), QString()},
         QStringLiteral("a\n"),
         true,
         {QStringLiteral("a")}},
        // The same text, but held as one line with a break in it.
        {"a line split", {QStringLiteral("a\nb")}, QStringLiteral("a\nb\n"), true, ab},
    };
    // Lines that once held a break are compared line by line, the others by their text: both ways.
    for (const bool quebraAntes : {false, true})
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            SCOPED_TRACE(quebraAntes);
            SqlLines linhas;
            if (quebraAntes) {
                linhas.Insert(0, QStringLiteral("x\ny"));
                linhas.Delete(0);
            }
            for (int i = 0; i < c.antes.size(); ++i)
                linhas.Insert(i, c.antes[i]);
            const QString textoAntes = linhas.Text();
            int avisos = 0;
            linhas.OnChange = [&avisos] {
                ++avisos;
            };
            linhas.SetText(c.texto);
            EXPECT_EQ(avisos, c.anuncia ? 1 : 0);
            EXPECT_EQ(linhas.Lines(), c.depois);
            QString esperado;
            for (const QString& l : c.depois)
                esperado += l + QLatin1Char('\n');
            EXPECT_EQ(linhas.Text(), esperado) << "the joined text follows the lines";
            if (!c.anuncia) {
                EXPECT_EQ(linhas.Text(), textoAntes);
            }
        }
}

class SqlLinesQueryTest : public testsupport::DbTest {};

TEST_F(SqlLinesQueryTest, TheSameTextLeavesTheQueryOpenAnotherClosesItAndRebuildsItsParameters) {
    Query q;
    q.SQL().SetText(QStringLiteral("SELECT CAST(:A AS integer) AS a, CAST(:B AS text) AS b\n"));
    q.ParamByName(QStringLiteral("A")).SetAsInteger(7);
    q.ParamByName(QStringLiteral("B")).SetAsString(QStringLiteral("sete"));
    q.Open();
    q.SQL().SetText(QStringLiteral("SELECT CAST(:A AS integer) AS a, CAST(:B AS text) AS b"));
    ASSERT_TRUE(q.Active()) << "the same lines";
    EXPECT_EQ(q.FieldByName(QStringLiteral("A")).AsInteger(), 7);
    EXPECT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.ParamByName(QStringLiteral("B")).AsString(), QStringLiteral("sete"));

    q.SQL().SetText(QStringLiteral("SELECT CAST(:A AS integer) + 1 AS a"));
    EXPECT_FALSE(q.Active());
    ASSERT_EQ(q.ParamCount(), 1) << "the parameters follow the new text";
    EXPECT_EQ(q.ParamByName(QStringLiteral("A")).AsInteger(), 7) << "a value kept by name";
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("A")).AsInteger(), 8);
}

} // namespace
