// Number masks and date patterns of the system, with Brazilian separators.
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// A mask holds up to three sections split by semicolons: for positive numbers, negative numbers
// and zero. In the mask the comma asks for grouping and the point marks the decimals; the expected
// text has them the Brazilian way round.
struct FloatCase {
    const char* mask;
    double value;
    const char* expected;
};

// GoogleTest finds this overload through the type's namespace and uses it to name the failing
// case; without it the struct would be printed as raw bytes.
void PrintTo(const FloatCase& c, std::ostream* os) {
    *os << '"' << c.mask << "\" " << c.value;
}

class FormatFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTest, FormatsAsTheMaskAsks) {
    const FloatCase& c = GetParam();
    EXPECT_EQ(text::FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected));
}

// A comma in the mask groups the integer digits by three wherever it stands, so ",0.00" and
// "###,###,##0.00" group alike. Rounding works on the decimal digits as typed: the double nearest
// 2.675 is slightly below it, so rounding the binary value would give 2,67 where 2,68 is expected.
const FloatCase kMoneyMasks[] = {
    {"###,###,##0.00", 0, "0,00"},
    {"###,###,##0.00", 0.5, "0,50"},
    {"###,###,##0.00", 1234567.891, "1.234.567,89"},
    {"###,###,##0.00", -1234.5, "-1.234,50"},
    {"###,###,##0.00", 123456789012.34, "123.456.789.012,34"}, // more digits than placeholders
    {"###,###,##0.00", 999.995, "1.000,00"},                   // carry across the thousands
    {"###,###,##0.00", 1.005, "1,01"},                         // half away from zero, as typed
    {"###,###,##0.00", 2.675, "2,68"},
    {"###,###,##0.00", -2.675, "-2,68"},
    {"###,###,##0.00", -0.004, "0,00"}, // rounds to zero: no minus sign
    {",0.00;-,0.00", 1234.5, "1.234,50"},
    {",0.00;-,0.00", -1234.5, "-1.234,50"},
    {",0.00;-,0.00", 1234567, "1.234.567,00"},
    {",0.00;-,0.00", 0, "0,00"},
    {",0.00;-,0.00", -0.001, "0,00"},
    {"#,0.00;(#,0.00)", 1234.567, "1.234,57"},
    {"#,0.00;(#,0.00)", -1234.567, "(1.234,57)"},
    {"#,0.00;(#,0.00)", -5, "(5,00)"},
    {"#,0.00;(#,0.00)", 0, "0,00"},
    {"#,##0.00", 1000000, "1.000.000,00"},
    {"#,##0", 1234567.5, "1.234.568"},
    {"#,##0", -1234.5, "-1.235"},
    {"'R$ '#,##0.00", -5, "-R$ 5,00"}, // the minus sign goes before the text
    {"'R$ '#,##0.00", 1234, "R$ 1.234,00"},
};
INSTANTIATE_TEST_SUITE_P(Money, FormatFloatTest, ::testing::ValuesIn(kMoneyMasks));

// A '0' forces a digit and '#' shows one only where the number has it. Digits fill the mask from
// the right: 12345 in "000-###-#######" is padded to 13 digits, then split 3-3-7. The section is
// chosen after rounding, so -0.001 with two decimals uses the zero section. The percent sign is
// plain text and does not multiply, and "E-" writes a sign only for negative exponents.
const FloatCase kDigitMasks[] = {
    {"000-###-#######", 1234567890123, "123-456-7890123"},
    {"000-###-#######", 12345, "000-000-0012345"}, // '#' right of the first '0' shows a digit
    {"000-###-#######", 0, "000-000-0000000"},
    {"00", 5, "05"},
    {"00", 123, "123"},
    {"00000000000000", 12345678000195, "12345678000195"},
    {"#;0;", 5, "5"},
    {"#;0;", -5, "5"}, // an explicit negative section carries no sign
    {"#;0;", 0, ""},   // empty zero section: the first one, and '#' shows nothing for zero
    {"#;0;", 12.6, "13"},
    {"#;0;", -12.4, "12"},
    {"0.##", 5, "5"},
    {"0.##", 5.5, "5,5"},
    {"0.##", 5.125, "5,13"},
    {"0.##", 0.004, "0"},
    {"#.##", 0.5, ",5"},
    {"#.##", 0.05, ",05"},
    {"#.##", 0, ""},
    {"0.0", 0.15, "0,2"},
    {"0.000", 1.0005, "1,001"},
    {"0.00;-0.00;zero", 0, "zero"},
    {"0.00;-0.00;zero", -0.001, "zero"},
    {"0.00;-0.00;zero", -1.5, "-1,50"},
    {"0.00;;zero", -1.5, "-1,50"}, // empty negative section: the first, with a minus sign
    {"\"Total: \"0", 7, "Total: 7"},
    {"0.00%", 12.5, "12,50%"},
    {"0.00E+00", 1234.5, "1,23E+03"},
    {"0.00E+00", 0.000123, "1,23E-04"},
    {"0.00E+00", 0, "0,00E+00"},
    {"0.00E-00", 1234.5, "1,23E03"},
};
INSTANTIATE_TEST_SUITE_P(Digits, FormatFloatTest, ::testing::ValuesIn(kDigitMasks));

// With no usable first section the number is written in general form, without grouping. The
// decimal tests leave this table out, because a decimal of 1e20 keeps its 21 digits where the
// double gives 1E20.
const FloatCase kGeneralFormat[] = {
    {"", 1234.5, "1234,5"},
    {";0", 1234.5, "1234,5"}, // empty first section
    {"#,##0", 1e20, "1E20"},  // beyond 18 integer digits
};
INSTANTIATE_TEST_SUITE_P(General, FormatFloatTest, ::testing::ValuesIn(kGeneralFormat));

// An exact decimal of the same value formats as the double does with every mask above.
class FormatDecimalTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatDecimalTest, FormatsLikeTheSameDouble) {
    const FloatCase& c = GetParam();
    // FromDouble has to yield the decimal the double displays, 2.675 and not 2.67499..., or the
    // shared expected texts would not match.
    EXPECT_EQ(text::FormatFloat(QString::fromUtf8(c.mask), core::Decimal::FromDouble(c.value)),
              QString::fromUtf8(c.expected));
}

// The prefix Money can be used again because the full test name also contains the class name.
INSTANTIATE_TEST_SUITE_P(Money, FormatDecimalTest, ::testing::ValuesIn(kMoneyMasks));
INSTANTIATE_TEST_SUITE_P(Digits, FormatDecimalTest, ::testing::ValuesIn(kDigitMasks));

// The values are read from text, so no double comes in between to cut them. With "#.00########" at
// least two and at most ten decimals appear: 1234.5 gives 1234,50, and the eleventh decimal of
// 12.00000000005 rounds up into the tenth.
TEST(FormatFloat, KeepsEveryDigitOfADecimal) {
    const struct {
        const char* mask;
        const char* value;
        const char* expected;
    } cases[] = {
        // Beyond the 15 significant digits a double carries.
        {"###,###,##0.00", "12345678901234567.895", "12.345.678.901.234.567,90"},
        {"#.00########", "123456789.1234567891", "123456789,1234567891"},
        {"#.00########", "12.00000000005", "12,0000000001"},
        {"#.00########", "0.1234567891", ",1234567891"},
        {"#.00########", "1234.5", "1234,50"},
        {",0.00;-,0.00", "-1234567890123456.785", "-1.234.567.890.123.456,79"},
        {"0.00;-0.00;zero", "-0.001", "zero"},
        {"0.0000000000E+00", "1234567890123.5", "1,2345678901E+12"},
        {"", "123456789012345678901.5", "123456789012345678901,5"},
        {"#,##0", "100000000000000000000", "100000000000000000000"}, // general format
    };
    // One loop covers the whole table, so the mask and value are added to the message to tell
    // which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(text::FormatFloat(QString::fromUtf8(c.mask), core::Decimal::FromString(c.value)),
                  QString::fromUtf8(c.expected))
            << c.mask << " " << c.value;
}

TEST(FormatFloat, IgnoresTheMachineLocale) {
    // A default-constructed QLocale copies the current default. It is put back at the end, since
    // the default is shared by the whole process and would change later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(text::FormatFloat(QStringLiteral("###,###,##0.00"), 1234.5), QStringLiteral("1.234,50"));
    QLocale::setDefault(saved);
}

struct DateCase {
    const char* mask;
    QDateTime value;
    const char* expected;
};

// Only the mask is printed; where a mask occurs twice, the expected text in the failure tells the
// cases apart.
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << '"' << c.mask << '"';
}

class FormatDateTimeTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(FormatDateTimeTest, FormatsAsTheMaskAsks) {
    const DateCase& c = GetParam();
    EXPECT_EQ(text::FormatDateTime(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected));
}

// Sunday 12 May 2024, 14:30:05.007
const QDateTime kAfternoon(QDate(2024, 5, 12), QTime(14, 30, 5, 7));
// A quarter past midnight: hour 0 has to read as 12 AM on the twelve-hour clock.
const QDateTime kMidnight(QDate(2024, 5, 12), QTime(0, 15));
// Day, month and hour have one digit here, which shows the difference between "dd" and "d" or "hh"
// and "h".
const QDateTime kNewYear(QDate(2005, 1, 5), QTime(9, 5, 3));
// Exactly midnight, for the pattern that drops the time, and a month and weekday whose names carry
// accents.
const QDateTime kSaturdayInMarch(QDate(2024, 3, 2), QTime(0, 0));

// The length of a run of letters picks the form: "d" and "dd" are numbers, "ddd" and "dddd" names,
// "ddddd" and "dddddd" whole dates. In "yyyymmddhhmmss" the first "mm" is the month, 05, and the
// second, after the hours, the minutes, 30. An am/pm marker changes the hour written before it, so
// 14 becomes 02, and the whole mask must be looked at before the hour is written.
const DateCase kDateCases[] = {
    {"dd/mm/yyyy", kAfternoon, "12/05/2024"},
    {"dd/mm/yy", kAfternoon, "12/05/24"},
    {"dd/mm/yy", kNewYear, "05/01/05"},
    {"d/m/yyyy", kNewYear, "5/1/2005"},
    {"yyyy-mm-dd", kAfternoon, "2024-05-12"},
    {"hh:nn:ss", kAfternoon, "14:30:05"},
    {"h:n:s", kNewYear, "9:5:3"},
    {"hh:mm", kAfternoon, "14:30"},       // mm right after hh: minutes
    {"hh dd/mm", kAfternoon, "14 12/05"}, // a day in between: month again
    {"dd/mm/yyyy hh:mm:ss", kAfternoon, "12/05/2024 14:30:05"},
    {"ddmmyyyyhhnnss", kAfternoon, "12052024143005"},
    {"yyyymmddhhmmss", kAfternoon, "20240512143005"},
    {"hh:nn:ss.zzz", kAfternoon, "14:30:05.007"},
    {"mmmm", kAfternoon, "maio"},
    {"mmmm", kSaturdayInMarch, "março"},
    {"mmm/yyyy", kAfternoon, "mai/2024"},
    {"dddd", kAfternoon, "domingo"},
    {"dddd", kSaturdayInMarch, "sábado"},
    {"ddd", kAfternoon, "dom"},
    {"dd 'de' mmmm 'de' yyyy", kAfternoon, "12 de maio de 2024"},
    {"\"Data:\" dd", kAfternoon, "Data: 12"},
    {"ddddd", kAfternoon, "12/05/2024"},
    {"dddddd", kAfternoon, "domingo, 12 de maio de 2024"},
    {"c", kAfternoon, "12/05/2024 14:30:05"},
    {"c", kSaturdayInMarch, "02/03/2024"}, // no time part at midnight
    {"t", kAfternoon, "14:30"},
    {"tt", kAfternoon, "14:30:05"},
    {"hh:nn am/pm", kAfternoon, "02:30 pm"},
    {"h:nn AM/PM", kAfternoon, "2:30 PM"},
    {"h a/p", kAfternoon, "2 p"},
    {"h:nn ampm", kMidnight, "12:15 AM"},
};
INSTANTIATE_TEST_SUITE_P(Patterns, FormatDateTimeTest, ::testing::ValuesIn(kDateCases));

// A default-constructed QDateTime is null and must not be formatted as if it were some date.
TEST(FormatDateTime, NullGivesEmptyText) {
    EXPECT_EQ(text::FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime()), QString());
}

} // namespace
