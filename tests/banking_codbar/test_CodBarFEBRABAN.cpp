// The bar codes and typed lines of bank slips and of utility and tax collection slips.

#include "banking/codbar/CodBarFEBRABAN.h"
#include "framework/Rotinas.h"

#include "support/Textos.h"

#include <gtest/gtest.h>

using namespace codbar;

namespace {

// Bank slips of several banks, each built from its bank's free-field layout, with the digits worked
// out by hand. General digit (position 5): modulus 11 over the other 43 digits, weights 2..9 from the
// right; 11 - remainder, or 1 when that gives 0, 1, 10 or 11. Field digits of the typed line:
// modulus 10, weights 2, 1 from the right, products added digit by digit.
struct Boleto {
    const char* banco;
    const char* codigoBarra;
    const char* linhaDigitavel;
};
const Boleto kBoletos[] = {
    // Banco do Brasil, 7-digit agreement: factor 3737, R$ 1,00.
    {"001", "00193373700000001000500940144816060680935031",
     "00190500954014481606906809350314337370000000100"},
    // Banco do Brasil, factor 9999, R$ 999.999,99: sum 1171, remainder 5, digit 6.
    {"001", "00196999900999999990000001234567123456789017",
     "00190000090123456712934567890172699990099999999"},
    // Bradesco: agency 1234, portfolio 06, our number 00000012345, account 0012345, 0.
    // Sum 661, remainder 1: 11 - 1 = 10 gives digit 1.
    {"237", "23791999900001234561234060000001234500123450",
     "23791234056000000123445001234504199990000123456"},
    // Itaú: portfolio 109, our number 00123456 with its digit 8, agency 1234, account 12345 with its
    // digit 1, 000. Sum 705, remainder 1: digit 1.
    {"341", "34191100100000987651090012345681234123451000",
     "34191090081234568123841234510000110010000098765"},
    // Santander: 9, beneficiary 1234567, our number 0000123456789, IOF 0, portfolio 101.
    // Sum 630, remainder 3: digit 8.
    {"033", "03398543200000000109123456700001234567890101",
     "03399123475670000123545678901013854320000000010"},
    // Caixa: sum 852, remainder 5: digit 6.
    {"104", "10496876500002500000123456789012345678901234",
     "10490123455678901234356789012343687650000250000"},
};

} // namespace

TEST(CodBarBoleto, LinhaDigitavelEBarraDeBancos) {
    for (const Boleto& b : kBoletos) {
        const QString codigo = QString::fromLatin1(b.codigoBarra);
        const QString linha = QString::fromLatin1(b.linhaDigitavel);
        SCOPED_TRACE(b.banco);
        ASSERT_EQ(codigo.size(), 44);
        ASSERT_EQ(linha.size(), 47);
        EXPECT_TRUE(xelpa::ValidaCodigoBarras(codigo));
        EXPECT_TRUE(xelpa::ValidaLinhaDigitavel(linha));
        EXPECT_EQ(LinhaDigitavelParaCodigoBarra(linha), codigo);
        EXPECT_EQ(CodigoBarraParaLinhaDigitavel(codigo), linha);
        EXPECT_EQ(codigo.left(3), QLatin1String(b.banco));
    }
}

TEST(CodBarBoleto, LinhaDigitavelSemConferir) {
    // The line's own fields: bank 001, currency 9, free field 1234567890123456789012345 in three
    // pieces with their digits (dropped), general digit 7, factor and value 10000000012345.
    EXPECT_EQ(
        LinhaDigitavelParaCodigoBarra(QStringLiteral("00191234546789012345767890123457710000000012345")),
        QStringLiteral("00197100000000123451234567890123456789012345"));
}

TEST(CodBarArrecadacao, VetorDoLayout) {
    // Value indicator 6: modulus 10 for all five digits.
    const QString codigo = QStringLiteral("82660000001234500012025013112345678901234567");
    const TCodBarFEBRABAN r = DecodificaCodBarFEBRABAN(codigo, QDate(2025, 1, 31));
    EXPECT_EQ(r.codigoBarra, codigo);
    EXPECT_EQ(r.linhaDigitavelBloco1, "826600000010");
    EXPECT_EQ(r.linhaDigitavelBloco2, "234500012021");
    EXPECT_EQ(r.linhaDigitavelBloco3, "501311234568");
    EXPECT_EQ(r.linhaDigitavelBloco4, "789012345672");
    EXPECT_EQ(r.Valor, core::Decimal::FromString("123.45"));
    EXPECT_EQ(r.Valor.Scale(), 2);
    EXPECT_EQ(r.DataVencimento, QDate(2025, 1, 31));
    EXPECT_EQ(LinhaArrecadacaoParaCodigoBarra(r.linhaDigitavelBloco1 + r.linhaDigitavelBloco2 +
                                              r.linhaDigitavelBloco3 + r.linhaDigitavelBloco4),
              codigo);
    // Issued a day later: the printed date is not kept.
    EXPECT_FALSE(DecodificaCodBarFEBRABAN(codigo, QDate(2025, 2, 1)).DataVencimento.isValid());
}

TEST(CodBarArrecadacao, ModuloPeloIndicadorDeValor) {
    // Codes built by hand for each value indicator; `errado` has the general digit the other
    // modulus would give, which must be refused.
    const struct {
        const char* codigo;
        int modulo;
        char errado;
        const char* blocos[4];
        const char* valor;
    } casos[] = {
        {"82660000001234500012025013112345678901234567",
         10,
         '0',
         {"826600000010", "234500012021", "501311234568", "789012345672"},
         "123.45"},
        {"81750000000999900012025061512345678901234567",
         10,
         '0',
         {"817500000002", "999900012025", "506151234560", "789012345672"},
         "99.99"},
        {"86840000015007512345678202602289876543210123",
         11,
         '8',
         {"868400000156", "007512345675", "820260228988", "765432101232"},
         "1500.75"},
        {"85900000000000102702025123100000000000000001",
         11,
         '1',
         {"859000000001", "000102702020", "512310000004", "000000000019"},
         "0.01"},
    };
    for (const auto& c : casos) {
        const QString codigo = QString::fromLatin1(c.codigo);
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(ModuloArrecadacao(codigo), c.modulo);
        const TCodBarFEBRABAN r = DecodificaCodBarFEBRABAN(codigo, {});
        EXPECT_EQ(r.linhaDigitavelBloco1, QLatin1String(c.blocos[0]));
        EXPECT_EQ(r.linhaDigitavelBloco2, QLatin1String(c.blocos[1]));
        EXPECT_EQ(r.linhaDigitavelBloco3, QLatin1String(c.blocos[2]));
        EXPECT_EQ(r.linhaDigitavelBloco4, QLatin1String(c.blocos[3]));
        EXPECT_EQ(r.Valor, core::Decimal::FromString(c.valor));
        QString errado = codigo;
        errado[3] = QLatin1Char(c.errado);
        ASSERT_NE(errado, codigo);
        try {
            DecodificaCodBarFEBRABAN(errado, {});
            ADD_FAILURE() << "accepted " << errado.toStdString();
        } catch (const CodigoRecusado& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Atenção! Dígito Verificador não confere!"));
        }
    }
    // A letter as value indicator is modulus 11; the letter itself is skipped by the digits.
    EXPECT_EQ(ModuloArrecadacao(QStringLiteral("82A0")), 11);
    for (const char indicador : {'0', '5', '8', '9'})
        EXPECT_EQ(ModuloArrecadacao(QStringLiteral("82") + QLatin1Char(indicador)), 11) << indicador;
    EXPECT_EQ(ModuloArrecadacao(QStringLiteral("827")), 10);
}

TEST(CodBarArrecadacao, Vencimento) {
    // Positions 20-27, or 24-31 when the segment (position 2) is "6".
    const QString antes19 = QStringLiteral("8170000000099990001");     // 19 characters
    const QString antes23 = QStringLiteral("86600000000500012345678"); // 23 characters
    const QDate emissao(2025, 1, 10);
    const struct {
        QString codigo;
        QDate esperado;
    } casos[] = {
        {antes19 + "20250615" + "12345678901234567", QDate(2025, 6, 15)},
        {antes19 + "20250110" + "12345678901234567", QDate(2025, 1, 10)}, // the issue day itself
        {antes19 + "20250109" + "12345678901234567", QDate()},            // before the issue
        {antes19 + "00000000" + "12345678901234567", QDate()},
        {antes19 + "20251301" + "12345678901234567", QDate()}, // month 13
        {antes19 + "20250230" + "12345678901234567", QDate()}, // 30 February
        {antes19 + "2025O615" + "12345678901234567", QDate()}, // a letter
        {antes23 + "20260228" + "9876543210123", QDate(2026, 2, 28)},
        // Segment 6 reads 24-31 even when 20-27 holds a date; another segment reads 20-27.
        {QStringLiteral("8661000000050001234") + "20250201" + "0000" + "0000000000000", QDate()},
        {QStringLiteral("8161000000050001234") + "20250201" + "0000" + "0000000000000", QDate(2025, 2, 1)},
        {QStringLiteral("866100000005000") + "20250101" + "20250301" + "0000000000000", QDate(2025, 3, 1)},
        {QStringLiteral("816100000005000") + "20250101" + "20250301" + "0000000000000", QDate()}, // 01012025
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        ASSERT_EQ(c.codigo.size(), 44);
        EXPECT_EQ(VencimentoArrecadacao(c.codigo, emissao), c.esperado);
        EXPECT_EQ(CodBarTributoTemVencimento(c.codigo, emissao), c.esperado.isValid());
    }
    // Without an issue date any real date is kept; only a code of exactly 44 characters has one.
    EXPECT_EQ(VencimentoArrecadacao(antes19 + "19990101" + "12345678901234567", {}), QDate(1999, 1, 1));
    const QString comData = antes19 + "20250615" + "12345678901234567";
    EXPECT_FALSE(CodBarTributoTemVencimento(comData.left(43), emissao));
    EXPECT_FALSE(CodBarTributoTemVencimento(comData + "0", emissao));
    EXPECT_FALSE(CodBarTributoTemVencimento(QString(), emissao));
}

TEST(CodBarArrecadacao, TamanhoDoCodigo) {
    const QString codigo = QStringLiteral("82660000001234500012025013112345678901234567");
    try {
        DecodificaCodBarFEBRABAN(codigo + "0", {});
        ADD_FAILURE() << "45 characters accepted";
    } catch (const CodigoRecusado& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!"));
    }
    // A shorter code is not refused for its length: the general digit decides. Over "866" and 39
    // zeros, modulus 10 from the right: 6 x 1 + (6 x 2 = 12: 1 + 2) + 8 x 1 = 17, digit 3.
    const QString curto = QStringLiteral("8663") + QString(39, u'0');
    ASSERT_EQ(curto.size(), 43);
    EXPECT_THROW(DecodificaCodBarFEBRABAN(QStringLiteral("8662") + QString(39, u'0'), {}), CodigoRecusado);
    const TCodBarFEBRABAN r = DecodificaCodBarFEBRABAN(curto, {});
    EXPECT_EQ(r.linhaDigitavelBloco4.size(), 11); // 10 characters and the block's digit
    EXPECT_EQ(r.Valor, core::Decimal());
    EXPECT_FALSE(r.DataVencimento.isValid());
}

TEST(CodBarArrecadacao, ValorExato) {
    const struct {
        const char* digitos;
        std::optional<const char*> valor;
    } casos[] = {
        {"00000012345", "123.45"},
        {"99999999999", "999999999.99"},
        {"00000000000", "0.00"},
        {"5", "0.05"},
        {"", std::nullopt},
        {"0000001234 ", std::nullopt},
        {"00000-12345", std::nullopt},
    };
    for (const auto& c : casos) {
        const std::optional<core::Decimal> v = ValorCentavos(QString::fromLatin1(c.digitos));
        ASSERT_EQ(v.has_value(), c.valor.has_value()) << c.digitos;
        if (v) {
            EXPECT_EQ(v->ToString(), QLatin1String(*c.valor)) << c.digitos;
        }
    }
}

TEST(CodBarArrecadacao, AlternaLayoutTributo) {
    const QString comData = QStringLiteral("82660000001234500012025013112345678901234567");
    const QString semData = QStringLiteral("82660000001234500010000000012345678901234567");
    for (const qint64 banco : {33, 41, 237, 637, 756}) {
        SCOPED_TRACE(banco);
        const auto b = AlternaLayoutTributo(banco, QStringLiteral("B"), comData, QDate(2025, 1, 1));
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->codigoBarraSomenteLeitura);
        EXPECT_TRUE(b->blocosSomenteLeitura);
        EXPECT_TRUE(b->vencimentoSomenteLeitura);
        EXPECT_TRUE(b->valorSomenteLeitura);
        const auto l = AlternaLayoutTributo(banco, QStringLiteral("L"), semData, QDate(2025, 1, 1));
        ASSERT_TRUE(l);
        EXPECT_TRUE(l->codigoBarraSomenteLeitura);
        EXPECT_FALSE(l->blocosSomenteLeitura);
        EXPECT_FALSE(l->vencimentoSomenteLeitura) << "no date in the code: the user types it";
        EXPECT_TRUE(l->valorSomenteLeitura);
        // A date before the issue is no date either.
        EXPECT_FALSE(AlternaLayoutTributo(banco, QStringLiteral("B"), comData, QDate(2025, 2, 1))
                         ->vencimentoSomenteLeitura);
    }
    for (const qint64 banco : {0, 1, 341, 399, 104})
        EXPECT_FALSE(AlternaLayoutTributo(banco, QStringLiteral("B"), comData, {})) << banco;
}
