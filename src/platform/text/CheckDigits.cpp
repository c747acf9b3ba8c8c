/*
 * Computes and verifies check digits by weighting the digits from right to left and reducing the
 * sum modulo 10 or 11. The routines differ in how the weights cycle, in what the special
 * remainders become and in whether a non-digit raises or is skipped. The two validity tests check
 * the length first, then compare a computed digit with the one in the text.
 */
#include "platform/text/CheckDigits.h"

#include "platform/core/Exception.h"

namespace text {

int DigitValue(QChar c) {
    if (c < u'0' || c > u'9')
        throw core::EConvertError(core::TextoNaoInteiro(c));
    return c.unicode() - u'0';
}

// "85" gives 5 * 2 = 10, counted as 1 + 0, plus 8 * 1, so 9 in all and the digit 1.
int Modulus10Digit(const QString& field) {
    int sum = 0;
    int weight = 2;
    for (qsizetype i = field.size() - 1; i >= 0; --i) {
        const int product = DigitValue(field.at(i)) * weight;
        sum += product / 10 + product % 10;
        weight = weight == 2 ? 1 : 2;
    }
    const int remainder = sum % 10;
    return remainder == 0 ? 0 : 10 - remainder;
}

QString Modulus11(const QString& digits, int maxWeight, bool remainderOnly) {
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += DigitValue(digits.at(i)) * weight;
        if (++weight > maxWeight)
            weight = 2;
    }
    const int remainder = sum % 11;
    // A text, because the bare remainder can be "10". "123" with weights up to 9 sums to 16:
    // remainder 5, or digit "6".
    if (remainderOnly)
        return QString::number(remainder);
    return remainder <= 1 ? QStringLiteral("0") : QString::number(11 - remainder);
}

int CollectionDigit(const QString& block, int modulus) {
    if (modulus != 10 && modulus != 11)
        return 0;
    int sum = 0;
    int weight = 2;
    for (qsizetype i = block.size() - 1; i >= 0; --i) {
        const QChar c = block.at(i);
        // A skipped character does not advance the weight, so "1-2" counts as "12".
        if (c < u'0' || c > u'9')
            continue;
        const int product = (c.unicode() - u'0') * weight;
        if (modulus == 10) {
            sum += product / 10 + product % 10;
            weight = weight == 2 ? 1 : 2;
        } else {
            sum += product;
            weight = weight == 9 ? 2 : weight + 1;
        }
    }
    const int remainder = sum < 1 ? 0 : sum % modulus;
    if (modulus == 10)
        return remainder == 0 ? 0 : 10 - remainder;
    return remainder <= 1 ? 0 : 11 - remainder;
}

int SlipBarCodeDigit(const QString& otherDigits) {
    int sum = 0;
    int weight = 2;
    for (qsizetype i = otherDigits.size() - 1; i >= 0; --i) {
        sum += DigitValue(otherDigits.at(i)) * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int remainder = sum % 11;
    // Remainders 0, 1 and 10 give 1, so this digit is never 0, unlike that of CollectionDigit.
    return (remainder >= 2 && remainder <= 9) ? 11 - remainder : 1;
}

bool SlipBarCodeValid(const QString& barCode) {
    if (barCode.size() != 44)
        return false;
    // Leaves out index 4, the check digit itself.
    return SlipBarCodeDigit(barCode.left(4) + barCode.mid(5)) == DigitValue(barCode.at(4));
}

bool SlipTypedLineValid(const QString& typedLine) {
    if (typedLine.size() != 47)
        return false;
    const auto matches = [&](int start, int length) {
        return Modulus10Digit(typedLine.mid(start, length)) == DigitValue(typedLine.at(start + length));
    };
    // All three are evaluated, so that a non-digit in any of them raises.
    const bool field1 = matches(0, 9);
    // Each field is followed by its own digit, here at index 20.
    const bool field2 = matches(10, 10);
    const bool field3 = matches(21, 10);
    return field1 && field2 && field3;
}

} // namespace text
