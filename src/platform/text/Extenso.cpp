/*
 * Writes whole numbers and money amounts in Portuguese words. NumeroPorExtenso splits a number
 * into groups of three digits, has Centena word each one and adds the scale name from kEscalas.
 * TExtenso::Text rounds the amount to cents, words the units and the cents separately through
 * NumeroPorExtenso and adds the currency's words and the sign.
 */
#include "Extenso.h"

#include "platform/core/Exception.h"

#include <QStringList>
#include <array>

namespace text {
namespace {

const std::array<const char16_t*, 20> kUnidades{
    u"zero",     u"um",     u"dois",      u"três",      u"quatro",  u"cinco",   u"seis",
    u"sete",     u"oito",   u"nove",      u"dez",       u"onze",    u"doze",    u"treze",
    u"quatorze", u"quinze", u"dezesseis", u"dezessete", u"dezoito", u"dezenove"};
// The first two entries are never read, since remainders below 20 come from kUnidades.
const std::array<const char16_t*, 10> kDezenas{u"",          u"",         u"vinte",   u"trinta",  u"quarenta",
                                               u"cinquenta", u"sessenta", u"setenta", u"oitenta", u"noventa"};
const std::array<const char16_t*, 10> kCentenas{
    u"",           u"cento",      u"duzentos",   u"trezentos",  u"quatrocentos",
    u"quinhentos", u"seiscentos", u"setecentos", u"oitocentos", u"novecentos"};

struct Escala {
    const char16_t* singular;
    const char16_t* plural;
};
// Index 0 is the group of units, 1 the thousands, and so on.
const std::array<Escala, 5> kEscalas{{{u"", u""},
                                      {u"mil", u"mil"},
                                      {u"milhão", u"milhões"},
                                      {u"bilhão", u"bilhões"},
                                      {u"trilhão", u"trilhões"}}};

// 1 to 999.
QString Centena(int n) {
    // Exactly 100 is "cem"; the table's "cento" serves 101 to 199.
    if (n == 100)
        return QStringLiteral("cem");
    QStringList partes;
    if (n >= 100)
        partes << QString::fromUtf16(kCentenas[n / 100]);
    const int resto = n % 100;
    if (resto >= 20) {
        partes << QString::fromUtf16(kDezenas[resto / 10]);
        if (resto % 10)
            partes << QString::fromUtf16(kUnidades[resto % 10]);
    } else if (resto > 0) {
        partes << QString::fromUtf16(kUnidades[resto]);
    }
    // 234 gives "duzentos e trinta e quatro".
    return partes.join(QStringLiteral(" e "));
}

} // namespace

QString NumeroPorExtenso(qint64 numero) {
    // The upper limit is what five groups of three digits can hold, one for each entry of
    // kEscalas.
    if (numero < 0 || numero > 999'999'999'999'999LL)
        throw core::Exception(QStringLiteral("Valor fora do alcance do extenso: %1").arg(numero));
    if (numero == 0)
        return QString::fromUtf16(kUnidades[0]);
    std::array<int, kEscalas.size()> grupos{};
    // Lowest group first: 1234567 becomes 567, 234, 1, 0, 0.
    for (int& g : grupos) {
        g = int(numero % 1000);
        numero /= 1000;
    }
    int ultimo = 0; // the lowest group that is not zero
    // Ends inside the array because zero has already returned above.
    while (grupos[ultimo] == 0)
        ++ultimo;
    QString texto;
    for (int i = int(grupos.size()) - 1; i >= 0; --i) {
        const int g = grupos[i];
        if (g == 0)
            continue;
        // "mil", not "um mil"; every other scale keeps its number.
        QString parte = (i == 1 && g == 1) ? QString() : Centena(g);
        if (i > 0) {
            // A lone "mil" has no number in front, so it takes no blank either.
            if (!parte.isEmpty())
                parte += u' ';
            parte += QString::fromUtf16(g == 1 ? kEscalas[i].singular : kEscalas[i].plural);
        }
        // 1200 gives "mil e duzentos", while 1234 gives "mil duzentos e trinta e quatro", as 234
        // is neither below 100 nor a round hundred.
        if (!texto.isEmpty())
            texto += (i == ultimo && (g < 100 || g % 100 == 0)) ? QStringLiteral(" e ") : QStringLiteral(" ");
        texto += parte;
    }
    return texto;
}

QString TExtenso::Text() const {
    // Rounding comes before the sign test, so that -0.004 gives an empty text and not a bare
    // "menos".
    const core::Decimal arredondado = Value.Round(2, core::RoundingMode::HalfAwayFromZero);
    if (arredondado.Sign() == 0)
        return QString();
    // "1234.50": the whole units and the cents from the rounded amount's own digits.
    const QStringList partes =
        arredondado.Abs().Rescale(2, core::RoundingMode::HalfEven).ToString().split(u'.');
    const qint64 inteiros = partes.value(0).toLongLong();
    // The rescale to two decimals makes this part two digits long: "50" is fifty cents, where "5"
    // would read as five.
    const qint64 centavos = partes.value(1).toLongLong();

    QString texto;
    if (inteiros > 0) {
        // An amount beyond the range of NumeroPorExtenso raises from here.
        texto = NumeroPorExtenso(inteiros);
        // A round million or more takes "de": "um milhão de reais".
        if (inteiros >= 1'000'000 && inteiros % 1'000'000 == 0)
            texto += QStringLiteral(" de");
        texto += u' ' + (inteiros == 1 ? m_moeda.singular : m_moeda.plural);
    }
    if (centavos > 0) {
        if (!texto.isEmpty())
            texto += QStringLiteral(" e ");
        texto += NumeroPorExtenso(centavos) + u' ' + (centavos == 1 ? m_moeda.centavo : m_moeda.centavos);
    }
    // The words were built from the absolute value, so the sign goes in last: -1.01 gives "menos
    // um real e um centavo".
    if (arredondado.Sign() < 0)
        texto.prepend(QStringLiteral("menos "));
    return texto;
}

} // namespace text
