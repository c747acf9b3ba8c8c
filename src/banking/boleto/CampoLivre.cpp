/*
 * Builds the bank-specific 25-digit free field of a boleto barcode, and the our number with its
 * check digit as the slip prints it. TgbTitulo::CodigoBarra is the outermost step: it has
 * CampoLivre pick a layout by bank code, wraps the result into the full barcode and derives the
 * typed line from that barcode. The printed number and the free field share the same digit
 * helpers, so a change to one of those shows in both places. Fixed widths come from Direita, which
 * the layouts use to cut or pad their parts. A bank without a layout ends in a CodigoRecusado
 * exception, which nothing here catches.
 */
#include "banking/boleto/CampoLivreBancos.h"

#include "banking/codbar/CodBarFEBRABAN.h"
#include "framework/Rotinas.h"
#include "platform/text/CheckDigits.h"

namespace boleto {

// Input longer than n loses its leading digits without notice, and empty input becomes n zeros.
// With n = 5, "12-3" gives "00123"; with n = 4, "123456" gives "3456".
QString Direita(const QString& texto, int n) {
    const QString d = xelpa::SoNumeros(texto);
    return d.size() >= n ? d.right(n) : d.rightJustified(n, u'0');
}

// The bank code is compared as text, exactly as the account holds it. The result is one character,
// so the free fields that embed it keep their width.
QString DigitoNossoNumero(const TgbTitulo& t) {
    const QString banco = t.Cedente.ContaBancaria.Banco.Codigo;
    if (banco == QLatin1String("237")) {
        // Modulus 11 with weights 2..7 over wallet and number; remainder 1 prints "P", 0 "0".
        const int resto =
            text::Modulus11(Direita(t.Carteira, 2) + Direita(t.NossoNumero, 11), 7, true).toInt();
        // Remainders 2 to 10 give the digits 9 down to 1, so 11 - resto stays a single character;
        // remainder 4 prints 7.
        return resto == 0   ? QStringLiteral("0")
               : resto == 1 ? QStringLiteral("P")
                            : QString::number(11 - resto);
    }
    if (banco == QLatin1String("33"))
        return text::Modulus11(Direita(t.NossoNumero, 12), 9, false);
    if (banco == QLatin1String("399") && t.CobrancaRegistrada != 0)
        return text::Modulus11(Direita(t.NossoNumero, 10), 7, false);
    if (banco == QLatin1String("756")) {
        // Weights 3, 1, 9, 7 from the left over agency, client code (10) and number (7).
        const QString base = Direita(t.Cedente.ContaBancaria.CodigoAgencia, 4) +
                             Direita(t.Cedente.CodigoCedente, 10) + Direita(t.NossoNumero, 7);
        static constexpr int pesos[] = {3, 1, 9, 7};
        int soma = 0;
        // The base is 21 digits long, so the four weights repeat and the last digit takes weight 3
        // again. Agency 0001, client 0000000001 and number 0000002 sum to 7 + 1 + 6 = 14,
        // remainder 3, digit 8.
        for (qsizetype i = 0; i < base.size(); ++i)
            soma += text::DigitValue(base.at(i)) * pesos[i % 4];
        const int resto = soma % 11;
        // Remainders 0 and 1 would give 11 and 10, which do not fit in one place, so both become
        // 0.
        return QString::number(resto <= 1 ? 0 : 11 - resto);
    }
    return {};
}

QString NossoNumeroImpresso(const TgbTitulo& t) {
    const QString banco = t.Cedente.ContaBancaria.Banco.Codigo;
    if (banco == QLatin1String("237"))
        return Direita(t.Carteira, 2) + u'/' + Direita(t.NossoNumero, 11) + u'-' + DigitoNossoNumero(t);
    if (banco == QLatin1String("341"))
        return Direita(t.Carteira, 3) + u'/' + Direita(t.NossoNumero, 8) + u'-' + DigitoItau(t);
    if (banco == QLatin1String("33") || banco == QLatin1String("756"))
        return Direita(t.NossoNumero, banco == QLatin1String("33") ? 12 : 7) + u'-' + DigitoNossoNumero(t);
    if (banco == QLatin1String("104"))
        return NossoNumeroCaixa(t);
    if (banco == QLatin1String("399") && t.CobrancaRegistrada != 0)
        return Direita(t.NossoNumero, 10) + u'-' + DigitoNossoNumero(t);
    // Other banks, and unregistered 399, print the number as the title holds it, with no padding
    // and no digit.
    return t.NossoNumero;
}

// The wallet is padded to three places before the lookup, because the list compares whole texts.
// The digit covers 11 digits for the listed wallets and 20 for the others.
QString DigitoItau(const TgbTitulo& t) {
    const QString carteira = Direita(t.Carteira, 3);
    const QString nn = Direita(t.NossoNumero, 8);
    // The wallets of "escritural" and direct collection take the digit over wallet and number only.
    static const QStringList soCarteira = {QStringLiteral("126"), QStringLiteral("131"),
                                           QStringLiteral("146"), QStringLiteral("150"),
                                           QStringLiteral("168")};
    const QString base = soCarteira.contains(carteira)
                             ? carteira + nn
                             : Direita(t.Cedente.ContaBancaria.CodigoAgencia, 4) +
                                   Direita(t.Cedente.ContaBancaria.NumeroConta, 5) + carteira + nn;
    return QString::number(text::Modulus10Digit(base));
}

QString NossoNumeroCaixa(const TgbTitulo& t) {
    const QString nn = xelpa::SoNumeros(t.NossoNumero);
    // A number already 17 digits long keeps its own first two digits, whatever CobrancaRegistrada
    // says. Any other length is rebuilt: "123" on a registered title becomes "14000000000000123".
    if (nn.size() == 17)
        return nn;
    // Wallet 1 registered or 2 unregistered, issued by the assignor (4), and 15 digits.
    return QString(t.CobrancaRegistrada == 0 ? u'2' : u'1') + u'4' + Direita(nn, 15);
}

// The parts of each layout must add up to 25 digits in the bank's order; changing one width means
// changing another. The text mixes values of the title, the assignor and the account, and Direita
// also removes punctuation from them.
QString CampoLivre(const TgbTitulo& t) {
    const TContaBancaria& c = t.Cedente.ContaBancaria;
    const QString banco = c.Banco.Codigo;
    const QString agencia = Direita(c.CodigoAgencia, 4);
    if (banco == QLatin1String("1") || banco == QLatin1String("001")) {
        // The assignor code stands in when the agreement is empty. Leading zeros are removed
        // before its length is measured, so "001234567" counts as 7 digits and takes the longer
        // number; an agreement of zeros alone ends empty and is padded back to six zeros.
        QString convenio = xelpa::SoNumeros(t.Cedente.CodigoConvenio.isEmpty() ? t.Cedente.CodigoCedente
                                                                               : t.Cedente.CodigoConvenio);
        // An agreement of 7 significant digits has the 17-digit our number; a shorter one the
        // 5-digit number with agency and account.
        while (convenio.startsWith(u'0'))
            convenio.remove(0, 1);
        if (convenio.size() == 7)
            return QStringLiteral("000000") + convenio + Direita(t.NossoNumero, 10) + Direita(t.Carteira, 2);
        return Direita(convenio, 6) + Direita(t.NossoNumero, 5) + agencia + Direita(c.NumeroConta, 8) +
               Direita(t.Carteira, 2);
    }
    if (banco == QLatin1String("33"))
        return u'9' + Direita(t.Cedente.CodigoCedente, 7) + Direita(t.NossoNumero, 12) +
               DigitoNossoNumero(t) + u'0' + Direita(t.Carteira, 3);
    if (banco == QLatin1String("104")) {
        if (t.Cedente.Cedente7posicoes)
            throw codbar::CodigoRecusado(
                QStringLiteral("O banco 104 com código do beneficiário de 7 posições não tem leiaute "
                               "de boleto disponível para gerar o código de barras!"));
        const QString cedente = Direita(t.Cedente.CodigoCedente, 6);
        const QString nn = NossoNumeroCaixa(t);
        // The 17-digit number is split around its two leading digits: "14123456789012345" enters
        // as 123, 1, 456, 4, 789012345. The fixed positions rely on NossoNumeroCaixa returning 17
        // characters. The assignor code has its own digit, and the last digit covers the 24 before
        // it, so it must be computed last.
        const QString campo = cedente + text::Modulus11(cedente, 9, false) + nn.mid(2, 3) + nn.at(0) +
                              nn.mid(5, 3) + nn.at(1) + nn.mid(8, 9);
        return campo + text::Modulus11(campo, 9, false);
    }
    if (banco == QLatin1String("237"))
        return agencia + Direita(t.Carteira, 2) + Direita(t.NossoNumero, 11) + Direita(c.NumeroConta, 7) +
               u'0';
    if (banco == QLatin1String("341")) {
        const QString conta = Direita(c.NumeroConta, 5);
        // Two separate digits appear here: DigitoItau for the our number, whose base depends on
        // the wallet, and one over agency and account, whatever the wallet.
        return Direita(t.Carteira, 3) + Direita(t.NossoNumero, 8) + DigitoItau(t) + agencia + conta +
               QString::number(text::Modulus10Digit(agencia + conta)) + QStringLiteral("000");
    }
    // A title without an instalment counts as instalment 001.
    if (banco == QLatin1String("756"))
        return Direita(t.Carteira, 1) + agencia + QStringLiteral("01") + Direita(t.Cedente.CodigoCedente, 7) +
               Direita(t.NossoNumero, 7) + DigitoNossoNumero(t) +
               Direita(t.Parcela.isEmpty() ? QStringLiteral("1") : t.Parcela, 3);
    if (banco == QLatin1String("399")) {
        if (t.CobrancaRegistrada == 0) {
            // CNR: assignor code, 13-digit number, the due date as day of the year and last digit
            // of the year, product 2.
            const QString juliana = t.DataJuliana.isEmpty() && t.DataVencimento.isValid()
                                        ? QStringLiteral("%1%2")
                                              .arg(t.DataVencimento.dayOfYear(), 3, 10, QChar(u'0'))
                                              .arg(t.DataVencimento.year() % 10)
                                        : t.DataJuliana;
            return Direita(t.Cedente.CodigoCedente, 7) + Direita(t.NossoNumero, 13) + Direita(juliana, 4) +
                   u'2';
        }
        // CSB: the 10-digit number and its digit, agency, account, wallet 00, application 1.
        return Direita(t.NossoNumero, 10) + DigitoNossoNumero(t) + agencia + Direita(c.NumeroConta, 7) +
               QStringLiteral("001");
    }
    if (banco == QLatin1String("422"))
        return u'7' + Direita(c.CodigoAgencia, 5) + Direita(c.NumeroConta, 9) + Direita(t.NossoNumero, 9) +
               u'2';
    throw codbar::CodigoRecusado(
        QStringLiteral("O banco %1 não tem leiaute de boleto disponível para gerar o código de barras!")
            .arg(banco));
}

// Registered 399 takes the standard layout, as does any bank not named here.
LeiauteBoleto LeiautePorBanco(const QString& codigoBanco, int cobrancaRegistrada) {
    if (codigoBanco == QLatin1String("104"))
        return LeiauteBoleto::Caixa104;
    if (codigoBanco == QLatin1String("021") || codigoBanco == QLatin1String("21"))
        return LeiauteBoleto::Banrisul021;
    if (codigoBanco == QLatin1String("399") && cobrancaRegistrada == 0)
        return LeiauteBoleto::HsbcSemRegistro399;
    return LeiauteBoleto::Padrao;
}

TCodigoBarra TgbTitulo::CodigoBarra() const {
    // The barcode needs three digits, so bank "33" enters as "033", while CampoLivre reads the
    // unpadded code from the title.
    const QString banco = Direita(Cedente.ContaBancaria.Banco.Codigo, 3);
    const QString codigo =
        codbar::CodigoBarraBoleto(banco, QStringLiteral("9"), codbar::FatorVencimento(DataVencimento),
                                  ValorDocumento, CampoLivre(*this));
    // The typed line is derived from the finished barcode and not built again from the title, so
    // the two cannot differ.
    return {codigo, codbar::FormataLinhaDigitavel(codbar::CodigoBarraParaLinhaDigitavel(codigo))};
}

} // namespace boleto
