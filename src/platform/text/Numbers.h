#pragma once
// Numbers as Brazilian users read and type them: '.' for thousands, ',' for decimals, whatever
// the machine's locale.

#include "platform/core/Decimal.h"

#include <QString>

namespace text {

// A number as decimal digits: value = 0.d1d2d3... x 10^Exponent. Digits holds no trailing
// zeros; an empty Digits is zero (Exponent 0).
struct FloatRec {
    QString Digits;
    int Exponent = 0;
    bool Negative = false;
};

// No limit on the decimals of FloatToDecimal.
inline constexpr int kAnyDecimals = 9999;

// The decimal digits of a finite value read to `precision` significant digits (1 to 17), then
// rounded half away from zero to at most `decimals` decimals.
FloatRec FloatToDecimal(double value, int precision, int decimals);

// The decimal digits of an exact decimal, rounded half away from zero to at most `precision`
// significant digits and then to at most `decimals` decimals (kAnyDecimals for either: no limit).
FloatRec DecimalToFloatRec(const core::Decimal& value, int precision, int decimals);

// Reads a number as a Brazilian user types it: optional sign, '.' as thousands separator in
// groups of three, ',' as decimal separator ("1.234,56", "-0,5", "1234"). Without a ',', a single
// '.' is read as the decimal point ("1.5"); several '.' are thousands ("1.234.567"). Blanks
// around the text are ignored. On a text that is not a number returns 0 and sets *ok to false.
double StrToFloatBR(const QString& text, bool* ok = nullptr);
// The same text read exactly; a number of more than 38 digits is refused like any other
// text that is not a number.
core::Decimal StrToDecimalBR(const QString& text, bool* ok = nullptr);

// The shortest text of the value with up to 15 significant digits and ',' as decimal
// separator: "1234,5", "0,3", "-2", scientific beyond 15 integer digits or below 0,00001
// ("1E20", "1,5E-7"); "NAN", "INF", "-INF" for the special values.
QString FloatToStrBR(double value);
// Every digit of an exact decimal, ',' as decimal separator, no trailing zeros: "1234,5", "-0,05".
QString DecimalToStrBR(const core::Decimal& value);

} // namespace text
