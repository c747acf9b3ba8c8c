// The 44-digit bar code and the typed line of the slips of the main banks, with their check digits
// worked by hand below; the due-date factor across its restart.

#include "banking/boleto/KitBoleto.h"
#include "banking/codbar/CodBarFEBRABAN.h"
#include "platform/text/CheckDigits.h"

#include <gtest/gtest.h>

using namespace boleto;

namespace {

TEST(FatorVencimento, ContaDiasDesdeABaseERecomecaEm1000) {
    const struct {
        QDate data;
        int fator;
    } casos[] = {
        {QDate(1997, 10, 7), 0},     {QDate(2000, 7, 3), 1000},
        {QDate(2025, 2, 21), 9999},  {QDate(2025, 2, 22), 1000},
        {QDate(2026, 12, 31), 1677}, {QDate(2049, 10, 13), 9999},
        {QDate(2049, 10, 14), 1000}, {QDate(), 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(codbar::FatorVencimento(c.data), c.fator) << c.data.toString(Qt::ISODate).toStdString();
}

TEST(CodigoBarraBoleto, RecusaCampoLivreValorEBancoForaDoFormato) {
    const QString campo(25, u'0');
    EXPECT_THROW(codbar::CodigoBarraBoleto("237", "9", 1000, core::Decimal(1), campo.left(24)),
                 codbar::CodigoRecusado);
    EXPECT_THROW(codbar::CodigoBarraBoleto("23", "9", 1000, core::Decimal(1), campo), codbar::CodigoRecusado);
    EXPECT_THROW(codbar::CodigoBarraBoleto("237", "9", 10000, core::Decimal(1), campo),
                 codbar::CodigoRecusado);
    EXPECT_THROW(codbar::CodigoBarraBoleto("237", "9", 1000, core::Decimal(100000000), campo),
                 codbar::CodigoRecusado);
    EXPECT_THROW(codbar::CodigoBarraBoleto("237", "9", 1000, core::Decimal(-1), campo),
                 codbar::CodigoRecusado);
    // The largest value that fits: 99,999,999.99.
    EXPECT_EQ(codbar::CodigoBarraBoleto("237", "9", 1000, core::Decimal::FromString("99999999.99"), campo)
                  .mid(9, 10),
              QStringLiteral("9999999999"));
}

// A slip of 1.234,56 due on 2026-12-31 (factor 1677: 2025-02-22 is 1000 again, and 2026-12-31 is
// 677 days later).
TgbTitulo Boleto(const QString& banco) {
    TgbTitulo t;
    t.Cedente.ContaBancaria.Banco.Codigo = banco;
    t.DataVencimento = QDate(2026, 12, 31);
    t.ValorDocumento = core::Decimal::FromString("1234.56");
    return t;
}

struct CasoBanco {
    const char* nome;
    TgbTitulo titulo;
    const char* campoLivre;
    const char* codigo;
    const char* linha;
};

std::vector<CasoBanco> Casos() {
    std::vector<CasoBanco> casos;
    {
        // 237: agency 1234, wallet 09, our number 00000000001, account 0012345, "0".
        // Bar code without its digit 237 9 1677 0000123456 1234090000000000100123450: weights
        // 2..9 from the right give 521 = 47 x 11 + 4, digit 11 - 4 = 7.
        // Fields (modulus 10, weights 2,1 from the right, products' digits added):
        // 237912340 -> 35, digit 5; 9000000000 -> 9, digit 1; 0100123450 -> 23, digit 7.
        TgbTitulo t = Boleto("237");
        t.Cedente.ContaBancaria.CodigoAgencia = "1234";
        t.Cedente.ContaBancaria.NumeroConta = "12345";
        t.Carteira = "09";
        t.NossoNumero = "1";
        casos.push_back({"237", t, "1234090000000000100123450",
                         "23797167700001234561234090000000000100123450",
                         "23791.23405 90000.000001 01001.234507 7 16770000123456"});
    }
    {
        // 001, 7-digit agreement 1234567: "000000" + agreement + our number 0000000001 + wallet 17.
        // Without the digit the sum is 505 = 45 x 11 + 10: 11 - 10 = 1 (remainder 10 gives 1).
        // Fields: 001900000 -> 11, digit 9; 0123456700 -> 26, digit 4; 0000000117 -> 8, digit 2.
        TgbTitulo t = Boleto("1");
        t.Cedente.CodigoConvenio = "1234567";
        t.Carteira = "17";
        t.NossoNumero = "1";
        casos.push_back({"001", t, "0000001234567000000000117",
                         "00191167700001234560000001234567000000000117",
                         "00190.00009 01234.567004 00000.001172 1 16770000123456"});
    }
    {
        // 341: wallet 109, our number 12345678, agency 0057, account 12345.
        // DAC of 0057 12345 109 12345678: modulus 10 sum 80, digit 0; DAC of 0057 12345: 23, digit 7.
        // Free field 109 12345678 0 0057 12345 7 000; bar code sum 788 = 71 x 11 + 7, digit 4.
        // Fields: 341910912 -> 37, digit 3; 3456780005 -> 34, digit 6; 7123457000 -> 29, digit 1.
        TgbTitulo t = Boleto("341");
        t.Cedente.ContaBancaria.CodigoAgencia = "0057";
        t.Cedente.ContaBancaria.NumeroConta = "12345";
        t.Carteira = "109";
        t.NossoNumero = "12345678";
        casos.push_back({"341", t, "1091234567800057123457000",
                         "34194167700001234561091234567800057123457000",
                         "34191.09123 34567.800056 71234.570001 4 16770000123456"});
    }
    {
        // 33: "9" + code 1234567 + our number 000000001234 and its digit (weights 2..9: 30,
        // remainder 8, digit 3) + IOF 0 + wallet 101. Bar code sum 575 = 52 x 11 + 3, digit 8.
        TgbTitulo t = Boleto("33");
        t.Cedente.CodigoCedente = "1234567";
        t.Carteira = "101";
        t.NossoNumero = "1234";
        casos.push_back({"033", t, "9123456700000000123430101",
                         "03398167700001234569123456700000000123430101",
                         "03399.12347 56700.000005 01234.301016 8 16770000123456"});
    }
    {
        // 104 (SIGCB): code 123456 and its digit (weights 2..9 from the right: 77 = 7 x 11, remainder 0,
        // digit 0), our number 14 000000000000123 spread as 000 1 000 4 000000123, and the field's digit
        // (154, remainder 0, digit 0). Bar code sum 496 = 45 x 11 + 1: digit 1.
        TgbTitulo t = Boleto("104");
        t.Cedente.CodigoCedente = "123456";
        t.NossoNumero = "123";
        casos.push_back({"104", t, "1234560000100040000001230",
                         "10491167700001234561234560000100040000001230",
                         "10491.23456 60000.100044 00000.012302 1 16770000123456"});
    }
    {
        // 756: wallet 1, agency 4327, modality 01, client 0123456, our number 0000021 and its
        // digit (weights 3,1,9,7 over 4327 0000123456 0000021: 180, remainder 4, digit 7), instalment
        // 001. Bar code sum 672 = 61 x 11 + 1: digit 1.
        TgbTitulo t = Boleto("756");
        t.Cedente.ContaBancaria.CodigoAgencia = "4327";
        t.Cedente.CodigoCedente = "123456";
        t.Carteira = "1";
        t.NossoNumero = "21";
        t.Parcela = "001";
        casos.push_back({"756", t, "1432701012345600000217001",
                         "75691167700001234561432701012345600000217001",
                         "75691.43279 01012.345607 00002.170017 1 16770000123456"});
    }
    {
        // 399 CNR (unregistered): code 1234567, number 0000000000042, Julian date of 2026-12-31
        // (day 365, year ending in 6: 3656), product 2. Bar code sum 659 = 59 x 11 + 10: digit 1.
        // Fields: 399912345 -> 48, digit 2; 6700000000 -> 11, digit 9; 0004236562 -> 33, digit 7.
        TgbTitulo t = Boleto("399");
        t.CobrancaRegistrada = 0;
        t.Cedente.CodigoCedente = "1234567";
        t.NossoNumero = "42";
        casos.push_back({"399 CNR", t, "1234567000000000004236562",
                         "39991167700001234561234567000000000004236562",
                         "39991.23452 67000.000009 00042.365627 1 16770000123456"});
        // 399 CSB (registered): number 0000000042 and its digit (weights 2..7: 16, remainder 5,
        // digit 6), agency 1234, account 0012345, wallet 00, application 1. Sum 584, remainder 1: 1.
        t.CobrancaRegistrada = 1;
        t.Cedente.ContaBancaria.CodigoAgencia = "1234";
        t.Cedente.ContaBancaria.NumeroConta = "12345";
        casos.push_back({"399 CSB", t, "0000000042612340012345001",
                         "39991167700001234560000000042612340012345001",
                         "39990.00007 00042.612341 00123.450017 1 16770000123456"});
    }
    {
        // 422: "7", agency 01234, account 000123456, number 000000042, collection type 2.
        // Bar code sum 551 = 50 x 11 + 1: digit 1. Fields 422970123 -> 38, 2; 4000123456 -> 28,
        // 2; 0000000422 -> 14, 6.
        TgbTitulo t = Boleto("422");
        t.Cedente.ContaBancaria.CodigoAgencia = "1234";
        t.Cedente.ContaBancaria.NumeroConta = "123456";
        t.NossoNumero = "42";
        casos.push_back({"422", t, "7012340001234560000000422",
                         "42291167700001234567012340001234560000000422",
                         "42297.01232 40001.234562 00000.004226 1 16770000123456"});
    }
    return casos;
}

TEST(CodigoBarraBoleto, CampoLivreCodigoELinhaDosBancos) {
    for (const CasoBanco& c : Casos()) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(CampoLivre(c.titulo), QString::fromLatin1(c.campoLivre));
        const TCodigoBarra cb = c.titulo.CodigoBarra();
        EXPECT_EQ(cb.Codigo, QString::fromLatin1(c.codigo));
        EXPECT_EQ(cb.LinhaDigitavel, QString::fromLatin1(c.linha));
        EXPECT_EQ(cb.LinhaDigitavel.size(), 54);
        // The published checks agree, and the typed line goes back to the same code.
        EXPECT_TRUE(text::SlipBarCodeValid(cb.Codigo));
        QString linha = cb.LinhaDigitavel;
        linha.remove(u'.').remove(u' ');
        EXPECT_TRUE(text::SlipTypedLineValid(linha));
        EXPECT_EQ(codbar::LinhaDigitavelParaCodigoBarra(linha), cb.Codigo);
    }
}

// The message of the kit's refusal of a slip's code; '' when the code was built.
QString Recusa(const TgbTitulo& t) {
    try {
        t.CodigoBarra();
    } catch (const codbar::CodigoRecusado& e) {
        return e.Message();
    }
    return {};
}

TEST(CodigoBarraBoleto, BancoSemLeiauteRecusadoComMensagem) {
    const QString recusa = Recusa(Boleto("999"));
    EXPECT_TRUE(recusa.contains(QStringLiteral("banco 999"))) << recusa.toStdString();
    // A Caixa slip of a 7-position assignor code has a layout the kit does not have.
    TgbTitulo caixa = Boleto("104");
    caixa.Cedente.CodigoCedente = "1234567";
    caixa.Cedente.Cedente7posicoes = true;
    EXPECT_THROW(caixa.CodigoBarra(), codbar::CodigoRecusado);
}

// The banks whose slips the content fills (assignor code, agreement, contract, wallet, name) but
// whose free field the kit does not build: each is refused by name, filled as the content fills
// it, and never gets a code; the Caixa code of 7 positions says why.
TEST(CodigoBarraBoleto, BancosSemCampoLivreRecusadosPeloNome) {
    const struct {
        const char* banco;
        const char* convenio;
        const char* carteira;
    } casos[] = {
        {"707", "1234567", "121"}, {"224", "1234567", "121"}, {"453", "", "CS-46"}, {"246", "123456", "1"},
        {"643", "123456", "1"},    {"604", "", "1"},          {"021", "", "1"},     {"21", "", "1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.banco);
        TgbTitulo t = Boleto(c.banco);
        t.Cedente.CodigoCedente = "000123456";
        t.Cedente.CodigoConvenio = c.convenio;
        t.Carteira = c.carteira;
        if (QLatin1String(c.banco) == QLatin1String("453")) {
            t.Cedente.ContaBancaria.TipoContrato = "01";
            t.Cedente.ContaBancaria.NumeroContrato = "1234567";
            t.Cedente.ContaBancaria.DigitoContrato = "8";
        }
        const QString recusa = Recusa(t);
        EXPECT_TRUE(recusa.contains(QStringLiteral("O banco %1 não tem leiaute").arg(c.banco)))
            << recusa.toStdString();
        EXPECT_THROW(CampoLivre(t), codbar::CodigoRecusado);
    }
    TgbTitulo caixa = Boleto("104");
    caixa.Cedente.CodigoCedente = "1234567";
    caixa.Cedente.Cedente7posicoes = true;
    const QString recusa = Recusa(caixa);
    EXPECT_TRUE(recusa.contains(QStringLiteral("7 posições"))) << recusa.toStdString();
}

} // namespace
