// Text, number and check-digit routines.
#include "framework/Rotinas.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace xelpa;

namespace {

// Real NF-e access keys (valid check digits).
const char* const kChavesValidas[] = {
    "42220575277525000178550030000292481295366801", "41170706117473000150550010000463202612756525",
    "35180834128745000152550010000476051695511860", "35180834128745000152550010000474281920007498",
    "35200159594315000157550010000000012062777161", "11101284613439000180550010000004881093997017",
    "43141087235172000122550010008660511960855863", "35101158716523000119550010000000011003000000",
};

// A bank slip of bank 001: its bar code and the typed line of the same slip.
const QString kCodigoBarras = QStringLiteral("00193373700000001000500940144816060680935031");
// Fields of 10, 11 and 11 digits, each ending in its own check digit (positions 10, 21 and 32),
// then the general digit at 33 and 14 digits of due date and amount.
const QString kLinhaDigitavel = QStringLiteral("00190500954014481606906809350314337370000000100");
// A collection slip (third digit 6: modulus 10), 48-digit typed line: four blocks of 11 + 1 digit.
const QString kLinhaArrecadacao = QStringLiteral("846700000017435900240209024050002435842210108119");

// The position counts from 1. The digit goes up by one and 9 wraps to 0, so the result differs
// from the input in exactly one place and stays numeric. The text is taken by value, which leaves
// the shared constants unchanged.
QString TrocaDigito(QString s, int posicao1) {
    QChar& c = s[posicao1 - 1];
    c = QChar(u'0' + (c.unicode() - u'0' + 1) % 10);
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Text

TEST(Rotinas, TextoSimples) {
    EXPECT_EQ(SoNumeros("12.345-6/ab7"), "1234567");
    EXPECT_EQ(SoNumeros("abc"), "");

    EXPECT_EQ(TiraEspacos("   abc  "), "abc");
    EXPECT_EQ(TiraEspacos("  a b  "), "a b");
    EXPECT_EQ(TiraEspacos("     "), "");
    // The blank after the last tab goes, and trimming stops at that tab. At the left the tab comes
    // first, so nothing is removed there.
    EXPECT_EQ(TiraEspacos("\tabc\t "), "\tabc\t") << "only blanks are trimmed, not tabs";
    EXPECT_EQ(TiraEspacosEsquerda("  abc  "), "abc  ");
    EXPECT_EQ(TiraEspacosDireita("  abc  "), "  abc");

    EXPECT_EQ(ReplicaCaractere(u'x', 3), "xxx");
    EXPECT_EQ(ReplicaCaractere(u'x', 0), "");
    // A negative count gives an empty text, just as zero does.
    EXPECT_EQ(ReplicaCaractere(u'x', -2), "");

    EXPECT_EQ(TrocaCaractere("1.234.567", u'.', u','), "1,234,567");
}

TEST(Rotinas, AlinhamentoEPreenchimento) {
    // For " 12 " in width 6 the fill is counted on the untrimmed text, 6 - 4 = 2, and then put
    // before the trimmed "12". The result has four characters instead of six.
    struct Caso {
        QString texto;
        int largura;
        QString direita;
        QString zeros;
    } casos[] = {
        {"12,50", 8, "   12,50", "00012,50"},
        {"1234567890", 8, "1234567890", "1234567890"}, // longer texts are not cut
        {"123", 7, "    123", "0000123"},
        {" 12 ", 6, "  12", "0012"}, // surrounding blanks shorten the result
        {"", 3, "   ", "000"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(AlinhaDireita(c.texto, c.largura), c.direita) << c.texto.toStdString();
        EXPECT_EQ(ZerosEsquerda(c.texto, c.largura), c.zeros) << c.texto.toStdString();
    }
}

// The start counts from 1 and the third argument is a length: from "abcdef", start 2 and length 3
// remove "bcd".
TEST(Rotinas, ApagaTrecho) {
    EXPECT_EQ(ApagaTrecho("abcdef", 2, 3), "aef");
    EXPECT_EQ(ApagaTrecho("abcdef", 1, 1), "bcdef");
    // A length that runs past the end removes just what is there, here "ef".
    EXPECT_EQ(ApagaTrecho("abcdef", 5, 10), "abcd");
    EXPECT_EQ(ApagaTrecho("abcdef", 7, 1), "abcdef");
    // Start 0 is not moved up to 1: a start outside the text leaves it whole, as does a length of
    // zero.
    EXPECT_EQ(ApagaTrecho("abcdef", 0, 2), "abcdef");
    EXPECT_EQ(ApagaTrecho("abcdef", 3, 0), "abcdef");
}

TEST(Rotinas, NumeroQuinzeDigitos) {
    // The marks are dropped before filling: six digits remain and nine zeros go in front. A text
    // without digits therefore gives fifteen zeros.
    EXPECT_EQ(NumeroQuinzeDigitos("12.345-6"), "000000000123456");
    EXPECT_EQ(NumeroQuinzeDigitos(""), "000000000000000");
    EXPECT_EQ(NumeroQuinzeDigitos("sem digitos"), "000000000000000");
    EXPECT_EQ(NumeroQuinzeDigitos("0007"), "000000000000007");
    EXPECT_EQ(NumeroQuinzeDigitos("12345678901234567"), "12345678901234567") << "not cut";
}

TEST(Rotinas, TiraAcentosPalavras) {
    EXPECT_EQ(TiraAcentos(QString::fromUtf8("Ação")), "Acao");
    EXPECT_EQ(TiraAcentos(QString::fromUtf8("São")), "Sao");
    // Double quotes turn into blanks instead of disappearing, hence two blanks before JOAO and one
    // at the end. The text keeps its length.
    EXPECT_EQ(TiraAcentos(QString::fromUtf8("PREÇO ÚNICO \"JOÃO\"")), "PRECO UNICO  JOAO ");
    EXPECT_EQ(TiraAcentos(""), "");
}

TEST(Rotinas, TiraAcentosTabela) {
    const struct {
        char16_t substituto;
        // All the characters listed fit in one UTF-16 unit, so the loop below can step unit by
        // unit up to the closing zero.
        const char16_t* caracteres;
    } tabela[] = {
        {u' ', u"\"'£¤©¬±¶¼½¾¿Þ÷þ\u201D\u2020\u2021"},
        {u'A', u"ÀÁÂÃÄÅÆ"},
        {u'a', u"¦ªàáâãäåæ"},
        {u'C', u"Ç"},
        {u'c', u"¢ç"},
        {u'D', u"Ð"},
        {u'E', u"ÈÉÊË"},
        {u'e', u"èéêë"},
        {u'I', u"¡ÌÍÎÏ"},
        {u'i', u"ìíîï"},
        {u'N', u"Ñ"},
        {u'n', u"ñ"},
        {u'O', u"ÒÓÔÕÖØ"},
        {u'o', u"§°ºòóôõöø"},
        {u'U', u"ÙÚÛ"},
        {u'u', u"µùúû"},
        {u'Y', u"ÝŸ"},
        {u'y', u"¥ýÿ"},
        {u'b', u"ß"},
        {u'R', u"Œ"},
        {u'S', u"œŠ"},
        {u'Z', u"Ž"},
        {u'z', u"ž"},
        {u'f', u"ƒ"},
        {u'2', u"²"},
        {u'3', u"³"},
    };
    int listados = 0;
    for (const auto& linha : tabela)
        for (const char16_t* p = linha.caracteres; *p; ++p, ++listados)
            EXPECT_EQ(TiraAcentos(QString(QChar(*p))), QString(QChar(linha.substituto)))
                << "U+" << std::hex << unsigned(*p);
    // Guards the table itself: a row lost or added by mistake would otherwise make the comparison
    // with the count of changed characters below meaningless.
    EXPECT_EQ(listados, 93);

    // Every other character of the basic plane is kept: exactly the 93 listed ones change.
    int alterados = 0;
    // The counter is wider than 16 bits on purpose. A char16_t would wrap from 0xFFFF to 0, the
    // condition would stay true and the loop would not end.
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        // Surrogates are halves of a pair and not characters by themselves, so they are left out
        // of the count.
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const QString s{QChar(char16_t(u))};
        if (TiraAcentos(s) != s)
            ++alterados;
    }
    EXPECT_EQ(alterados, 93);
    // Near neighbours of listed characters: Ü stays although Ù, Ú and Û become U, and ð stays
    // although Ð becomes D.
    for (const char16_t c : {u'Ü', u'ü', u'×', u'ð', u'A', u'~'}) {
        const QString s{QChar(c)};
        EXPECT_EQ(TiraAcentos(s), s) << "U+" << std::hex << unsigned(c);
    }
}

// ---------------------------------------------------------------------------------------------
// Numbers and dates

TEST(Rotinas, TextoParaNumero) {
    // Dots are dropped as thousands separators and the comma is the decimal mark, so "12.5" reads
    // as 125 and "1.234,56" as 1234.56. An exponent is accepted if it is complete: "1e3" is a
    // number, "1e" is not.
    const struct {
        const char* texto;
        // Returned when the text is not a number, which includes an empty text, "inf", "nan" and a
        // second comma. The rejected cases use 7 or 9, so a result of zero cannot pass for the
        // default.
        double padrao;
        double esperado;
    } casos[] = {
        {"abc", 7, 7},     {"1.234,56", 0, 1234.56}, {"12.5", 0, 125},      {"", 7, 7},    {"-3,5", 0, -3.5},
        {"  42  ", 0, 42}, {"1,2,3", 9, 9},          {"12a", 9, 9},         {"inf", 9, 9}, {"nan", 9, 9},
        {",5", 0, 0.5},    {"+10", 0, 10},           {"1.000.000", 0, 1e6}, {"-", 9, 9},   {"1e3", 0, 1000},
        {"1e", 9, 9},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(TextoParaNumero(QString::fromUtf8(c.texto), c.padrao), c.esperado) << c.texto;
}

TEST(Rotinas, ArredondaMetadeParaPar) {
    // In decimal: 1.015 is exactly a half and goes to 1.02, where its double lies below the half.
    const struct {
        quint8 casas;
        // Kept as text so that the Decimal is built from the written digits. A double literal
        // would already have lost the exact half.
        const char* valor;
        const char* esperado;
    } casos[] = {
        {0, "2.5", "2"},          {0, "3.5", "4"},
        {0, "-2.5", "-2"},        {0, "2.6", "3"},
        {0, "-3.5", "-4"},        {1, "0.25", "0.2"},
        {2, "0.125", "0.12"},     {2, "3.14159", "3.14"},
        {2, "2.675", "2.68"},     {2, "1.005", "1.00"},
        {2, "1.015", "1.02"},     {2, "1.025", "1.02"},
        {2, "-1.015", "-1.02"},   {2, "-1.025", "-1.02"},
        {2, "0.005", "0.00"},     {2, "0.015", "0.02"},
        {2, "-0.005", "0.00"},    {4, "1.23456789", "1.2346"},
        {4, "0.00005", "0.0000"}, {4, "0.00015", "0.0002"},
        {2, "12.5", "12.5"},      {0, "0", "0"},
    };
    // Comparing texts also fixes the form of the result: 1.005 keeps its zeros as "1.00", 12.5 is
    // not filled up to "12.50", and -0.005 gives "0.00" without a sign.
    for (const auto& c : casos)
        EXPECT_EQ(Arredonda(c.casas, core::Decimal::FromString(c.valor)).ToString(),
                  QString::fromLatin1(c.esperado))
            << int(c.casas) << " " << c.valor;
}

TEST(Rotinas, Nvl) {
    // A default-constructed QVariant stands for Null, the case in which the second argument is
    // returned.
    EXPECT_EQ(Nvl(QVariant(), 5).toInt(), 5);
    EXPECT_EQ(Nvl(3, 5).toInt(), 3);
    EXPECT_EQ(Nvl(QString(""), "x").toString(), "") << "an empty text is not Null";
}

TEST(Rotinas, DecodificaDataHora) {
    std::array<quint16, 7> partes{};
    DecodificaDataHora(partes, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 123)));
    // The order is year, month, day, hour, minute, second, millisecond. Seven different values
    // make a swap of two parts show up.
    EXPECT_EQ(partes, (std::array<quint16, 7>{2024, 2, 29, 13, 45, 7, 123}));
}

TEST(Rotinas, CaminhoBiblioteca) {
    // The path depends on where the tests run, so the checks ask for an absolute path to something
    // that exists and not for a given name.
    const QFileInfo arquivo(CaminhoBiblioteca());
    EXPECT_TRUE(arquivo.isAbsolute());
    EXPECT_TRUE(arquivo.exists()) << arquivo.filePath().toStdString();
}

// ---------------------------------------------------------------------------------------------
// Check digits

TEST(Rotinas, Modulo11ChavesDeAcesso) {
    for (const char* chave : kChavesValidas) {
        const QString k = QString::fromLatin1(chave);
        // The digit is computed over the first 43 digits and compared with all that follows them,
        // so a key longer than 44 digits would fail too.
        EXPECT_EQ(Modulo11(k.left(43), 9, false), k.mid(43)) << chave;
    }
}

TEST(Rotinas, Modulo11Casos) {
    // Weights run from the right, starting at 2 and going back to 2 after pesoMaximo. Ten ones
    // with maximum 9 give 44 + 2 + 3 = 49, remainder 5, digit 11 - 5 = 6. Results of 10 and 11 are
    // written as "0".
    const struct {
        const char* digitos;
        int pesoMaximo;
        // True returns the remainder itself, false the digit derived from it: "123" has remainder
        // 5 and digit 6.
        bool somenteResto;
        const char* esperado;
    } casos[] = {
        {"123", 9, true, "5"},         // 3x2 + 2x3 + 1x4 = 16
        {"123", 9, false, "6"},        // 11 - 5
        {"6", 9, false, "0"},          // remainder 1
        {"0", 9, false, "0"},          // remainder 0
        {"5", 9, false, "1"},          // remainder 10
        {"1111111111", 9, false, "6"}, // weights 2..9, 2, 3: 49
        {"1111111111", 3, false, "8"}, // weights 2, 3, ...: 25
        {"", 9, true, "0"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Modulo11(c.digitos, c.pesoMaximo, c.somenteResto), c.esperado) << c.digitos;
    EXPECT_THROW(Modulo11("12a4", 9, false), EConvertError);
}

// CNPJ with letters in its base (the July 2026 rule) and without, written with or without marks.
TEST(Rotinas, CnpjAlfanumerico) {
    const struct {
        const char* cnpj;
        bool valido;
    } casos[] = {
        {"12ABC34501DE35", true},     // the published example
        {"12.ABC.345/01DE-35", true}, // with its marks
        {"12.abc.345/01de-35", true}, // letters in either case
        {"12ABC34501DE36", false},    // second digit wrong
        {"12ABC34501DF35", false},    // a letter changed
        {"44555666000181", true},     // digits only, as before
        {"44.555.666/0001-81", true},
        {"44555666000182", false},
        {"12ABC34501DE3A", false},  // check digits are digits
        {"12ABC34501DE3", false},   // 13 characters
        {"12ABC34501DÉ35", false},  // only A-Z count as letters
        {"12ABC34501DE*35", false}, // no mark but . / - and blanks
        {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CnpjValido(QString::fromUtf8(c.cnpj)), c.valido) << c.cnpj;
    // Letters count as their character code minus 48, so A is 17 and E is 21. With weights 2 to 9
    // from the right the first sum is 459, remainder 8, digit 3. With that 3 appended the second
    // sum is 424, remainder 6, digit 5.
    EXPECT_EQ(DigitosCnpj(QStringLiteral("12ABC34501DE")), "35");
    EXPECT_EQ(DigitosCnpj(QStringLiteral("445556660001")), "81");
    // A base that does not have 12 characters gives an empty text, not an exception.
    EXPECT_EQ(DigitosCnpj(QStringLiteral("12ABC34501D")), "");
    EXPECT_EQ(NormalizaDocumento(QStringLiteral("12.abc.345/01de-35")), "12ABC34501DE35");
    EXPECT_EQ(NormalizaDocumento(QStringLiteral(" 123.456.789-09 ")), "12345678909");
    // The key's check digit values letters the same way; digits give Modulo11's digit.
    EXPECT_EQ(DigitoChaveAcesso(QStringLiteral("4126071"
                                               "2ABC34501DE35550010000012341123456788")
                                    .left(43)),
              "8");
    // The first 43 digits of the first key in kChavesValidas, whose last digit is 1.
    EXPECT_EQ(DigitoChaveAcesso(QStringLiteral("4222057527752500017855003000029248129536680")), "1");
    // Marks are not skipped here, so a formatted key has to be stripped before the call.
    EXPECT_THROW(DigitoChaveAcesso(QStringLiteral("42-2")), EConvertError);
}

TEST(Rotinas, DigitoModulo11Base7) {
    // Weights run from 2 to 7 from the right and then start again at 2: 14 + 18 + 20 + 20 + 18 +
    // 14 + 2 = 106, and 11 - 7 = 4.
    EXPECT_EQ(DigitoModulo11Base7("1234567"), "4"); // 106 mod 11 = 7
    EXPECT_EQ(DigitoModulo11Base7("123"), "6");     // 0000123: 16 mod 11 = 5
    EXPECT_EQ(DigitoModulo11Base7("6"), "0");       // remainder 1
    EXPECT_EQ(DigitoModulo11Base7("5"), "1");       // remainder 10
    EXPECT_EQ(DigitoModulo11Base7(""), "0");
    EXPECT_THROW(DigitoModulo11Base7("12-3"), EConvertError);
}

TEST(Rotinas, DigitoArrecadacao) {
    // Modulus 10 uses weights 2 and 1 in turn from the right and adds the digits of each product.
    // For 59999 that is 9 + 9 + 9 + 9 + 1 = 37, and 3 is missing to reach 40.
    const struct {
        const char* bloco;
        int modulo;
        int esperado;
    } casos[] = {
        {"59999", 10, 3},                      // weighted digit sum 37
        {"5.99 9-9", 10, 3},                   // separators do not advance the weight
        {"0", 10, 0},        {"1", 11, 9},     // 2 mod 11 = 2
        {"5", 11, 1},                          // remainder 10
        {"6", 11, 0},                          // remainder 1
        {"", 11, 0},         {"59999", 12, 0}, // other moduli
    };
    for (const auto& c : casos)
        EXPECT_EQ(DigitoArrecadacao(c.bloco, c.modulo), c.esperado) << c.bloco << " mod " << c.modulo;
}

TEST(Rotinas, LinhaDigitavelArrecadacao48) {
    // An assertion that ends the test, because the index accesses below need all 48 positions.
    ASSERT_EQ(kLinhaArrecadacao.size(), 48);
    // The third digit selects the modulus: 6 or 7 means 10, other values 11.
    const int modulo = kLinhaArrecadacao.at(2) == u'6' || kLinhaArrecadacao.at(2) == u'7' ? 10 : 11;
    QString codigoBarras;
    for (int bloco = 0; bloco < 4; ++bloco) {
        // The first block is 84670000001 with digit 7: its weighted digit sum is 2 + 7 + 3 + 4 + 7
        // = 23, and 7 is missing to reach 30.
        const QString campo = kLinhaArrecadacao.mid(bloco * 12, 11);
        EXPECT_EQ(DigitoArrecadacao(campo, modulo), kLinhaArrecadacao.at(bloco * 12 + 11).digitValue())
            << bloco;
        // Raising one digit changes the weighted sum, so the printed check digit must no longer
        // match.
        EXPECT_NE(DigitoArrecadacao(TrocaDigito(campo, 5), modulo),
                  kLinhaArrecadacao.at(bloco * 12 + 11).digitValue());
        // Without their check digits the four fields join into the 44 digits of the bar code,
        // which the general digit is checked against after the loop.
        codigoBarras += campo;
    }
    // General digit of the collection bar code: position 4, over the other 43 digits.
    EXPECT_EQ(DigitoArrecadacao(codigoBarras.left(3) + codigoBarras.mid(4), modulo),
              codigoBarras.at(3).digitValue());
}

TEST(Rotinas, ValidaCodigoBarras) {
    EXPECT_TRUE(ValidaCodigoBarras(kCodigoBarras));
    // Position 5 holds the general check digit itself, while position 20 below is one of the
    // digits it covers.
    EXPECT_FALSE(ValidaCodigoBarras(TrocaDigito(kCodigoBarras, 5))) << "position 5 off by one";
    EXPECT_FALSE(ValidaCodigoBarras(TrocaDigito(kCodigoBarras, 20)));
    // A wrong length is answered with false. A letter in a code of the right length raises an
    // exception instead, so callers have to expect both.
    EXPECT_FALSE(ValidaCodigoBarras(kCodigoBarras.left(43)));
    QString comLetra = kCodigoBarras;
    comLetra[30] = u'x';
    EXPECT_THROW(ValidaCodigoBarras(comLetra), EConvertError);
}

TEST(Rotinas, ValidaLinhaDigitavel47) {
    EXPECT_TRUE(ValidaLinhaDigitavel(kLinhaDigitavel));
    // The typed line and the bar code describe the same slip.
    const QString& l = kLinhaDigitavel;
    // The general digit moves from position 33 to 5, the 14 digits of due date and amount follow
    // it, and the three fields come last without their check digits: 4 + 1 + 14 + 5 + 10 + 10 =
    // 44.
    EXPECT_EQ(l.left(4) + l.at(32) + l.mid(33) + l.mid(4, 5) + l.mid(10, 10) + l.mid(21, 10), kCodigoBarras);

    // The three field check digits, then one data digit from each field. In the first field,
    // 001905009 has the modulus 10 sum 9 + 5 + 9 + 2 = 25, which gives the 5 at position 10.
    for (int posicao : {10, 21, 32, 1, 15, 25})
        EXPECT_FALSE(ValidaLinhaDigitavel(TrocaDigito(kLinhaDigitavel, posicao))) << posicao;
    // The general digit (33) and the due-date/amount part are not checked here.
    EXPECT_TRUE(ValidaLinhaDigitavel(TrocaDigito(kLinhaDigitavel, 33)));
    EXPECT_TRUE(ValidaLinhaDigitavel(TrocaDigito(kLinhaDigitavel, 40)));
    EXPECT_FALSE(ValidaLinhaDigitavel(kLinhaArrecadacao)) << "48 digits is not a bank-slip line";
    QString comLetra = kLinhaDigitavel;
    // The dot replaces a digit, so the length stays 47 and the text gets as far as the digit
    // conversion. Separators must be removed before the call.
    comLetra[2] = u'.';
    EXPECT_THROW(ValidaLinhaDigitavel(comLetra), EConvertError);
}
