// The formats every dot-matrix layout shares, with Brazilian separators whatever the locale.

#include "printing/LayoutNotaEntrada.h"

#include <gtest/gtest.h>

using namespace printing;

namespace {
// Compares the shared print formatters with literal texts: number masks, tax id punctuation and
// the cutting of an observation into pieces of fixed width. Amounts enter through D as decimal
// text, so a case such as 7.25 tests the formatter's own rounding.
core::Decimal D(const char* s) {
    return core::Decimal::FromString(s);
}
} // namespace

TEST(FormatosImpressao, NumberMasks) {
    struct Caso {
        QString obtido, esperado;
    };
    // DinheiroDireita pads to ten characters and lets longer amounts run over. Quantidade keeps at
    // least three integer digits and at most three decimals. 7.25 becomes 7,3, so a half rounds
    // up. SePositivo takes the formatter as an argument and gives an empty text for zero and
    // below.
    const Caso casos[] = {
        {NumeroNota(4567), QStringLiteral("004567")},
        {NumeroNota(12345678), QStringLiteral("12345678")}, // more than six digits print in full
        {Dinheiro(D("1234567.891")), QStringLiteral("1.234.567,89")},
        {Dinheiro(D("0")), QStringLiteral("0,00")},
        {Dinheiro(D("-5.5")), QStringLiteral("-5,50")},
        {DinheiroDireita(D("12.5")), QStringLiteral("     12,50")},
        {DinheiroDireita(D("12345678.9")), QStringLiteral("12.345.678,90")}, // never cut
        {Quantidade(D("25")), QStringLiteral("025")},
        {Quantidade(D("1.5")), QStringLiteral("001,5")},
        {Quantidade(D("1000.1254")), QStringLiteral("1000,125")},
        {Aliquota(D("12")), QStringLiteral("12,0")},
        {Aliquota(D("7.25")), QStringLiteral("7,3")},
        {SePositivo(D("0"), Quantidade), QString()},
        {SePositivo(D("-1"), Aliquota), QString()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.obtido, c.esperado);
}

TEST(FormatosImpressao, TaxIdMaskByLength) {
    EXPECT_EQ(MascaraCpfCnpj(QStringLiteral("12345678909")), QStringLiteral("123.456.789-09"));
    EXPECT_EQ(MascaraCpfCnpj(QStringLiteral("12345678000195")), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(MascaraCpfCnpj(QString()), QStringLiteral("..-"));
    // Short input keeps all the separators: the slices "123", "4" and two empty ones give
    // "123.4.-".
    EXPECT_EQ(MascaraCpfCnpj(QStringLiteral("1234")), QStringLiteral("123.4.-"));
}

TEST(FormatosImpressao, ObservationPieces) {
    const QString longa =
        QString(100, u'a') + QStringLiteral("\n  ") + QString(100, u'b') + u'\n' + QString(100, u'c');
    // Trimmed lines are joined by one blank, 302 characters here. The third piece holds 41 b, a
    // blank and 38 c; the other 62 c are dropped.
    const QStringList pecas = PecasObservacao(longa, 80, 3);
    ASSERT_EQ(pecas.size(), 3);
    EXPECT_EQ(pecas[0], QString(80, u'a'));
    EXPECT_EQ(pecas[1], QString(20, u'a') + u' ' + QString(59, u'b'));
    EXPECT_EQ(pecas[2].size(), 80); // characters after the 240th are not printed
    EXPECT_EQ(PecasObservacao(QStringLiteral("  curta \n linha "), 80, 3),
              QStringList{QStringLiteral("curta linha")});
    // No text means no piece at all, not one blank piece.
    EXPECT_TRUE(PecasObservacao(QString(), 80, 3).isEmpty());
}
