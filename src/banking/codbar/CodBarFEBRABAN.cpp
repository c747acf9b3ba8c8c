/*
 * Builds and takes apart the 44-digit bar codes of bank slips and of collection documents, and
 * converts both to and from their typed lines. A slip code is assembled by CodigoBarraBoleto from
 * bank, currency, due factor, amount and free field, then turned into the line that
 * FormataLinhaDigitavel punctuates. Collection codes follow a separate path, where the modulus
 * chosen by ModuloArrecadacao serves both the general digit and the block digits. The functions
 * keep no state, and positions count from zero.
 */
#include "banking/codbar/CodBarFEBRABAN.h"

#include "platform/text/CheckDigits.h"
#include "platform/text/Numbers.h"

#include <algorithm>

namespace codbar {

namespace {

// Only the ASCII digits count, and an empty text is refused.
bool SoDigitos(QStringView texto) {
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return !texto.isEmpty();
}

// The value of one character as a digit, 0 when it is none (or missing).
int DigitoOuZero(const QString& texto, qsizetype indice) {
    if (indice >= texto.size())
        return 0;
    const QChar c = texto.at(indice);
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
}

} // namespace

std::optional<core::Decimal> ValorCentavos(const QString& digitos) {
    // Eighteen digits always fit a 64-bit integer, nineteen may not. "00000012345" gives 123.45.
    if (!SoDigitos(digitos) || digitos.size() > 18)
        return std::nullopt;
    // Whole cents divided by 100: exact, whatever the machine's locale.
    return core::Decimal::Div(core::Decimal(digitos.toLongLong()), core::Decimal(100), 2,
                              core::RoundingMode::HalfEven);
}

// Expects the 47 digits without punctuation, as dots or spaces would shift every position. The
// digits at 9, 20 and 31 are the check digits of the three fields and are left out, which brings
// 47 down to 44.
QString LinhaDigitavelParaCodigoBarra(const QString& linhaDigitavel) {
    const QString& l = linhaDigitavel;
    return l.mid(0, 3) + l.mid(3, 1) + l.mid(32, 1) + l.mid(33, 14) + l.mid(4, 5) + l.mid(10, 10) +
           l.mid(21, 10);
}

// The free field, positions 19 to 43, is split into 5, 10 and 10 digits, the first part following
// bank and currency. With a check digit each, the fields have 10, 11 and 11 digits; the general
// digit and the 14 of factor and amount complete 47.
QString CodigoBarraParaLinhaDigitavel(const QString& codigoBarra) {
    const QString campo1 = codigoBarra.mid(0, 4) + codigoBarra.mid(19, 5);
    const QString campo2 = codigoBarra.mid(24, 10);
    const QString campo3 = codigoBarra.mid(34, 10);
    const auto comDigito = [](const QString& campo) {
        return campo + QString::number(text::Modulus10Digit(campo));
    };
    return comDigito(campo1) + comDigito(campo2) + comDigito(campo3) + codigoBarra.mid(4, 1) +
           codigoBarra.mid(5, 14);
}

int FatorVencimento(const QDate& vencimento) {
    if (!vencimento.isValid())
        return 0;
    const qint64 dias = QDate(1997, 10, 7).daysTo(vencimento);
    if (dias < 10000)
        return int(std::max<qint64>(dias, 0));
    // The factor has four digits, so it returns to 1000 after 9999: day 10000 gives 1000, day
    // 18999 gives 9999 and day 19000 gives 1000 again. Dates before the base give 0 above.
    return int((dias - 1000) % 9000 + 1000);
}

QString CodigoBarraBoleto(const QString& banco, const QString& moeda, int fator, const core::Decimal& valor,
                          const QString& campoLivre) {
    const auto digitos = [](const QString& t, qsizetype n) {
        return t.size() == n && SoDigitos(t);
    };
    if (!digitos(banco, 3) || !digitos(moeda, 1))
        throw CodigoRecusado(
            QStringLiteral("Banco ou moeda inválidos para o código de barras: %1 %2").arg(banco, moeda));
    if (!digitos(campoLivre, 25))
        throw CodigoRecusado(QStringLiteral("Campo livre do banco %1 inválido: \"%2\" (são 25 dígitos).")
                                 .arg(banco, campoLivre));
    if (fator < 0 || fator > 9999)
        throw CodigoRecusado(QStringLiteral("Fator de vencimento inválido: %1").arg(fator));
    // The amount has ten digits in cents, so 99,999,999.99 is the largest accepted; 123.45 becomes
    // 0000012345.
    const qint64 centavos = (valor * core::Decimal(100)).ToInt64(core::RoundingMode::HalfAwayFromZero);
    if (centavos < 0 || centavos > Q_INT64_C(9999999999))
        throw CodigoRecusado(
            QStringLiteral("Valor do boleto fora do código de barras: %1").arg(text::DecimalToStrBR(valor)));
    const QString valorTexto = QString::number(centavos);
    const QString semDigito = banco + moeda + QStringLiteral("%1").arg(fator, 4, 10, QChar(u'0')) +
                              valorTexto.rightJustified(10, u'0') + campoLivre;
    // The general digit is computed over the other 43 digits and then inserted after bank and
    // currency, at position 4.
    return semDigito.left(4) + QString::number(text::SlipBarCodeDigit(semDigito)) + semDigito.mid(4);
}

// Anything but 47 plain digits is returned unchanged, so a line already punctuated passes through.
QString FormataLinhaDigitavel(const QString& l) {
    if (l.size() != 47 || !SoDigitos(l))
        return l;
    return l.mid(0, 5) + u'.' + l.mid(5, 5) + u' ' + l.mid(10, 5) + u'.' + l.mid(15, 6) + u' ' +
           l.mid(21, 5) + u'.' + l.mid(26, 6) + u' ' + l.mid(32, 1) + u' ' + l.mid(33, 14);
}

int ModuloArrecadacao(const QString& codigo) {
    const int indicador = DigitoOuZero(codigo, 2);
    // A missing or non-numeric third character counts as 0 and so selects modulus 11.
    return indicador == 6 || indicador == 7 ? 10 : 11;
}

QDate VencimentoArrecadacao(const QString& codigo, const QDate& emissao) {
    const QStringView c(codigo);
    // The date, as yyyyMMdd, starts at 23 when the second digit is 6 and at 19 otherwise. A code
    // too short yields fewer than eight characters and is refused below.
    const QStringView texto = c.size() > 1 && c.at(1) == u'6' ? c.mid(23, 8) : c.mid(19, 8);
    if (texto.size() != 8 || !SoDigitos(texto))
        return {};
    const QDate data(texto.left(4).toInt(), texto.mid(4, 2).toInt(), texto.mid(6, 2).toInt());
    // Those digits need not be a date, so an impossible one, or one before the issue, counts as no
    // due date. Without a valid issue date only the calendar is checked.
    if (!data.isValid() || (emissao.isValid() && emissao > data))
        return {};
    return data;
}

bool CodBarTributoTemVencimento(const QString& codigo, const QDate& emissao) {
    return codigo.size() == 44 && VencimentoArrecadacao(codigo, emissao).isValid();
}

TCodBarFEBRABAN DecodificaCodBarFEBRABAN(const QString& codigo, const QDate& emissao) {
    if (codigo.size() > 44)
        throw CodigoRecusado(QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!"));
    const int modulo = ModuloArrecadacao(codigo);
    // The general digit at position 3 is taken out before the calculation, as it does not cover
    // itself.
    const QString semDigitoGeral = codigo.left(3) + codigo.mid(4);
    if (text::CollectionDigit(semDigitoGeral, modulo) != DigitoOuZero(codigo, 3))
        throw CodigoRecusado(QStringLiteral("Atenção! Dígito Verificador não confere!"));

    TCodBarFEBRABAN r;
    r.codigoBarra = codigo;
    QString* blocos[] = {&r.linhaDigitavelBloco1, &r.linhaDigitavelBloco2, &r.linhaDigitavelBloco3,
                         &r.linhaDigitavelBloco4};
    // Four blocks of 11 digits, each with its own check digit, make the 48 digits of the typed
    // line.
    for (int i = 0; i < 4; ++i) {
        const QString bloco = codigo.mid(11 * i, 11);
        *blocos[i] = bloco + QString::number(text::CollectionDigit(bloco, modulo));
    }
    // An amount that is not all digits becomes zero instead of refusing the code.
    r.Valor = ValorCentavos(codigo.mid(4, 11)).value_or(core::Decimal());
    r.DataVencimento = VencimentoArrecadacao(codigo, emissao);
    return r;
}

QString LinhaArrecadacaoParaCodigoBarra(const QString& linhaDigitavel) {
    QString codigo;
    // Each block takes 12 characters and its last one, the check digit, is skipped: the second
    // block is read from 12 to 22. The line must come without separators.
    for (int bloco = 0; bloco < 4; ++bloco)
        codigo += linhaDigitavel.mid(12 * bloco, 11);
    return codigo;
}

// Only the listed banks get a result. Layout B opens the bar code for typing and locks the blocks,
// any other does the reverse, and the due date is locked when the code already carries one.
std::optional<EdicaoTributo> AlternaLayoutTributo(qint64 banco, const QString& layout,
                                                  const QString& codigoBarraBoleto, const QDate& emissao) {
    switch (banco) {
    case 33:
    case 41:
    case 237:
    case 637:
    case 756:
        break;
    default:
        return std::nullopt;
    }
    EdicaoTributo e;
    const bool porCodigo = layout == QLatin1String("B");
    e.codigoBarraSomenteLeitura = !porCodigo;
    e.blocosSomenteLeitura = porCodigo;
    e.vencimentoSomenteLeitura = CodBarTributoTemVencimento(codigoBarraBoleto, emissao);
    return e;
}

} // namespace codbar
