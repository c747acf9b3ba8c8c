// Numbers as Brazilian users type and read them.
#include "platform/text/Numbers.h"
#include "support/Decimals.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct ParseCase {
    const char* text;
    double expected;
};

// The quotes make outer spaces visible, as in " 12,0 ".
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class StrToFloatBRValid : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrToFloatBRValid, Reads) {
    // Starts as false, so the check below proves that the call itself reported success.
    bool ok = false;
    EXPECT_DOUBLE_EQ(text::StrToFloatBR(QString::fromUtf8(GetParam().text), &ok), GetParam().expected);
    EXPECT_TRUE(ok);
}

// With a comma present, points may only separate groups of three. Without one, a single point can
// be the decimal mark, so "1.5" is one and a half, while the two points of "1.234.567" separate
// thousands. Spaces are accepted around the number.
const ParseCase kValid[] = {
    {"1.234,56", 1234.56}, {"1234,56", 1234.56},
    {"-0,5", -0.5},        {"+3", 3},
    {"1.5", 1.5},          {"1.234.567", 1234567},
    {"1234", 1234},        {" 12,0 ", 12},
    {",5", 0.5},           {"5,", 5},
    {"-1.234,5", -1234.5}, {"0", 0},
};
INSTANTIATE_TEST_SUITE_P(Texts, StrToFloatBRValid, ::testing::ValuesIn(kValid));

// Runs over the same table as Reads, but compares decimals, where no rounding tolerance hides a
// difference.
TEST_P(StrToFloatBRValid, ReadsExactly) {
    bool ok = false;
    EXPECT_EQ(text::StrToDecimalBR(QString::fromUtf8(GetParam().text), &ok),
              core::Decimal::FromDouble(GetParam().expected));
    EXPECT_TRUE(ok);
}

class StrToFloatBRInvalid : public ::testing::TestWithParam<const char*> {};

TEST_P(StrToFloatBRInvalid, Refuses) {
    // Starts as true to prove that a refusal clears it. The result is then 0, which is also what a
    // typed "0" gives, so a caller must look at the flag.
    bool ok = true;
    EXPECT_EQ(text::StrToFloatBR(QString::fromUtf8(GetParam()), &ok), 0.0);
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(text::StrToDecimalBR(QString::fromUtf8(GetParam()), &ok), core::Decimal());
    EXPECT_FALSE(ok);
}

// Groups of two or four digits, an exponent, an inner space and digits of another script are all
// refused.
INSTANTIATE_TEST_SUITE_P(Texts, StrToFloatBRInvalid,
                         ::testing::Values("", "-", ",", "abc", "1,2,3", "1.23,4", "12.34.56", "1,2.3", "1e5",
                                           "1 234", "--1", "1.2345,6", "١٢"));

struct ToStrCase {
    double value;
    const char* expected;
};

void PrintTo(const ToStrCase& c, std::ostream* os) {
    *os << c.value;
}

class FloatToStrBRTest : public ::testing::TestWithParam<ToStrCase> {};

TEST_P(FloatToStrBRTest, GivesTheShortestText) {
    EXPECT_EQ(text::FloatToStrBR(GetParam().value), QString::fromUtf8(GetParam().expected));
}

// The sum 0.1 + 0.2 is 0.30000000000000004 as a double; 15 significant digits bring it back to
// 0,3. Integers of up to 15 digits are written out, and 1e15, with 16, switches to an exponent. On
// the small side 0.00001 is still plain and 0.000001 is not. Negative zero loses its sign.
const ToStrCase kToStr[] = {
    {1234.5, "1234,5"},
    {0.1 + 0.2, "0,3"},
    {-2, "-2"},
    {0, "0"},
    {-0.0, "0"},
    {0.00001, "0,00001"},
    {0.000001, "1E-6"},
    {1.5e-7, "1,5E-7"},
    {123456789012345, "123456789012345"},
    {1e15, "1E15"},
    {1e20, "1E20"},
    {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    {std::numeric_limits<double>::infinity(), "INF"},
    {-std::numeric_limits<double>::infinity(), "-INF"},
};
INSTANTIATE_TEST_SUITE_P(Values, FloatToStrBRTest, ::testing::ValuesIn(kToStr));

TEST(FloatToStrBR, ReadsBackThroughStrToFloatBR) {
    for (double v : {1234.5, -0.25, 1e-3, 98765.4321}) {
        bool ok = false;
        EXPECT_DOUBLE_EQ(text::StrToFloatBR(text::FloatToStrBR(v), &ok), v);
        EXPECT_TRUE(ok);
    }
}

TEST(DecimalToStrBR, KeepsEveryDigitAndReadsBack) {
    const struct {
        const char* value;
        const char* text;
    } cases[] = {
        {"1234.50", "1234,5"},
        {"-0.05", "-0,05"},
        {"0.00", "0"},
        {"100", "100"},
        {"12345678901234567890.1234567891", "12345678901234567890,1234567891"},
        {"0.00000000000000000001", "0,00000000000000000001"},
    };
    // Trailing zeros are dropped in the text, 1234.50 giving 1234,5, yet reading it back must give
    // an equal decimal.
    for (const auto& c : cases) {
        const core::Decimal d = core::Decimal::FromString(c.value);
        EXPECT_EQ(text::DecimalToStrBR(d), QString::fromUtf8(c.text)) << c.value;
        bool ok = false;
        EXPECT_EQ(text::StrToDecimalBR(text::DecimalToStrBR(d), &ok), d) << c.value;
        EXPECT_TRUE(ok) << c.value;
    }
    bool ok = true;
    EXPECT_EQ(text::StrToDecimalBR(QStringLiteral("12.345.678.901.234.567.890,123456789"), &ok),
              core::Decimal::FromString("12345678901234567890.123456789"));
    EXPECT_TRUE(ok);
    // The flag is still true from the call before, so a false afterwards can only come from this
    // one.
    text::StrToDecimalBR(QString(39, QLatin1Char('9')), &ok);
    EXPECT_FALSE(ok) << "more than 38 digits";
}

TEST(FloatToDecimal, RoundsHalfAwayFromZeroOnTheDecimalDigits) {
    // The value is 0.Digits times ten to the Exponent. Rounded to two decimals 9.995 becomes
    // 10.00, stored as "1" with exponent 2: 0.1 x 100.
    const text::FloatRec up = text::FloatToDecimal(9.995, 15, 2);
    EXPECT_EQ(up.Digits, QStringLiteral("1"));
    EXPECT_EQ(up.Exponent, 2);
    const text::FloatRec zero = text::FloatToDecimal(-0.004, 15, 2);
    EXPECT_TRUE(zero.Digits.isEmpty());
    EXPECT_EQ(zero.Exponent, 0);
    // The sign survives although no digit is left, so code that writes the number must check for
    // empty Digits before it puts a minus sign.
    EXPECT_TRUE(zero.Negative);
}

} // namespace
