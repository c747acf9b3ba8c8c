#pragma once
// Number and date formatting with the system's masks and Brazilian separators, whatever the
// machine's locale.

#include "platform/core/Decimal.h"

#include <QDateTime>
#include <QString>

namespace text {

// Formats a number with one of the system's masks ("###,###,##0.00", ",0.00;-,0.00",
// "#,0.00;(#,0.00)", "000-###-#######", "#;0;").
// - "0" and "#" are digit placeholders: "0" always shows a digit, "#" only a significant one;
//   every placeholder between the leftmost and the rightmost "0" shows a digit.
// - The first "." places the decimal point; any "," asks for thousands separators.
// - Up to three sections separated by ";": positive; negative; zero. A missing or empty
//   negative or zero section falls back to the first one (negatives then get a leading "-").
//   A value that rounds to zero takes the zero section and never shows a minus sign.
// - "E+00"/"E-00" give scientific notation; text in single or double quotes and any other
//   character is copied as it stands.
// - The value is rounded half away from zero to the decimals of the mask, after being read to
//   15 significant digits, so 1.005 with "0.00" gives "1,01".
// - An empty first section, or a value above 10^18 without scientific notation, gives the
//   general format of FloatToStrBR.
// Output separators: thousands '.', decimals ','.
QString FormatFloat(const QString& mask, double value);
// The same masks over an exact decimal: every digit is kept up to the mask's rounding (half away
// from zero), and the general format is DecimalToStrBR.
QString FormatFloat(const QString& mask, const core::Decimal& value);

// Formats a date-time with one of the system's masks: d dd ddd dddd ddddd dddddd,
// m mm mmm mmmm (minutes right after an h), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c,
// am/pm a/p ampm, "/" and ":" as themselves, quoted text copied. Names are Portuguese.
// An invalid date-time (a Null value) gives an empty text.
QString FormatDateTime(const QString& mask, const QDateTime& value);

} // namespace text
