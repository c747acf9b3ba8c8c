// The database routines of the NF-e text sources: the access key made from an invoice (check digit
// against published keys), the state code and the completed state registration.

#include "NFeFixture.h"

#include <gtest/gtest.h>

using namespace nfetexto;

// Calls the database's own functions through SELECT and compares the text that comes back. The
// first test stores a company and an incoming invoice, has the key built from them, then writes
// that key into the invoice and asks again. The second adds no rows and runs a table of
// expressions against expected values.
TEST_F(NFeTextoTest, TheAccessKeyOfAnInvoiceWithoutOneHasThePublishedCheckDigit) {
    struct Caso {
        int empresa;
        const char* uf;
        const char* cnpj;
        const char* emissao;
        const char* serie;
        int numero;
        int sequencial; // the key's numeric code
        const char* chave;
    };
    const Caso casos[] = {
        {9911, "SC", "75.277.525/0001-78", "2022-05-10", "3", 29248, 29536680,
         "42220575277525000178550030000292481295366801"},
        {9912, "SP", "34.128.745/0001-52", "2018-08-21", "1", 47605, 69551186,
         "35180834128745000152550010000476051695511860"},
    };
    for (const Caso& c : casos) {
        // The company's state gives the first two digits of the key (SC 42, SP 35), and its CNPJ
        // enters the key without punctuation.
        Sql(QStringLiteral("INSERT INTO xelpa_fis.empresa (codigo_empresa, cgc, uf) VALUES (%1, '%2', '%3')")
                .arg(c.empresa)
                .arg(QLatin1String(c.cnpj), QLatin1String(c.uf)));
        Sql(QStringLiteral("INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, "
                           "nota_entrada, serie, data_emissao, sequencial_categoria_entrada, origem) VALUES "
                           "(%1, %2, %3, '%4', '%5', 13, 'M')")
                .arg(c.sequencial)
                .arg(c.empresa)
                .arg(c.numero)
                .arg(QLatin1String(c.serie), QLatin1String(c.emissao)));
        // First case in pieces: 42, 2205, 75277525000178, 55, 003, 000029248, 1, 29536680. The
        // modulo 11 weighted sum of these 43 digits is 802, which leaves 10 and gives 11 - 10 = 1.
        // The second case sums to 814, leaves 0 and ends in 0.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT xelpa_mat.chave_acesso_nfe(%1, 'E')").arg(c.sequencial)),
                  QLatin1String(c.chave));
        // A whole key the invoice holds is its key.
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET chave_acesso_nfe = '%1' WHERE "
                           "sequencial_nota_entrada = %2")
                .arg(QLatin1String(c.chave))
                .arg(c.sequencial));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT xelpa_mat.chave_acesso_nfe(%1, 'E')").arg(c.sequencial)),
                  QLatin1String(c.chave));
    }
    // This id was stored above as an incoming invoice, so the letter alone makes the result empty.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT xelpa_mat.chave_acesso_nfe(29536680, 'S')")).isEmpty());
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT xelpa_mat.chave_acesso_nfe(999999999, 'E')")).isEmpty());
}

TEST_F(NFeTextoTest, StateCodesAndRegistrations) {
    struct Caso {
        const char* expressao;
        const char* valor;
    };
    // Punctuation is dropped and zeros are added on the left to the state's length: '12.345-6'
    // becomes ten digits for PR, while '123' stays as it is for the unknown state XX. The coalesce
    // turns NULL into '-', which tells it apart from an empty text.
    const Caso casos[] = {
        {"xelpa.codigo_uf_ibge('PR')", "41"},
        {"xelpa.codigo_uf_ibge(' ms ')", "50"},
        {"coalesce(xelpa.codigo_uf_ibge('XX')::text, '-')", "-"},
        {"xelpa.completar_ie('12.345-6', 'PR', 'J')", "0000123456"},
        {"xelpa.completar_ie('Isento', 'PR', 'J')", "ISENTO"},
        {"xelpa.completar_ie('P-0123456789.01', 'SP', 'P')", "P012345678901"},
        {"xelpa.completar_ie('123', 'XX', 'F')", "123"},
        {"coalesce(xelpa.completar_ie(NULL, 'PR', 'J'), '-')", "-"},
        {"coalesce(xelpa.completar_ie('--', 'PR', 'J'), '-')", "-"},
        {"xelpa_mat.concatena_cfop_entrada(990001)",
         "Compra para industrialização / Compra de material para uso ou consumo"},
        {"xelpa_fis.valor_icms_substituicao_entr(990001)", "0"},
    };
    // The expected values hold accented letters and are read as UTF-8; the expressions are plain
    // ASCII.
    for (const Caso& c : casos)
        EXPECT_EQ(Scalar(QStringLiteral("SELECT ") + QLatin1String(c.expressao)), QString::fromUtf8(c.valor))
            << c.expressao;
}
