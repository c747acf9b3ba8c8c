#pragma once
// The check digits of bank slips and of utility and tax collection slips: pure arithmetic over
// digit texts, shared by the helper routines of the module and the bar-code functions.

#include <QString>

namespace text {

// Value of a digit character; anything else raises core::EConvertError (the conversion error of
// reading it as a number).
int DigitValue(QChar c);

// The modulus-10 digit of a bank-slip typed-line field: weights 2, 1, ... from the right, two-digit
// products added digit by digit; 0 when the sum is a multiple of 10. A non-digit raises.
int Modulus10Digit(const QString& field);

// Weights 2..maxWeight from the right, cyclically. With `remainderOnly` the text of sum mod 11,
// else "0" for remainders 0 and 1 and 11 - remainder otherwise. A non-digit raises.
QString Modulus11(const QString& digits, int maxWeight, bool remainderOnly);

// The digit of a collection-slip block (or of the general digit over the other 43 digits),
// modulus 10 or 11 (any other modulus gives 0). Non-digits are skipped.
int CollectionDigit(const QString& block, int modulus);

// The general check digit (position 5) of a bank-slip bar code, over its other 43 digits:
// modulus 11 with weights 2..9 from the right, 1 where 11 - remainder is 0, 10 or 11. A non-digit
// raises.
int SlipBarCodeDigit(const QString& otherDigits);

// The general check digit (position 5) of a 44-digit bank-slip bar code matches; false for any
// other length. A non-digit raises.
bool SlipBarCodeValid(const QString& barCode);

// The three field digits (positions 10, 21 and 32) of a 47-digit bank-slip typed line match;
// false for any other length. A non-digit in the fields raises.
bool SlipTypedLineValid(const QString& typedLine);

} // namespace text
