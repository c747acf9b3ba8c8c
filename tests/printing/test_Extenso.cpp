// The amount in words: the number words, the joins between groups, the currency words and cents.

#include "platform/text/Extenso.h"

#include <gtest/gtest.h>

// Sets a decimal as the Value of a TExtenso and compares its Text() with literal Portuguese words.
// A second test swaps the currency words and checks the upper limit of the number routine behind
// them. Each amount gets an object of its own, so no case depends on an earlier one.
TEST(Extenso, AmountsInWords) {
    // The last group takes "e" when it is below 100 or a round hundred: 1300 gives "mil e
    // trezentos", 1234 gives "mil duzentos e trinta e quatro". "de" comes only after whole
    // millions or billions, so 1000001 loses it.
    const struct {
        const char* valor;
        const char* texto;
    } casos[] = {
        {"0", ""},
        {"0.004", ""}, // rounds to zero cents
        {"0.01", "um centavo"},
        {"0.5", "cinquenta centavos"},
        {"1", "um real"},
        {"2", "dois reais"},
        {"3.33", "três reais e trinta e três centavos"},
        {"15", "quinze reais"},
        {"100", "cem reais"},
        {"101", "cento e um reais"},
        {"110.10", "cento e dez reais e dez centavos"},
        {"999.999", "mil reais"}, // rounded to cents first
        {"1000", "mil reais"},
        {"1001", "mil e um reais"},
        {"1100", "mil e cem reais"},
        {"1234.56", "mil duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {"1300", "mil e trezentos reais"},
        {"21000", "vinte e um mil reais"},
        {"200300", "duzentos mil e trezentos reais"},
        {"1000000", "um milhão de reais"},
        {"2000000", "dois milhões de reais"},
        {"3000000.01", "três milhões de reais e um centavo"},
        {"1000001", "um milhão e um reais"},
        {"1234567.89",
         "um milhão duzentos e trinta e quatro mil quinhentos e sessenta e sete reais e oitenta e "
         "nove centavos"},
        {"2000000000", "dois bilhões de reais"},
        {"-5", "menos cinco reais"},
    };
    for (const auto& c : casos) {
        text::TExtenso e;
        e.Value = core::Decimal::FromString(c.valor);
        EXPECT_EQ(e.Text(), QString::fromUtf8(c.texto)) << c.valor;
    }
}

TEST(Extenso, OtherCurrencyWords) {
    // The words go in as singular and plural of the unit, then of the cent; 1.01 needs both
    // singulars.
    text::TExtenso e({QStringLiteral("dólar"), QStringLiteral("dólares"), QStringLiteral("cent"),
                      QStringLiteral("cents")});
    e.Value = core::Decimal::FromString("1.01");
    EXPECT_EQ(e.Text(), QStringLiteral("um dólar e um cent"));
    // 10^15, the first number of sixteen digits, is refused with an exception.
    EXPECT_THROW(text::NumeroPorExtenso(1'000'000'000'000'000LL), core::Exception);
}
