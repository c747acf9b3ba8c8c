// The field maps and the value of each entry type over a real query's columns, the text helpers of
// the client and the slip messages cut from an observation.

#include "banking/boleto/DadosParaJSON.h"
#include "banking/boleto/FMXUtils.h"
#include "banking/boleto/RegistroBoleto.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/text/Windows1252.h"
#include "support/DbFixture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace boleto;
using nlohmann::ordered_json;

namespace {

class CamposJsonTest : public testsupport::DbTest {
protected:
    // One row of typed columns: a text, a date, a date-time, numbers of each kind, a Boolean.
    std::unique_ptr<db::Query> Linha() {
        // Each cast selects the column type under test. NUMERIC, FLOAT8 and INT4 are kept apart
        // because tpNumeric treats them differently.
        return xelpa::AbreConsulta(QStringLiteral(
            "SELECT 'ÁGUA ÉGUA'::varchar NOME, timestamp '2026-12-01 00:00:00' DATA_EMISSAO, "
            "timestamp '2026-12-01 14:05:09' DATA_HORA, 1234.5::numeric(15,2) VALOR, 2.5::float8 TAXA, "
            "7::int4 DIAS, 9::numeric(12) CODIGO, '3'::varchar TIPO, true ATIVO, NULL::timestamp SEM_DATA, "
            "NULL::numeric(15,2) SEM_VALOR"));
    }

    // Converts one column into a fresh object under the key "K". The "(nada)" marker separates an
    // entry that added no key from one that wrote a JSON null, which a plain lookup would blur.
    ordered_json Valor(const db::DataSet& ds, const char* coluna, TJSONTipoCampo tipo, bool boleto = true) {
        ordered_json o = ordered_json::object();
        AdicionaCampo(o, ds, TDeDadosParaJSON(QString::fromLatin1(coluna), QStringLiteral("K"), tipo),
                      boleto);
        return o.contains("K") ? o["K"] : ordered_json("(nada)");
    }
};

} // namespace

// The position of an entry is the position of its key in the request body, so inserting or moving
// one also changes the golden files.
TEST_F(CamposJsonTest, MapaDoBoletoTem58EntradasNaOrdem) {
    const MapaCampos& m = MapaCamposBoleto();
    // Fatal on purpose, since the indexes below would run past the end of a shorter map.
    ASSERT_EQ(m.size(), 58u);
    EXPECT_EQ(m.front().NomeColunaAPI(), QStringLiteral("TituloLocalPagamento"));
    EXPECT_EQ(m[22].NomeColunaDataSet(), QStringLiteral("VALOR"));
    EXPECT_EQ(m[22].TipoDoCampoJSON(), TJSONTipoCampo::tpMoney);
    EXPECT_EQ(m[25].NomeColunaDataSet(), QString());
    EXPECT_EQ(m[25].NomeColunaAPI(), QStringLiteral("TituloCodDesconto"));
    EXPECT_EQ(m.back().NomeColunaAPI(), QStringLiteral("TituloTipoCobranca"));
    // Counts the entries with no dataset column. With 26 of 58 there remain 32 that read one.
    int semColuna = 0;
    for (const auto& e : m)
        semColuna += e.NomeColunaDataSet().isEmpty() ? 1 : 0;
    EXPECT_EQ(semColuna, 26);
    ASSERT_EQ(MapaCamposImpressao().size(), 1u);
    EXPECT_EQ(MapaCamposImpressao()[0].NomeColunaAPI(), QStringLiteral("TipoImpressao"));
}

TEST_F(CamposJsonTest, ValorDeCadaTipo) {
    if (IsSkipped())
        return;
    const auto q = Linha();
    using T = TJSONTipoCampo;
    // Text keeps the plain number with a decimal comma (1234,5), while money adds the thousands
    // dot and two decimals (1.234,50). A date-time at midnight is written as text without its
    // time. A column that the dataset lacks gives the default of its type instead of an error:
    // empty text, 0, false or null.
    const struct {
        const char* coluna;
        T tipo;
        ordered_json esperado;
    } casos[] = {
        {"nome", T::tpString, "AGUA ÉGUA"}, // the column by name in any case; only "Á" loses its accent
        {"DATA_EMISSAO", T::tpString, "01/12/2026"},
        {"DATA_HORA", T::tpString, "01/12/2026 14:05:09"},
        {"VALOR", T::tpString, "1234,5"},
        {"VALOR", T::tpMoney, "1.234,50"},
        {"TAXA", T::tpNumeric, 2.5},
        {"DIAS", T::tpNumeric, 7},
        {"CODIGO", T::tpNumeric, "(nada)"}, // a numeric column is neither float nor integer
        {"TIPO", T::tpInteger, 3},
        {"ATIVO", T::tpBoolean, true},
        {"DATA_HORA", T::tpDate, "01-12-2026"},
        {"DATA_HORA", T::tpDateTime, "01-12-2026T14:05:09.000"},
        {"SEM_DATA", T::tpDate, nullptr},
        {"SEM_DATA", T::tpDateTime, nullptr},
        {"SEM_VALOR", T::tpString, ""},
        {"FALTA", T::tpString, ""},
        {"FALTA", T::tpNumeric, 0},
        {"FALTA", T::tpInteger, 0},
        {"FALTA", T::tpMoney, 0},
        {"FALTA", T::tpBoolean, false},
        {"FALTA", T::tpDate, nullptr},
        {"FALTA", T::tpDateTime, nullptr},
        {"", T::tpString, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Valor(*q, c.coluna, c.tipo), c.esperado) << c.coluna << " " << int(c.tipo);
    // Outside a slip the text stays as it is; money without a number is refused by name.
    EXPECT_EQ(Valor(*q, "NOME", T::tpString, false), "ÁGUA ÉGUA");
    // The column exists here but is NULL, which is an error for money. The FALTA case above, where
    // the column is absent, gives 0.
    EXPECT_THROW(Valor(*q, "SEM_VALOR", T::tpMoney), core::Exception);
}

TEST_F(CamposJsonTest, PedidoDeImpressao) {
    if (IsSkipped())
        return;
    // The dataset has no print type column, so the key is still written, with the default 0.
    const auto sem = xelpa::AbreConsulta(QStringLiteral("SELECT 1 VALOR"));
    EXPECT_EQ(MontarJsonImpressao(*sem, MapaCamposImpressao(), {"ID-1", "ID-2"}).dump(),
              R"({"TipoImpressao":0,"Boletos":["ID-1","ID-2"]})");
    const auto com = xelpa::AbreConsulta(QStringLiteral("SELECT '2'::varchar TIPO_IMPRESSAO_PLUGBOLETO"));
    // The print type arrives as the text '2' and leaves as the number 2, without quotes.
    EXPECT_EQ(CorpoJson(MontarJsonImpressao(*com, MapaCamposImpressao(), {"ID-1"})),
              QByteArray(R"({"TipoImpressao":2,"Boletos":["ID-1"]})"));
}

TEST(FMXUtils, TextosDoServico) {
    EXPECT_EQ(TFMXUtils::StringToHex("AB"), "4142");
    EXPECT_EQ(TFMXUtils::StringToHex(QString()), "");
    // Four digits give one character, the six below give two (nothing comes from the leading 41),
    // and 400 give 100.
    EXPECT_EQ(TFMXUtils::HexToString("00E1"), "á");
    EXPECT_EQ(TFMXUtils::HexToString("414243"), "BC");
    EXPECT_EQ(TFMXUtils::HexToString(QString(400, u'4')).size(), 100);
    // Z is not a hexadecimal digit, and the call throws instead of skipping it.
    EXPECT_THROW(TFMXUtils::HexToString("0Z"), core::Exception);
    const struct {
        const char* de;
        const char* para;
    } escapes[] = {
        {R"(A\u00e7\u00e3o)", "Ação"},
        {R"(\u005Cu0041)", "A"},              // an escape that yields another is replaced again
        {R"(\uZZ12 \u12)", R"(\uZZ12 \u12)"}, // not an escape: kept, and the replacement ends
        {"sem escape", "sem escape"},
    };
    for (const auto& e : escapes)
        EXPECT_EQ(TFMXUtils::ReplaceHexToString(QString::fromUtf8(e.de)), QString::fromUtf8(e.para)) << e.de;
    // The quotes go and the comma between the items stays.
    EXPECT_EQ(TFMXUtils::ReplaceCommaText(R"("a","b")"), "a,b");
    // This rule is wider than the one for slip text: here É becomes E, while a tpString field
    // keeps it. A character with no plain counterpart, such as the euro sign, becomes a question
    // mark.
    const struct {
        const char* de;
        const char* para;
    } acentos[] = {{"Ação.", "Acao."},
                   {"ÁGUA ÉGUA ç ü ñ", "AGUA EGUA c u n"},
                   {"“x” – 1º", "\"x\" - 1o"},
                   {"€ 5", "? 5"},
                   {"plain 'ascii' \"text\"", "plain 'ascii' \"text\""}};
    for (const auto& a : acentos)
        EXPECT_EQ(TFMXUtils::RemoveAcento(QString::fromUtf8(a.de)), QString::fromUtf8(a.para)) << a.de;
}

TEST(MensagensBoleto, CortadasNosPontos) {
    // With 80 letters before the full stop, the cut at 70 characters drops the last ten letters
    // and the full stop too.
    const QString longa = QString(80, u'x') + u'.';
    QString nove;
    // Builds nine sentences, one more than the eight messages that are kept.
    for (int i = 1; i <= 9; ++i)
        nove += QStringLiteral("F%1. ").arg(i);
    const struct {
        QString observacao;
        QStringList mensagens;
    } casos[] = {
        {"Sem ponto algum", {}},
        {"   ", {}},
        {"Primeira frase. Segunda frase", {"Primeira frase."}},
        {"Ação.", {"Acao."}},
        {"Um.\r\nDois.", {"Um.", "Dois."}},
        {longa, {QString(70, u'x')}},
        {nove, {"F1.", "F2.", "F3.", "F4.", "F5.", "F6.", "F7.", "F8."}},
    };
    // Each message keeps its full stop, loses surrounding blanks and line breaks, and has its
    // accents removed. Text with no full stop yields an empty list.
    for (const auto& c : casos)
        EXPECT_EQ(MensagensBoleto(c.observacao), c.mensagens) << c.observacao.toStdString();
}

TEST(Windows1252, IdaEVolta) {
    const QString texto = QStringLiteral("Ação € “x” ő");
    const QByteArray bytes = text::ToWindows1252(texto);
    // The euro sign and the curly quotes have single bytes here (80, 93 and 94), but ő has none
    // and becomes a question mark, so the way back cannot restore it. In the literal a hexadecimal
    // escape runs on through following hex digits; it ends properly here because o, x and the
    // blank are not among them.
    EXPECT_EQ(bytes, QByteArray("A\xE7\xE3o \x80 \x93x\x94 ?"));
    EXPECT_EQ(text::FromWindows1252(bytes), QStringLiteral("Ação € “x” ?"));
    // This character takes two UTF-16 units in a QString, yet it must give one question mark, not
    // two.
    EXPECT_EQ(text::ToWindows1252(QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("?"));
}

TEST(ExibirLogPlugBoleto, CorENegrito) {
    QTextEdit box;
    ExibirLogPlugBoleto(&box, "passo", QColor(Qt::black));
    ExibirLogPlugBoleto(&box, "falha", QColor(Qt::red));
    // A null box is accepted and changes nothing, as the two-line text below confirms.
    ExibirLogPlugBoleto(nullptr, "sem caixa", QColor(Qt::red));
    EXPECT_EQ(box.toPlainText(), "passo\nfalha");
    QTextCursor c(box.document()->findBlockByNumber(0));
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Normal);
    c = QTextCursor(box.document()->findBlockByNumber(1));
    // Without a selection, charFormat describes the character before the cursor, so the end of the
    // block gives the format of the last letter of "falha".
    c.movePosition(QTextCursor::EndOfBlock);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::red));
}
