#pragma once
// An amount of money in words, in Portuguese ("mil duzentos e trinta e quatro reais e cinquenta
// centavos"), for documents that print the amount in full.

#include "platform/core/Decimal.h"

#include <QString>

namespace text {

// The words of a currency: the unit in the singular and plural, and its hundredth.
struct MoedaExtenso {
    QString singular = QStringLiteral("real");
    QString plural = QStringLiteral("reais");
    QString centavo = QStringLiteral("centavo");
    QString centavos = QStringLiteral("centavos");
};

// The amount-in-words component: set Value, read Text.
// - The amount is rounded to cents (halves away from zero). Zero gives an empty text: there is
//   nothing to write in full. A negative amount is written with "menos " in front.
// - Whole units in words up to the trillions, then the currency word ("um real", "dois reais",
//   "um milhão de reais" for a round million or more), then " e " and the cents in words with
//   their word ("e um centavo"); cents alone have no " e " in front ("cinquenta centavos").
// - Groups of thousands are joined by a blank; the last group is joined by " e " when it is below
//   one hundred or a round hundred ("mil e cem", "mil duzentos e trinta").
// - Lower case, with the language's accents ("três", "milhões"); a layout that prints without
//   accents removes them itself.
class TExtenso {
public:
    TExtenso() = default;
    explicit TExtenso(MoedaExtenso moeda)
        : m_moeda(std::move(moeda)) {}

    core::Decimal Value;
    QString Text() const;

private:
    MoedaExtenso m_moeda;
};

// The words of a whole number from 0 to 999,999,999,999,999 ("zero" for 0).
QString NumeroPorExtenso(qint64 numero);

} // namespace text
