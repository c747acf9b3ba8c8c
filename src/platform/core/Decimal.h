#pragma once
// An exact decimal number for money, quantities, rates and unit prices: a signed coefficient of
// up to 38 digits and a count of decimals (the scale), value = coefficient x 10^-scale.
//
// Addition, subtraction and multiplication are exact (a 10-decimal unit price times a 4-decimal
// quantity keeps its 14 decimals); a result that does not fit in 38 digits raises DecimalError,
// it never wraps. Division names its result's decimals; division, rounding and the conversion to
// an integer name their rounding mode, there is no default one. Conversion from and to double is
// explicit. The value is 24 bytes, needs no heap and fits inside a QVariant.

#include "platform/core/Exception.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>

namespace core {

// A decimal result that does not fit, a division by zero, or a text that is not a number.
class DecimalError : public Exception {
public:
    using Exception::Exception;
};

enum class RoundingMode {
    HalfEven,         // to the even neighbour: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2
    HalfAwayFromZero, // away from zero: 2.5 -> 3, -2.5 -> -3
};

class Decimal {
public:
    static constexpr int kMaxDigits = 38;
    static constexpr int kMaxScale = 38;
    // Longest text of ToChars: sign, "0.", 38 digits.
    static constexpr int kMaxChars = 41;

    constexpr Decimal() noexcept = default;
    template <std::integral T>
    requires(!std::same_as<T, bool>) constexpr Decimal(T value) noexcept { set(Int128(value), 0); }
    // A double is never turned into a decimal by accident: use FromDouble.
    Decimal(double) = delete;
    Decimal(float) = delete;
    Decimal(long double) = delete;

    // Text with '.' as the decimal point: "-1234.5600", "0.1", "12", ".5"; no blanks, no
    // exponent, no thousands separators. Trailing decimal zeros that do not fit are dropped.
    // Parse answers nothing for a text that is not a number or does not fit; FromString raises.
    static std::optional<Decimal> Parse(std::string_view text) noexcept;
    static Decimal FromString(std::string_view text);
    static Decimal FromString(const char* text) { return FromString(std::string_view(text)); }
    static Decimal FromString(const QString& text);
    // The shortest decimal that reads back as the same double (0.1 gives 0.1, not the binary
    // fraction), rounded to 38 decimals; NaN and infinities raise.
    static Decimal FromDouble(double value);

    // The nearest double.
    double ToDouble() const noexcept;
    // '.' text with Scale() decimals: "-1234.5600", "0.00".
    QString ToString() const;
    // The same text written to `out` (at least kMaxChars bytes, not terminated); returns its length.
    int ToChars(char* out) const noexcept;
    // Rounded to a whole number; raises when it does not fit in 64 bits.
    qint64 ToInt64(RoundingMode mode) const;

    int Scale() const noexcept { return m_scale; }
    int Sign() const noexcept { return m_hi < 0 ? -1 : (m_hi == 0 && m_lo == 0 ? 0 : 1); }
    bool IsZero() const noexcept { return m_hi == 0 && m_lo == 0; }

    // Rounded to `places` decimals (0 to 38); a value with no more decimals is returned as it is.
    Decimal Round(int places, RoundingMode mode) const;
    // Exactly `places` decimals: rounded, or padded with zeros.
    Decimal Rescale(int places, RoundingMode mode) const;
    // The same value without trailing decimal zeros (1.2500 -> 1.25, 3.00 -> 3).
    Decimal Normalized() const noexcept;
    Decimal Abs() const noexcept;

    Decimal operator-() const noexcept;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& b) { return *this = *this + b; }
    Decimal& operator-=(const Decimal& b) { return *this = *this - b; }
    Decimal& operator*=(const Decimal& b) { return *this = *this * b; }
    // dividend / divisor rounded to `scale` decimals (0 to 38); a zero divisor raises.
    static Decimal Div(const Decimal& dividend, const Decimal& divisor, int scale, RoundingMode mode);

    // Values compare whatever their scales: 1.50 == 1.5.
    friend bool operator==(const Decimal& a, const Decimal& b) noexcept { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) noexcept {
        return compare(a, b) <=> 0;
    }

private:
    __extension__ using Int128 = __int128;

    constexpr Int128 coefficient() const noexcept {
        return Int128(static_cast<unsigned __int128>(quint64(m_hi)) << 64 | m_lo);
    }
    constexpr void set(Int128 c, int scale) noexcept {
        m_lo = quint64(c);
        m_hi = qint64(c >> 64);
        m_scale = quint8(scale);
    }
    friend std::optional<Decimal> DecimalFromVariant(const QVariant& value) noexcept;
    // The value c x 10^-scale, dropping trailing zeros where it needs to; false when it does not fit.
    static bool build(Int128 c, int scale, Decimal& out) noexcept;
    static bool tryAdd(const Decimal& a, const Decimal& b, Decimal& out) noexcept;
    static bool tryMultiply(const Decimal& a, const Decimal& b, Decimal& out) noexcept;
    static bool tryDivide(const Decimal& a, const Decimal& b, int scale, RoundingMode mode,
                          Decimal& out) noexcept;
    static bool tryFromDouble(double value, Decimal& out) noexcept;
    static int compare(const Decimal& a, const Decimal& b) noexcept;

    // 64-bit halves keep the alignment at 8, so a QVariant holds the value without the heap.
    quint64 m_lo = 0;
    qint64 m_hi = 0;
    quint8 m_scale = 0;
};

// A loose value read as a decimal: a decimal as it is, integers and Booleans, doubles through
// FromDouble, '.' text through Parse. Nothing for Null, for any other type and for a value that
// is not a number or does not fit.
std::optional<Decimal> DecimalFromVariant(const QVariant& value) noexcept;

} // namespace core

Q_DECLARE_TYPEINFO(core::Decimal, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(core::Decimal)
