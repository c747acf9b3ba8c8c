#pragma once
// A record's key: the whole number a sequence hands out (`ProximaSequencia`) and a key column
// stores. It travels as this type from the sequence to the parameter it is bound to, so it is
// never a floating value compared for equality. A key of 0 is "no record" (a foreign key left
// empty); it binds as 0 unless the caller binds Null itself.

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <cmath>
#include <compare>
#include <cstdint>

namespace core {

class Chave {
public:
    constexpr Chave() noexcept = default;
    constexpr explicit Chave(qint64 valor) noexcept
        : m_valor(valor) {}

    // A key that a host or a peer hands over as a floating number holding a whole number: rounded
    // to the nearest whole number, a half away from zero. A value that is no number or lies beyond
    // a key's range is "no record".
    static Chave DoNumero(double numero) noexcept {
        constexpr double limite = 9223372036854775808.0; // 2^63
        if (!(numero > -limite && numero < limite))
            return Chave();
        return Chave(std::llround(numero));
    }

    constexpr qint64 valor() const noexcept { return m_valor; }
    // True for a key a sequence handed out; false for 0, "no record".
    constexpr bool valida() const noexcept { return m_valor != 0; }
    constexpr explicit operator bool() const noexcept { return valida(); }

    QString texto() const { return QString::number(m_valor); }

    friend constexpr bool operator==(Chave, Chave) noexcept = default;
    friend constexpr auto operator<=>(Chave, Chave) noexcept = default;

private:
    qint64 m_valor = 0;
};

inline size_t qHash(Chave chave, size_t seed = 0) noexcept {
    return ::qHash(chave.valor(), seed);
}

} // namespace core

Q_DECLARE_METATYPE(core::Chave)
