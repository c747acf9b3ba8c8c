// The exact decimal: rounding at the half in both modes, exact products and sums, text round
// trips, overflow refused, and what a QVariant holding one answers.
#include "platform/core/Decimal.h"
#include "support/Decimals.h"

#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>

using core::Decimal;
using core::DecimalError;
using core::RoundingMode;
using testsupport::D;

namespace {

// Shows the digits as stored, trailing zeros included. Equality ignores the scale, so a test that
// cares how many decimals a result carries must compare this text: "0.00" and "0" are equal as
// values but differ here.
std::string text(const Decimal& d) {
    return d.ToString().toStdString();
}

// Every rounding names its mode: a call without one does not compile.
template <typename T>
concept RoundsWithoutMode = requires(T d) {
    // The call depends on T, so if it is ill-formed the concept is false instead of the build
    // failing. Nothing in it is ever run.
    d.Round(2);
};
template <typename T>
concept RescalesWithoutMode = requires(T d) {
    d.Rescale(2);
};
template <typename T>
concept ConvertsToWholeWithoutMode = requires(T d) {
    d.ToInt64();
};
// The counterpart of the three concepts above. Without it, their negations would also hold if a
// method were renamed or removed, and would then prove nothing about the mode.
template <typename T>
concept RoundsWithMode = requires(T d) {
    d.Round(2, RoundingMode::HalfEven);
    d.Rescale(2, RoundingMode::HalfAwayFromZero);
    d.ToInt64(RoundingMode::HalfEven);
};
static_assert(RoundsWithMode<Decimal>);
static_assert(!RoundsWithoutMode<Decimal> && !RescalesWithoutMode<Decimal> &&
              !ConvertsToWholeWithoutMode<Decimal>);

} // namespace

// The two modes part only at an exact half whose lower neighbour is even: 1.025 lies midway
// between 1.02 and 1.03, so HalfEven keeps 1.02 and HalfAwayFromZero gives 1.03. For 1.015 the
// even neighbour is also the one farther from zero, so both give 1.02.
TEST(Decimal, RoundsAtTheHalfInBothModes) {
    const struct {
        const char* value;
        int places;
        const char* halfEven;
        const char* halfAway;
    } cases[] = {
        {"1.015", 2, "1.02", "1.02"}, // the double 1.015 lies below the half and rounds to 1.01
        {"1.025", 2, "1.02", "1.03"},
        {"1.005", 2, "1.00", "1.01"},
        {"2.675", 2, "2.68", "2.68"},
        {"0.125", 2, "0.12", "0.13"},
        {"0.005", 2, "0.00", "0.01"},
        {"0.015", 2, "0.02", "0.02"},
        {"2.5", 0, "2", "3"},
        {"3.5", 0, "4", "4"},
        {"-1.015", 2, "-1.02", "-1.02"},
        {"-1.025", 2, "-1.02", "-1.03"},
        {"-2.5", 0, "-2", "-3"},
        {"-3.5", 0, "-4", "-4"},
        {"-0.005", 2, "0.00", "-0.01"}, // no negative zero
        {"1.0149", 2, "1.01", "1.01"},
        {"1.0151", 2, "1.02", "1.02"},
        {"-1.0151", 2, "-1.02", "-1.02"},
        {"99.995", 2, "100.00", "100.00"},
        {"120.006", 2, "120.01", "120.01"},
        {"12345678901234567890.125", 2, "12345678901234567890.12", "12345678901234567890.13"},
        {"0.12345678905", 10, "0.1234567890", "0.1234567891"},
        {"1.5", 2, "1.5", "1.5"}, // already within the places: unchanged
        {"0", 2, "0", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(D(c.value).Round(c.places, RoundingMode::HalfEven)), c.halfEven) << c.value;
        EXPECT_EQ(text(D(c.value).Round(c.places, RoundingMode::HalfAwayFromZero)), c.halfAway) << c.value;
    }
    // Rescale gives exactly the scale asked for, padding with zeros where Round leaves a shorter
    // value alone.
    EXPECT_EQ(text(D("1.5").Rescale(3, RoundingMode::HalfEven)), "1.500");
    // The dropped digits are judged together, once: 45 is below half of 100, so the result is
    // 1.23. Rounding digit by digit would go through 1.235 and end at 1.24.
    EXPECT_EQ(text(D("1.2345").Rescale(2, RoundingMode::HalfAwayFromZero)), "1.23");
    // The number of places is checked even when there is nothing to round: 1 already fits within
    // 39 places, yet the call is refused.
    EXPECT_THROW(D("1").Round(39, RoundingMode::HalfEven), DecimalError);
    EXPECT_THROW(D("1").Round(-1, RoundingMode::HalfEven), DecimalError);
}

TEST(Decimal, MultipliesUnitPricesByQuantitiesWithoutLoss) {
    const struct {
        const char* price;    // 10 decimals
        const char* quantity; // 4 decimals
        const char* product;  // 14 decimals
    } cases[] = {
        {"1.2345678901", "1234.5678", "1524.15776403139878"},
        {"99999.9999999999", "999999.9999", "99999999989.99990000000001"},
        {"7.1234567891", "-3.3333", "-23.74461851510703"},
        {"12345678.1234567891", "98765.4321", "1219326234430.72692114007011"},
        {"-0.0000000001", "0.0001", "-0.00000000000001"},
    };
    for (const auto& c : cases) {
        // The product's scale is the sum of the factors' scales, 10 + 4 = 14, so no digit has to
        // be rounded away.
        const Decimal p = D(c.price) * D(c.quantity);
        EXPECT_EQ(p, D(c.product)) << c.price << " x " << c.quantity;
        // Checked apart from the value, because the equality above would also hold for a product
        // with another scale.
        EXPECT_EQ(p.Scale(), 14) << c.price << " x " << c.quantity;
    }
    // The line total then rounds to cents once, at the half to the even neighbour.
    EXPECT_EQ(text((D("2.5000000000") * D("0.0050")).Round(2, RoundingMode::HalfEven)), "0.01");
    // The exact product is 0.000005, far below half a cent, so it rounds to zero and still shows
    // two decimals.
    EXPECT_EQ(text((D("0.0000000001") * D("50000.0000")).Round(2, RoundingMode::HalfEven)), "0.00");
}

TEST(Decimal, SumsThatDoublesGetWrong) {
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    EXPECT_NE(0.1 + 0.2, 0.3) << "the reason for the type";

    // Starts at zero without an initial value. The binary 0.01 is slightly off and its error
    // builds up over the 100000 additions, while the decimal sum stays exact.
    Decimal cents;
    double doubles = 0;
    for (int i = 0; i < 100000; ++i) {
        cents += D("0.01");
        doubles += 0.01;
    }
    EXPECT_EQ(text(cents), "1000.00");
    EXPECT_NE(doubles, 1000.0);

    // A sum or difference takes the larger of the two scales: 2 and 3 decimals give 3 here, and
    // 10.00 - 10 below keeps its two decimals although the result is zero.
    EXPECT_EQ(text(D("1.10") + D("2.205")), "3.305");
    EXPECT_EQ(text(D("10.00") - D("10")), "0.00");
    EXPECT_EQ(text(D("-0.5") - D("0.25")), "-0.75");
    EXPECT_EQ(text(D("333.33") * 3 + D("0.01")), "1000.00");
}

TEST(Decimal, ComparesWhateverTheScale) {
    EXPECT_EQ(D("1.50"), D("1.5"));
    EXPECT_EQ(D("0.00"), Decimal(0));
    // The two differ by one unit in the 38th decimal, so comparing through double would call them
    // equal.
    EXPECT_LT(D("0.1"), D("0.10000000000000000000000000000000000001"));
    EXPECT_LT(D("-2"), D("-1.99"));
    EXPECT_GT(D("-0.01"), D("-0.1"));
    // A whole number too large to carry 38 decimals still compares by magnitude.
    EXPECT_GT(D("10000000000000000000000000000000"), D("0.12345678901234567890123456789012345678"));
    // Among negatives the order turns round: the larger magnitude is the smaller number.
    EXPECT_LT(D("-10000000000000000000000000000000"), D("-0.12345678901234567890123456789012345678"));
}

// A quotient such as 1/3 has no exact decimal form, so the caller gives both scale and mode. 1/8 =
// 0.125 at scale 2 is a half: 0.12 to even, 0.13 away from zero. The sign does not change which
// way the magnitude goes.
TEST(Decimal, DividesOnlyToANamedScale) {
    const struct {
        const char* dividend;
        const char* divisor;
        int scale;
        const char* halfEven;
        const char* halfAway;
    } cases[] = {
        {"1", "3", 2, "0.33", "0.33"},
        {"2", "3", 2, "0.67", "0.67"},
        {"1", "8", 2, "0.12", "0.13"},
        {"-1", "8", 2, "-0.12", "-0.13"},
        {"10", "4", 0, "2", "3"},
        {"1", "-8", 2, "-0.12", "-0.13"},
        {"1001", "11", 0, "91", "91"},
        {"1000.55", "0.5", 1, "2001.1", "2001.1"},
        {"0.03", "0.000002", 0, "15000", "15000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(Decimal::Div(D(c.dividend), D(c.divisor), c.scale, RoundingMode::HalfEven)),
                  c.halfEven)
            << c.dividend << " / " << c.divisor;
        EXPECT_EQ(text(Decimal::Div(D(c.dividend), D(c.divisor), c.scale, RoundingMode::HalfAwayFromZero)),
                  c.halfAway)
            << c.dividend << " / " << c.divisor;
    }
    // A zero divisor is recognised by its value, whatever its scale.
    EXPECT_THROW(Decimal::Div(D("1"), D("0.00"), 2, RoundingMode::HalfEven), DecimalError);
}

TEST(Decimal, TextRoundTrips) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"0", "0"},
        {"-0.00", "0.00"},
        {"1234.5600", "1234.5600"},
        {"-0.05", "-0.05"},
        {".5", "0.5"},
        {"5.", "5"},
        {"+7", "7"},
        {"007.10", "7.10"},
        {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
        {"-0.00000000000000000000000000000000000001", "-0.00000000000000000000000000000000000001"},
        {"12345678901234567890.123456789012345678", "12345678901234567890.123456789012345678"},
        {"1.0000000000000000000000000000000000000000", "1.0000000000000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        // The text keeps trailing zeros but loses a plus sign, leading zeros and the sign of a
        // zero. Zeros beyond what fits are shed, since dropping them does not change the value.
        EXPECT_EQ(text(D(c.in)), c.out) << c.in;
        EXPECT_EQ(D(text(D(c.in)).c_str()), D(c.in)) << c.in;
    }
    for (const char* bad : {"", "-", ".", "1.2.3", "1,5", " 1", "1 ", "1e5", "NaN", "Infinity", "0x10", "--1",
                            "100000000000000000000000000000000000000",      // 39 digits
                            "0.000000000000000000000000000000000000001"}) { // 39 decimals
        // Parse reports bad text with an empty optional, whereas D throws for the same input.
        // Surrounding blanks, exponents and a decimal comma are all refused, and so is a nonzero
        // digit in the 39th decimal, which could not be kept.
        EXPECT_FALSE(Decimal::Parse(bad).has_value()) << bad;
        EXPECT_THROW(D(bad), DecimalError) << bad;
    }
    EXPECT_EQ(Decimal::FromString(QStringLiteral("-12.30")), D("-12.3"));
    EXPECT_EQ(text(D("-12.5").Normalized()), "-12.5");
    EXPECT_EQ(text(D("3.000").Normalized()), "3");
}

TEST(Decimal, RefusesOverflow) {
    // The largest value: 38 nines. One more unit would need a 39th digit.
    const Decimal max = D("99999999999999999999999999999999999999");
    EXPECT_THROW(max + 1, DecimalError);
    EXPECT_THROW(-max - 1, DecimalError);
    EXPECT_THROW(max * 10, DecimalError);
    EXPECT_THROW(D("10000000000000000000") * D("10000000000000000000"), DecimalError);
    EXPECT_THROW(D("0.0000000000000000001") * D("0.00000000000000000001"), DecimalError); // 39 decimals
    // 1.5 with 38 decimals needs 39 digits in all, so padding can overflow too.
    EXPECT_THROW(D("1.5").Rescale(38, RoundingMode::HalfEven), DecimalError);
    // One more than the largest qint64, 9223372036854775807.
    EXPECT_THROW(D("9223372036854775808").ToInt64(RoundingMode::HalfEven), DecimalError);
    EXPECT_THROW(D("1").Rescale(38, RoundingMode::HalfEven) + max, DecimalError);
    // Evaluated from left to right, so each step stays in range. Adding first would throw.
    EXPECT_EQ(max - 1 + 1, max);

    // Trailing zeros give way before an exact result is refused.
    EXPECT_EQ(text(D("1.0000000000000000000000000000000000000") + D("1000000000000000000000000000000")),
              "1000000000000000000000000000001");
    EXPECT_EQ(D("0.50000000000000000000000000000000000000") * D("20000000000000000000"),
              D("10000000000000000000"));
    // The range is judged after rounding: the value lies below the smallest qint64, but its .4
    // rounds away and leaves exactly that minimum.
    EXPECT_EQ(D("-9223372036854775808.4").ToInt64(RoundingMode::HalfEven),
              std::numeric_limits<qint64>::min());
}

TEST(Decimal, ConvertsToAndFromDoubleOnlyByName) {
    // A double must be converted by name, so a binary approximation cannot slip into exact
    // arithmetic. Whole numbers convert exactly and may do so implicitly, which lets expressions
    // such as max + 1 compile.
    static_assert(!std::is_convertible_v<double, Decimal>);
    static_assert(std::is_convertible_v<qint64, Decimal>);
    // The result is the shortest decimal that reads back as the same double, not its full binary
    // expansion. So 0.1 gives 0.1, while 0.1 + 0.2, a different double from 0.3, gives
    // 0.30000000000000004.
    EXPECT_EQ(Decimal::FromDouble(0.1), D("0.1"));
    EXPECT_EQ(Decimal::FromDouble(0.1 + 0.2), D("0.30000000000000004"));
    EXPECT_EQ(Decimal::FromDouble(-1234.5), D("-1234.5"));
    EXPECT_EQ(Decimal::FromDouble(-0.0), Decimal(0));
    EXPECT_EQ(Decimal::FromDouble(1e-40), Decimal(0)) << "beyond 38 decimals it rounds";
    EXPECT_THROW(Decimal::FromDouble(std::nan("")), DecimalError);
    EXPECT_THROW(Decimal::FromDouble(INFINITY), DecimalError);
    EXPECT_THROW(Decimal::FromDouble(1e39), DecimalError);

    EXPECT_EQ(D("0.1").ToDouble(), 0.1);
    EXPECT_EQ(D("-1234.56").ToDouble(), -1234.56);
    EXPECT_EQ(D("12345678901234567890.12").ToDouble(), 12345678901234567890.12);
    EXPECT_EQ(D("0.00000000000000000000000000000000000001").ToDouble(), 1e-38);
    EXPECT_EQ(D("2.5").ToInt64(RoundingMode::HalfEven), 2);
    EXPECT_EQ(D("3.5").ToInt64(RoundingMode::HalfEven), 4);
    EXPECT_EQ(D("-2.5").ToInt64(RoundingMode::HalfAwayFromZero), -3);
}

TEST(Decimal, QVariantConversions) {
    const QVariant v = QVariant::fromValue(D("12.50"));
    bool ok = false;
    EXPECT_EQ(v.toDouble(&ok), 12.5);
    EXPECT_TRUE(ok);
    // The variant's text drops the trailing zero of 12.50, unlike ToString, which would keep it.
    EXPECT_EQ(v.toString(), QStringLiteral("12.5"));
    EXPECT_EQ(v.toLongLong(), 12) << "whole numbers round halves to the even neighbour";
    EXPECT_EQ(QVariant::fromValue(D("13.5")).toInt(), 14);
    EXPECT_TRUE(v.toBool());
    EXPECT_FALSE(QVariant::fromValue(D("0.00")).toBool());
    // ok still holds true from the conversion to double above, so the check below shows that this
    // call cleared it.
    QVariant::fromValue(D("10000000000000000000")).toLongLong(&ok);
    EXPECT_FALSE(ok) << "out of range is a failed conversion, not a wrapped number";
    EXPECT_EQ(v, QVariant::fromValue(D("12.5")));
    EXPECT_EQ(v.value<Decimal>(), D("12.5"));

    const struct {
        QVariant value;
        // nullopt means there is no usable number, which is kept apart from zero: a null variant
        // gives nullopt, not 0.
        std::optional<Decimal> expected;
    } cases[] = {
        {QVariant(), std::nullopt},
        {QVariant(5), Decimal(5)},
        {QVariant(qulonglong(18446744073709551615ULL)), D("18446744073709551615")},
        {QVariant(0.1), D("0.1")},
        {QVariant(true), Decimal(1)},
        {QVariant(QStringLiteral(" 12.5 ")), D("12.5")},
        {QVariant(QStringLiteral("12,5")), std::nullopt},
        {QVariant(std::nan("")), std::nullopt},
        {QVariant(1e300), std::nullopt},
        {QVariant(QDate(2024, 1, 1)), std::nullopt},
        {v, D("12.5")},
    };
    // NaN, 1e300 and a date give nullopt here instead of an exception. Text may have blanks around
    // it, which Parse alone refuses, but a decimal comma still fails. The largest qulonglong must
    // arrive whole, though it does not fit in a qint64.
    for (const auto& c : cases)
        EXPECT_EQ(core::DecimalFromVariant(c.value), c.expected) << c.value.toString().toStdString();
}
