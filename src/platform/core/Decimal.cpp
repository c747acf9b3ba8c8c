/*
 * Exact decimal arithmetic: a number is a signed whole coefficient of at most 38 digits and a
 * count of decimals, so 12.50 is 1250 with scale 2. Results are computed in 128-bit integers and
 * pass through build, which accepts them only if they fit. The try functions report a misfit by
 * returning false; the operators and Div then repeat the work on operands stripped of trailing
 * zeros and throw DecimalError if that fails too. Addition and multiplication never round, while
 * division and Round take a rounding mode. Loading the library also registers conversions that let
 * a QVariant holding a decimal be read as other types.
 */
#include "platform/core/Decimal.h"

#include <QScopeGuard>
#include <array>
#include <charconv>
#include <cmath>

namespace core {

// A size of 24 rules out a plain __int128 member, whose 16-byte alignment would pad the object to
// 32; the code below reaches the number through coefficient() and set().
static_assert(sizeof(Decimal) == 24 && QVariant::Private::CanUseInternalSpace<Decimal>,
              "a decimal must fit inside a QVariant, without a heap allocation per value");

namespace {

// __extension__ keeps GCC and Clang from warning about the non-standard 128-bit type in pedantic
// builds.
__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

// Holds 10^0 to 10^38. The last entry is still below 2^127 (about 1.7 x 10^38), so every entry can
// be cast to the signed type.
constexpr std::array<UInt128, Decimal::kMaxDigits + 1> kPow10 = [] {
    std::array<UInt128, Decimal::kMaxDigits + 1> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();
constexpr UInt128 kMaxCoefficient = kPow10[Decimal::kMaxDigits] - 1;
// The largest power of ten a quint64 can hold; digits move between 64 and 128 bits in groups of 19
// because of it.
constexpr quint64 kPow10_19 = 10000000000000000000ULL;
// Doubles that hold every power of ten exactly (up to 10^22).
constexpr std::array<double, 23> kPow10Double = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

[[noreturn]] void overflow() {
    throw DecimalError(QStringLiteral("Decimal overflow"));
}

// Callers use places to index kPow10, so the range is checked before any of that arithmetic.
void checkPlaces(int places) {
    if (places < 0 || places > Decimal::kMaxScale)
        throw DecimalError(QStringLiteral("Invalid number of decimals: %1").arg(places));
}

UInt128 magnitude(Int128 c) {
    // The negation is done unsigned because the lowest Int128 has no positive counterpart, and a
    // raw product may be that value before its size is checked.
    return c < 0 ? UInt128(0) - UInt128(c) : UInt128(c);
}

Int128 withSign(UInt128 m, bool negative) {
    return negative ? -Int128(m) : Int128(m);
}

bool fits(Int128 c) {
    return magnitude(c) <= kMaxCoefficient;
}

// c x 10^n, false when it leaves 38 digits.
bool scaleUp(Int128 c, int n, Int128& out) {
    // Zero fits at any scale, so it is answered before the digit limit can refuse it.
    if (c == 0) {
        out = 0;
        return true;
    }
    // The test on n must come first, as it keeps the index inside the table. Dividing the limit,
    // instead of multiplying c, finds the excess without overflowing.
    if (n > Decimal::kMaxDigits || magnitude(c) > kMaxCoefficient / kPow10[n])
        return false;
    out = c * Int128(kPow10[n]);
    return true;
}

// num / den rounded to a whole number (den is not zero).
Int128 divideRounded(Int128 num, Int128 den, RoundingMode mode) {
    // Works on magnitudes, so both modes treat negative numbers as mirror images. For 25 / 10, q
    // is 2 and r and toNext are both 5: a tie, which gives 3 when halves go away from zero and
    // stays 2 when they go to even. For -35 / 10 the odd 3 becomes 4 in both modes, so the result
    // is -4.
    const UInt128 n = magnitude(num);
    const UInt128 d = magnitude(den);
    UInt128 q = n / d;
    const UInt128 r = n % d;
    const UInt128 toNext = d - r; // compared with r without doubling it, which could overflow
    if (r > toNext || (r == toNext && (mode == RoundingMode::HalfAwayFromZero || (q & 1) != 0)))
        ++q;
    return withSign(q, (num < 0) != (den < 0));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits of m, least significant first; returns how many.
int reversedDigits(UInt128 m, char* out) {
    int n = 0;
    while (m >= kPow10_19) {
        quint64 part = quint64(m % kPow10_19);
        m /= kPow10_19;
        // All 19 digits are written even when they are zeros, because higher digits follow: 10^19
        // gives nineteen zeros here and its 1 below.
        for (int k = 0; k < 19; ++k, part /= 10)
            out[n++] = char('0' + part % 10);
    }
    quint64 part = quint64(m);
    // The body runs at least once, so zero yields the single digit 0.
    do {
        out[n++] = char('0' + part % 10);
        part /= 10;
    } while (part != 0);
    return n;
}

} // namespace

// ---------------------------------------------------------------- construction and text

bool Decimal::build(Int128 c, int scale, Decimal& out) noexcept {
    // Zeros are dropped only while the number does not fit, so a result that fits keeps its
    // decimals. Dropping a zero never changes the value; a nonzero last digit, or a whole number
    // that is too long, ends in false and leaves out untouched.
    while ((scale > kMaxScale || !fits(c)) && scale > 0 && c % 10 == 0) {
        c /= 10;
        --scale;
    }
    if (scale > kMaxScale || !fits(c))
        return false;
    out.set(c, scale);
    return true;
}

std::optional<Decimal> Decimal::Parse(std::string_view text) noexcept {
    const size_t n = text.size();
    size_t i = 0;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    size_t intStart = i;
    while (i < n && isDigit(text[i]))
        ++i;
    const size_t intEnd = i;
    size_t fracStart = i, fracEnd = i;
    if (i < n && text[i] == '.') {
        fracStart = ++i;
        while (i < n && isDigit(text[i]))
            ++i;
        fracEnd = i;
    }
    // The whole text must be consumed, so spaces and exponents are refused. Digits may be absent
    // on one side of the point but not both: "5." and ".5" pass, while "-", "." and empty text do
    // not.
    if (i != n || (intEnd == intStart && fracEnd == fracStart))
        return std::nullopt;
    // Leading zeros must not use up the 38 digits: "007.50" counts as 7.50 and becomes 750 with
    // scale 2.
    while (intStart < intEnd && text[intStart] == '0')
        ++intStart;
    // Trailing decimal zeros give way before a text is refused.
    while (fracEnd > fracStart && text[fracEnd - 1] == '0' &&
           (fracEnd - fracStart > size_t(kMaxScale) ||
            (intEnd - intStart) + (fracEnd - fracStart) > size_t(kMaxDigits)))
        --fracEnd;
    if (fracEnd - fracStart > size_t(kMaxScale) ||
        (intEnd - intStart) + (fracEnd - fracStart) > size_t(kMaxDigits))
        return std::nullopt;

    // At most 38 digits: whole chunks of 19 in 64 bits, then into the 128-bit coefficient.
    UInt128 c = 0;
    quint64 chunk = 0;
    int chunkLength = 0;
    const auto take = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            chunk = chunk * 10 + quint64(text[k] - '0');
            if (++chunkLength == 19) {
                c = c * kPow10_19 + chunk;
                chunk = 0;
                chunkLength = 0;
            }
        }
    };
    take(intStart, intEnd);
    take(fracStart, fracEnd);
    // Joins the last, incomplete chunk. After exactly 19 or 38 digits it is empty, and this
    // multiplies by 1 and adds 0.
    c = c * kPow10[chunkLength] + chunk;

    Decimal d;
    d.set(withSign(c, negative), int(fracEnd - fracStart));
    return d;
}

Decimal Decimal::FromString(std::string_view text) {
    if (const auto d = Parse(text))
        return *d;
    throw DecimalError(TextoNaoNumero(QString::fromUtf8(text.data(), qsizetype(text.size()))));
}

Decimal Decimal::FromString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return FromString(std::string_view(bytes.constData(), size_t(bytes.size())));
}

bool Decimal::tryFromDouble(double value, Decimal& out) noexcept {
    if (!std::isfinite(value))
        return false;
    // The shortest text that reads back as the same double: 0.1 is 0.1.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return false;
    std::string_view text(buf, size_t(r.ptr - buf));
    const size_t point = text.find('.');
    // With more decimals than a decimal can hold, the double itself is printed again with
    // kMaxScale places; cutting the text instead would not round.
    if (point != std::string_view::npos && text.size() - point - 1 > size_t(kMaxScale)) {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, kMaxScale);
        if (r.ec != std::errc())
            return false;
        text = std::string_view(buf, size_t(r.ptr - buf));
    }
    const auto d = Parse(text);
    if (!d)
        return false;
    out = *d;
    return true;
}

Decimal Decimal::FromDouble(double value) {
    Decimal d;
    // Infinity and NaN are reported as not a number first, so a failure of tryFromDouble below
    // means a finite value that is too large.
    if (!std::isfinite(value))
        throw DecimalError(core::TextoNaoNumero(QString::number(value)));
    if (!tryFromDouble(value, d))
        overflow();
    return d;
}

// Writes no terminating zero; the caller must use the returned length. For coefficient 5 with
// scale 2, the digits are padded to three, and the point goes in before the last two: "0.05".
int Decimal::ToChars(char* out) const noexcept {
    const Int128 c = coefficient();
    char digits[kMaxDigits + 1];
    int count = reversedDigits(magnitude(c), digits);
    while (count <= m_scale)
        digits[count++] = '0'; // "0.05": at least one digit before the point
    int n = 0;
    if (c < 0)
        out[n++] = '-';
    for (int k = count - 1; k >= 0; --k) {
        if (k == m_scale - 1)
            out[n++] = '.';
        out[n++] = digits[k];
    }
    return n;
}

QString Decimal::ToString() const {
    char buf[kMaxChars];
    return QString::fromLatin1(buf, ToChars(buf));
}

double Decimal::ToDouble() const noexcept {
    const Int128 c = coefficient();
    // Both numbers exact as doubles: one correctly rounded division.
    if (magnitude(c) <= (UInt128(1) << 53) && m_scale < int(kPow10Double.size()))
        return double(c) / kPow10Double[m_scale];
    char buf[kMaxChars];
    const int n = ToChars(buf);
    double d = 0;
    std::from_chars(buf, buf + n, d);
    return d;
}

qint64 Decimal::ToInt64(RoundingMode mode) const {
    // Rounding to 0 places leaves scale 0, so the coefficient is the whole number itself and can
    // be compared with the 64-bit limits before narrowing.
    const Int128 c = Round(0, mode).coefficient();
    if (c < Int128(std::numeric_limits<qint64>::min()) || c > Int128(std::numeric_limits<qint64>::max()))
        overflow();
    return qint64(c);
}

// ---------------------------------------------------------------- rounding

Decimal Decimal::Round(int places, RoundingMode mode) const {
    checkPlaces(places);
    // Rounding never adds decimals: 1.5 rounded to 3 places stays 1.5. Rescale is the one that
    // pads.
    if (places >= m_scale)
        return *this;
    Decimal d;
    // Dividing by at least 10 leaves room for a carry: 9.99 to 1 place is 999 / 10, rounded up to
    // 100, which reads 10.0.
    if (!build(divideRounded(coefficient(), Int128(kPow10[m_scale - places]), mode), places, d))
        overflow();
    return d;
}

Decimal Decimal::Rescale(int places, RoundingMode mode) const {
    checkPlaces(places);
    if (places <= m_scale)
        return Round(places, mode);
    // Pads with zeros to exactly the places asked for: 1.5 at 3 places becomes 1500 with scale 3.
    // It throws if the padding passes 38 digits.
    Int128 c = 0;
    if (!scaleUp(coefficient(), places - m_scale, c))
        overflow();
    Decimal d;
    d.set(c, places);
    return d;
}

Decimal Decimal::Normalized() const noexcept {
    Int128 c = coefficient();
    int scale = m_scale;
    // Zeros of the whole part stay, since the scale cannot go below 0: 100.00 becomes 100, and
    // 0.00 becomes 0.
    while (scale > 0 && c % 10 == 0) {
        c /= 10;
        --scale;
    }
    Decimal d;
    d.set(c, scale);
    return d;
}

Decimal Decimal::Abs() const noexcept {
    return Sign() < 0 ? -*this : *this;
}

// ---------------------------------------------------------------- arithmetic

Decimal Decimal::operator-() const noexcept {
    Decimal d;
    d.set(-coefficient(), m_scale); // the coefficient stays within 38 digits either way
    return d;
}

bool Decimal::tryAdd(const Decimal& a, const Decimal& b, Decimal& out) noexcept {
    const int scale = std::max(a.m_scale, b.m_scale);
    Int128 x = 0, y = 0, sum = 0;
    // Two 38-digit terms can add up to almost 2 x 10^38, more than an Int128 holds, so the sum is
    // checked for overflow before build checks its digits.
    return scaleUp(a.coefficient(), scale - a.m_scale, x) && scaleUp(b.coefficient(), scale - b.m_scale, y) &&
           !__builtin_add_overflow(x, y, &sum) && build(sum, scale, out);
}

bool Decimal::tryMultiply(const Decimal& a, const Decimal& b, Decimal& out) noexcept {
    Int128 product = 0;
    return !__builtin_mul_overflow(a.coefficient(), b.coefficient(), &product) &&
           build(product, a.m_scale + b.m_scale, out);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    Decimal r;
    // Trailing zeros may be what keeps the exact result from fitting: 1.000...0 + 10^30.
    if (Decimal::tryAdd(a, b, r) || Decimal::tryAdd(a.Normalized(), b.Normalized(), r))
        return r;
    overflow();
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    return a + -b;
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    Decimal r;
    if (Decimal::tryMultiply(a, b, r) || Decimal::tryMultiply(a.Normalized(), b.Normalized(), r))
        return r;
    overflow();
}

bool Decimal::tryDivide(const Decimal& a, const Decimal& b, int scale, RoundingMode mode,
                        Decimal& out) noexcept {
    // a / b = (ca x 10^-sa) / (cb x 10^-sb); with q = ca x 10^(scale + sb - sa) / cb, a / b = q x 10^-scale.
    Int128 num = a.coefficient();
    Int128 den = b.coefficient();
    const int shift = scale + b.m_scale - a.m_scale;
    // Moves the power of ten to whichever side keeps it whole, so that only one rounding takes
    // place. 1 / 0.3 at scale 2 has shift 3: 1000 / 3 gives 333, or 3.33. 1.2345 / 1 at scale 2
    // has shift -2: 12345 / 100 gives 123, or 1.23. The divisor must not be zero, which Div
    // checks.
    if (shift >= 0 ? !scaleUp(num, shift, num) : !scaleUp(den, -shift, den))
        return false;
    return build(divideRounded(num, den, mode), scale, out);
}

Decimal Decimal::Div(const Decimal& dividend, const Decimal& divisor, int scale, RoundingMode mode) {
    checkPlaces(scale);
    if (divisor.IsZero())
        throw DecimalError(QStringLiteral("Division by zero"));
    Decimal r;
    // The second attempt helps when zeros in the divisor lengthen the shift: 5 / 2.000 needs three
    // more digits in the dividend than 5 / 2.
    if (tryDivide(dividend, divisor, scale, mode, r) ||
        tryDivide(dividend.Normalized(), divisor.Normalized(), scale, mode, r))
        return r;
    overflow();
}

int Decimal::compare(const Decimal& a, const Decimal& b) noexcept {
    const Int128 ca = a.coefficient(), cb = b.coefficient();
    if (a.m_scale == b.m_scale)
        return ca < cb ? -1 : (ca > cb ? 1 : 0);
    const int sa = a.Sign(), sb = b.Sign();
    // From here on the signs are equal, so a side that cannot be scaled is decided by sign alone:
    // the larger magnitude is the greater number if positive and the smaller if negative.
    if (sa != sb)
        return sa < sb ? -1 : 1;
    const int scale = std::max(a.m_scale, b.m_scale);
    Int128 x = 0, y = 0;
    // Only the one with fewer decimals is scaled; past 38 digits it is the larger in magnitude.
    if (!scaleUp(ca, scale - a.m_scale, x))
        return sa;
    if (!scaleUp(cb, scale - b.m_scale, y))
        return -sb;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// ---------------------------------------------------------------- QVariant

std::optional<Decimal> DecimalFromVariant(const QVariant& value) noexcept {
    // Null, unreadable text and unsupported types all give nullopt, so a caller cannot mistake
    // them for zero.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Decimal(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return Decimal(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return Decimal(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        Decimal d;
        if (!Decimal::tryFromDouble(value.toDouble(), d))
            return std::nullopt;
        return d;
    }
    case QMetaType::QString: {
        const QByteArray text = value.toString().trimmed().toUtf8();
        return Decimal::Parse(std::string_view(text.constData(), size_t(text.size())));
    }
    case QMetaType::QByteArray: {
        const QByteArray text = value.toByteArray().trimmed();
        return Decimal::Parse(std::string_view(text.constData(), size_t(text.size())));
    }
    default:
        if (value.metaType() == QMetaType::fromType<Decimal>())
            return value.value<Decimal>();
        return std::nullopt;
    }
}

namespace {

// Conversions QVariant offers for a decimal: toDouble() and toString() keep working where a
// number used to be a double; whole numbers round halves to the even neighbour.
// The host and the module it loads each carry this library: the first copy in the process
// registers the conversions and the others use them. A copy takes back what it registered when it
// is unloaded, so that Qt never calls into a library that is gone.
template <typename To, typename Convert> void registerConversion(Convert convert) {
    const QMetaType from = QMetaType::fromType<Decimal>();
    const QMetaType to = QMetaType::fromType<To>();
    // Returning here also leaves the guard below unbuilt, since a function's static is created
    // only when control reaches it; a copy that registered nothing therefore removes nothing.
    if (QMetaType::hasRegisteredConverterFunction(from, to))
        return;
    QMetaType::registerConverterFunction(
        [convert](const void* value, void* result) -> bool {
            return convert(*static_cast<const Decimal*>(value), *static_cast<To*>(result));
        },
        from, to);
    static const auto unregister =
        qScopeGuard([from, to] { QMetaType::unregisterConverterFunction(from, to); });
}

template <typename To> bool toWhole(const Decimal& d, To& out) {
    try {
        const Decimal r = d.Round(0, RoundingMode::HalfEven);
        // The range of the target type is checked before the cast, because ToInt64 only guards 64
        // bits: 3000000000 would pass there but does not fit an int.
        if (r < Decimal(std::numeric_limits<To>::min()) || r > Decimal(std::numeric_limits<To>::max()))
            return false;
        out = To(r.ToInt64(RoundingMode::HalfEven));
        return true;
    } catch (const DecimalError&) {
        return false; // no exception may leave a conversion that QVariant runs
    }
}

void registerDecimalConversions() {
    registerConversion<double>([](const Decimal& d, double& out) {
        out = d.ToDouble();
        return true;
    });
    registerConversion<QString>([](const Decimal& d, QString& out) {
        // The text drops trailing zeros, unlike a direct ToString: 1.50 converts to "1.5".
        out = d.Normalized().ToString();
        return true;
    });
    registerConversion<qlonglong>(toWhole<qlonglong>);
    registerConversion<int>(toWhole<int>);
    registerConversion<bool>([](const Decimal& d, bool& out) {
        // Tests the exact value, not the rounded one: 0.3 is true although it converts to the int
        // 0.
        out = !d.IsZero();
        return true;
    });
}

} // namespace

// Runs during static initialization when the library is loaded, so the conversions need no
// explicit setup call.
Q_CONSTRUCTOR_FUNCTION(registerDecimalConversions)

} // namespace core
