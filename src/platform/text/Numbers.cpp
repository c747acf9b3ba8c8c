/*
 * Converts numbers to and from Brazilian text without consulting the machine's locale. On the way
 * out, FloatToDecimal and DecimalToFloatRec bring a double or an exact decimal to the same
 * digits-and-exponent form through shared rounding helpers, and FloatToStrBR lays that form out as
 * text. DecimalToStrBR works from the decimal's own text instead. On the way in, plainNumberBR
 * checks the typed text and rewrites it with a plain '.', and StrToFloatBR and StrToDecimalBR
 * parse the result, so both follow the same grammar.
 */
#include "platform/text/Numbers.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace text {

namespace {

constexpr int kGeneralPrecision = 15;

// Adds one to the last digit of `digits` (ASCII digits), carrying left. Returns true when the
// carry runs out of the text (all nines), in which case `digits` becomes "1" followed by zeros.
bool incrementDigits(QString& digits) {
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return false;
        }
        digits[i] = QLatin1Char('0');
    }
    digits.prepend(QLatin1Char('1'));
    return true;
}

// Keeps the first `keep` digits, rounding half away from zero on the first digit dropped.
void roundDigits(FloatRec& rec, int keep) {
    // A negative count means even the first digit lies beyond the place just after the last one
    // kept, so the value rounds to zero: 0.04 to 0 decimals has Exponent -1.
    if (keep < 0) {
        rec.Digits.clear();
    } else if (keep < rec.Digits.size()) {
        const bool up = rec.Digits[keep] >= QLatin1Char('5');
        rec.Digits.truncate(keep);
        // A carry out of the top adds a digit, so the exponent moves with it: 0.99 x 10^1 becomes
        // 0.100 x 10^2. With keep 0 the text is empty and the carry alone makes the "1", which is
        // how 0.6 rounds to 1.
        if (up && incrementDigits(rec.Digits))
            ++rec.Exponent;
    }
}

// No trailing zeros; zero has exponent 0.
void finishDigits(FloatRec& rec) {
    qsizetype n = rec.Digits.size();
    while (n > 0 && rec.Digits[n - 1] == QLatin1Char('0'))
        --n;
    rec.Digits.truncate(n);
    if (rec.Digits.isEmpty())
        rec.Exponent = 0;
}

bool isDigitGroup(const QString& s, qsizetype minLen, qsizetype maxLen) {
    if (s.size() < minLen || s.size() > maxLen)
        return false;
    // isDigit() also accepts the digits of other scripts; the limit of 128 leaves only ASCII ones.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}

// The integer part with optional '.' thousands separators: "1234", "1.234", "12.345.678".
bool readIntegerPart(const QString& s, bool thousandsAllowed, QString& digits) {
    if (!s.contains(QLatin1Char('.'))) {
        // An empty text passes here, which lets ",5" through; plainNumberBR refuses the case where
        // both parts are empty.
        if (!isDigitGroup(s, 0, s.size()))
            return false;
        digits = s;
        return true;
    }
    if (!thousandsAllowed)
        return false;
    const QStringList groups = s.split(QLatin1Char('.'));
    // Only the first group may be short: "12.345" passes, "1234.567" and "1.23" do not.
    if (!isDigitGroup(groups.first(), 1, 3))
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (!isDigitGroup(groups[i], 3, 3))
            return false;
    }
    digits = groups.join(QString());
    return true;
}

} // namespace

FloatRec FloatToDecimal(double value, int precision, int decimals) {
    FloatRec rec;
    rec.Negative = std::signbit(value);
    precision = std::clamp(precision, 1, 17);

    // "d.ddddde+XX": correctly rounded to `precision` significant digits.
    const QString sci = QString::number(std::fabs(value), 'e', precision - 1);
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    rec.Digits = sci.left(e).remove(QLatin1Char('.'));
    // The text has one digit before the point and FloatRec has none, hence the extra 1: 1234.5 is
    // "1.2345e+03", giving digits 12345 and Exponent 4.
    rec.Exponent = sci.mid(e + 1).toInt() + 1;
    if (decimals < kAnyDecimals)
        roundDigits(rec, rec.Exponent + decimals);
    finishDigits(rec);
    return rec;
}

FloatRec DecimalToFloatRec(const core::Decimal& value, int precision, int decimals) {
    FloatRec rec;
    rec.Negative = value.Sign() < 0;
    const core::Decimal magnitude = value.Abs();
    char buf[core::Decimal::kMaxChars];
    const int n = magnitude.ToChars(buf);
    for (int i = 0; i < n; ++i)
        if (buf[i] != '.')
            rec.Digits += QLatin1Char(buf[i]);
    // Every digit of the coefficient: the integer ones put the point after them.
    rec.Exponent = int(rec.Digits.size()) - magnitude.Scale();
    // Leading zeros must go before rounding, or they would count as significant digits. "0.05"
    // gives "005" with Exponent 1, then "5" with Exponent -1.
    qsizetype leading = 0;
    while (leading < rec.Digits.size() && rec.Digits[leading] == QLatin1Char('0'))
        ++leading;
    rec.Digits.remove(0, leading);
    rec.Exponent -= int(leading);
    roundDigits(rec, std::max(precision, 1));
    if (decimals < kAnyDecimals)
        roundDigits(rec, rec.Exponent + decimals);
    finishDigits(rec);
    return rec;
}

namespace {

// A number as a Brazilian user types it, written plainly with '.' ("-1234.56"); false when the
// text is not a number.
bool plainNumberBR(const QString& text, QString& plain) {
    QString s = text.trimmed();
    QString sign;
    // Only one sign directly before the number is taken; "--5" and "- 5" fail the digit checks
    // below.
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        sign = s.left(1);
        s.remove(0, 1);
    }

    QString intDigits;
    QString fracDigits;
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        fracDigits = s.mid(comma + 1);
        if (!readIntegerPart(s.left(comma), true, intDigits) ||
            !isDigitGroup(fracDigits, 0, fracDigits.size()))
            return false;
    } else if (s.count(QLatin1Char('.')) == 1) {
        // No comma: a single point is the decimal point of a plainly written number.
        const qsizetype point = s.indexOf(QLatin1Char('.'));
        // "1.234" is therefore 1.234, while "1.234,0" is 1234.
        intDigits = s.left(point);
        fracDigits = s.mid(point + 1);
        if (!isDigitGroup(intDigits, 0, intDigits.size()) || !isDigitGroup(fracDigits, 0, fracDigits.size()))
            return false;
    } else if (!readIntegerPart(s, true, intDigits)) {
        return false;
    }
    // Refuses an empty text, a lone sign, "," and ".".
    if (intDigits.isEmpty() && fracDigits.isEmpty())
        return false;
    // A missing side is filled with "0" so that the parsers get digits on both sides: ",5" becomes
    // "0.5" and "7," becomes "7.0".
    plain = sign + (intDigits.isEmpty() ? QStringLiteral("0") : intDigits) + QLatin1Char('.') +
            (fracDigits.isEmpty() ? QStringLiteral("0") : fracDigits);
    return true;
}

} // namespace

double StrToFloatBR(const QString& text, bool* ok) {
    QString plain;
    bool converted = plainNumberBR(text, plain);
    const double value = converted ? plain.toDouble(&converted) : 0.0; // C locale, whatever the machine's
    if (ok)
        *ok = converted;
    return converted ? value : 0.0;
}

core::Decimal StrToDecimalBR(const QString& text, bool* ok) {
    QString plain;
    std::optional<core::Decimal> value;
    if (plainNumberBR(text, plain))
        value = core::Decimal::Parse(plain.toLatin1().toStdString());
    if (ok)
        *ok = value.has_value();
    return value.value_or(core::Decimal());
}

QString DecimalToStrBR(const core::Decimal& value) {
    QString s = value.Normalized().ToString();
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString FloatToStrBR(double value) {
    // The special values must leave before FloatToDecimal, which looks for an 'e' followed by an
    // exponent that their text lacks.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    const FloatRec rec = FloatToDecimal(value, kGeneralPrecision, kAnyDecimals);
    // Tested before the sign, so negative zero gives "0" and d[0] below has a digit to read.
    if (rec.Digits.isEmpty())
        return QStringLiteral("0");

    QString out;
    if (rec.Negative)
        out += QLatin1Char('-');
    const QString& d = rec.Digits;
    // Exponent counts the integer digits: 10^15 has 16 and becomes "1E15", while 0.00001 has
    // Exponent -4 and is still written out.
    if (rec.Exponent > kGeneralPrecision || rec.Exponent < -4) {
        // Scientific: d[,ddd]E[-]x
        out += d[0];
        if (d.size() > 1)
            out += QLatin1Char(',') + d.mid(1);
        out += QLatin1Char('E') + QString::number(rec.Exponent - 1);
    } else if (rec.Exponent <= 0) {
        out += QStringLiteral("0,") + QString(-rec.Exponent, QLatin1Char('0')) + d;
    } else if (rec.Exponent >= d.size()) {
        // Puts back the trailing zeros that finishDigits cut: 1200 is "12" with Exponent 4.
        out += d + QString(rec.Exponent - d.size(), QLatin1Char('0'));
    } else {
        out += d.left(rec.Exponent) + QLatin1Char(',') + d.mid(rec.Exponent);
    }
    return out;
}

} // namespace text
