// The text sources of the outbound origins: a stand-alone invoice and a complementary one against
// their golden files byte for byte, and what their records take from the invoice: the referenced
// invoice, the receivables, the observations and the purpose of the complement.

#include "NFeFixture.h"

#include "platform/core/Exception.h"
#include "platform/text/Windows1252.h"

#include <gtest/gtest.h>

using namespace nfetexto;

namespace {

// The first record of `registros` with tag `tag`, or empty.
QString Registro_(const QStringList& registros, const QString& tag) {
    // The separator is part of the comparison, since a tag can be the start of another: "B" alone
    // would also match a "B14" record.
    for (const QString& r : registros)
        if (r.startsWith(tag + u'|'))
            return r;
    // Splitting this empty result gives a list with one empty field, not an empty list. Callers
    // that read fields by position must check the size first.
    return {};
}

// Stand-alone invoices of the company to the supermarket of Londrina: 990101 a product and a line
// without product, a carrier and three receivables (one of a representative whose commission
// keeps it off the invoice); 990102 the complement of invoice 990100, which has no access key.
constexpr int kAvulsa = 990101;
constexpr int kComplementar = 990102;
constexpr int kComplementada = 990100;

// Fixture for the stand-alone invoices: SetUp adds them to the base data through CriaAvulsas. The
// tests pass origin "A", the one stored on these invoices, and check the text kept for each
// invoice as well as the file.
class OrigensNFeTest : public NFeTextoTest {
protected:
    void SetUp() override {
        NFeTextoTest::SetUp();
        // A skip or fatal failure inside the base SetUp does not end this method by itself, so it
        // is checked before anything is inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        CriaAvulsas();
    }

    // Stores the invoices and what their records read. Rows that others refer to go in first:
    // categories and payment condition before the invoices, invoices before their items and taxes,
    // commission types before representatives, and receivables before their links to the invoice.
    void CriaAvulsas() {
        Sql(QStringLiteral(
            "UPDATE xelpa_ven.parametros SET exibe_peso_nfe_saida = 1 WHERE codigo_empresa = 1"));
        // The nota_complemento flag is what sets the two categories apart. The test expects
        // purpose 1 for the invoice of category 9901 and purpose 2 for that of 9902.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.categoria_pedido (sequencial_categoria_pedido, descricao, "
            "nota_complemento, "
            "calcula_icms_sobre_frete, categoria_serosa) VALUES (9901, 'Venda avulsa', 0, 0, 0), "
            "(9902, 'Complemento de preço', 1, 0, 0)"));
        // The type '1' of this condition is the payment indicator expected in field 4 of the B
        // record of invoice 990101.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.condicao_pagamento (sequencial_condicao_pagamento, tipo_condicao) "
            "VALUES (9901, '1')"));
        Sql(QStringLiteral("UPDATE xelpa_ven.produto SET id_classificacao_fiscal = 20, unidade_peso = 'KG' "
                           "WHERE codigo_produto = '007001'"));
        // Invoice 990102 points to 990100 by id_nota_fiscal (880100), not by its sequential
        // number. 990100 is only referred to and not generated; its date 2026-10-02 gives the
        // "2610" of the B14 record. The doubled backslashes leave the escapes to the database, so
        // the observations of 990101 are stored with a real line break and a real tab.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, especie, serie, "
            "data_emissao, "
            "data_saida, codigo_empresa, codigo_cliente, valor_total, situacao, id_nota_fiscal, "
            "id_nota_fiscal_referencia, chave_acesso_nfe, sequencial_categoria_pedido, "
            "sequencial_condicao_pagamento, "
            "tipo_frete, sequencial_transportadora, placa_veiculo, uf_placa, quantidade_volumes, "
            "especie_volumes, "
            "marca, peso_liquido, peso_bruto, total_produtos, valor_frete, valor_ipi, observacoes, "
            "observacoes_corpo, observacoes_adicionais, origem) VALUES "
            "(990100, 2100, 'NFe', '1', '2026-10-02', '2026-10-02', 1, 301, 900.00, 'F', 880100, NULL, NULL, "
            "9901, "
            "NULL, 'C', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 900.00, 0, 0, NULL, NULL, NULL, "
            "'A'), "
            "(990101, 2101, 'NFe', '1', '2026-11-10', '2026-11-11', 1, 301, 1530.00, 'F', 880101, NULL, "
            "NULL, 9901, "
            "9901, 'F', 103, 'AAA-1B23', 'PR', 12, 'CAIXA', 'XELPA', 240.5, 250, 1500.00, 30.00, 0, "
            "E'Conferir\\r\\nna entrega', E'Mercadoria\\tsem troca', 'Pedido 4410', 'A'), "
            "(990102, 2102, 'NFe', '1', '2026-11-12', '2026-11-12', 1, 301, 45.00, 'F', 880102, 880100, "
            "NULL, 9902, "
            "NULL, 'C', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 45.00, 0, 0, NULL, NULL, NULL, "
            "'A')"));
        // Two rows on purpose: the W02 record must show their sum, 5.00 + 2.50 = 7.50.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida_desconto (sequencial_nota_saida, valor) VALUES (990101, 5.00), "
            "(990101, 2.50)"));
        // The line without product is inserted before the product although its key is higher, so
        // the expected order of the items cannot come from the order of insertion. The product
        // line is 60 kg at 20.00, or 1200.00, with ICMS of 144.00 (12%), PIS of 19.80 (1.65%) and
        // COFINS of 91.20 (7.6%). With the 300.00 of the service it makes the invoice's 1500.00 of
        // products.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, "
            "codigo_produto, descricao, codigo_unidade_medida, quantidade, peso, valor_unitario, "
            "desconto_valor, "
            "codigo_natureza_operacao, situacao_tributaria_icms, situacao_tributaria_ipi, "
            "situacao_tributaria_pis, "
            "situacao_tributaria_cofins, modalidade_icms, base_calculo_icms, aliquota_icms, valor_icms, "
            "base_calculo_pis, aliquota_pis, valor_pis, base_calculo_cofins, aliquota_cofins, valor_cofins) "
            "VALUES "
            "(99010102, 990101, NULL, E'Serviço de\\r\\ncongelamento', 'UN', 1, NULL, 300, 0, 5949, '041', "
            "NULL, "
            "'07', '07', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
            "(99010101, 990101, '007001', 'Picanha bovina', 'CX', 10, 60, 20, 7.50, 5101.01, '000', '53', "
            "'01', "
            "'01', 3, 1200.00, 12, 144.00, 1200.00, 1.65, 19.80, 1200.00, 7.6, 91.20), "
            "(99010201, 990102, NULL, 'Complemento de preço', 'UN', 1, NULL, 45, 0, 5101, '000', NULL, '07', "
            "'07', 3, 45.00, 12, 5.40, NULL, NULL, NULL, NULL, NULL, NULL)"));
        // The ICMS note is longer than what the records are expected to keep: only its first 20
        // characters, "Venda de producao do", appear in the observations.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.tributacao_saida (sequencial_nota_saida, codigo_tipo_imposto, "
            "codigo_tipo_tributacao, imposto_debitado, base_calculo, aliquota, codigo_natureza_operacao, "
            "observacoes) VALUES "
            "(990101, 1, 1, 144.00, 1200.00, 12, 5101, 'Venda de produção do estabelecimento'), "
            "(990101, 3, 1, 19.80, 1200.00, 1.65, 5101, NULL), (990101, 4, 1, 91.20, 1200.00, 7.6, 5101, "
            "NULL), "
            "(990102, 1, 1, 5.40, 45.00, 12, 5101, NULL)"));
        // The observation belongs to a product within a category. It is stored for category 9901,
        // the one of invoice 990101, whose observations must contain it.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.item_grupo_icms (sequencial_produto, sequencial_categoria_pedido, "
            "observacao) "
            "SELECT sequencial_produto, 9901, 'ICMS diferido parcialmente' FROM xelpa_ven.produto "
            "WHERE codigo_produto = '007001'"));
        // The two compositions decide which receivables appear: those of the representative with
        // 'F' are expected in the text, that of the one with 'R' is not.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.tipo_comissao (codigo_tipo_comissao, composicao) VALUES (9901, 'F'), "
            "(9902, 'R')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.representante (codigo_representante, razao_social, codigo_tipo_comissao) "
            "VALUES (9901, 'Representante Oeste', 9901), (9902, 'Representante de rede', 9902)"));
        // The first two receivables add up to the invoice's 1530.00 (765.00 + 765.00). The third
        // would make it 1540.00 if it were counted. The second has an original due date of
        // 2027-01-09 and a current one of 2027-01-11; the Y07 record must show the current one.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, "
            "codigo_cliente, "
            "codigo_representante, numero_titulo, data_emissao, data_vencimento, data_vencimento_original, "
            "valor, "
            "percentual_desconto) VALUES "
            "(9901011, 1, 301, 9901, '2101/1', '2026-11-10', '2026-12-10', '2026-12-10', 765.00, 1), "
            "(9901012, 1, 301, 9901, '2101/2', '2026-11-10', '2027-01-11', '2027-01-09', 765.00, 1), "
            "(9901013, 1, 301, 9902, '2101/3', '2026-11-10', '2027-02-10', '2027-02-10', 10.00, 0)"));
        Sql(QStringLiteral("INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, "
                           "sequencial_nota_saida) "
                           "VALUES (9901011, 990101), (9901012, 990101), (9901013, 990101)"));
    }
};

} // namespace

TEST_F(OrigensNFeTest, StandAloneInvoicesMatchTheirGoldenFilesByteForByte) {
    Registro registro;
    Gera(QStringLiteral("A"), {kAvulsa, kComplementar}, registro);
    // Stops the test here, because the checks below take the first file and would read from an
    // empty list if none had been written.
    ASSERT_EQ(Arquivos().size(), 1) << registro.faltantes.size();
    EXPECT_TRUE(registro.faltantes.isEmpty());
    const QByteArray avulsa =
        Golden(QStringLiteral("nota_avulsa.txt"), text::ToWindows1252(ArmazenadoSaida(kAvulsa)));
    const QByteArray complementar =
        Golden(QStringLiteral("nota_complementar.txt"), text::ToWindows1252(ArmazenadoSaida(kComplementar)));
    ASSERT_FALSE(avulsa.isEmpty());
    EXPECT_EQ(text::ToWindows1252(ArmazenadoSaida(kAvulsa)), avulsa);
    EXPECT_EQ(text::ToWindows1252(ArmazenadoSaida(kComplementar)), complementar);
    // The header of a single text counts one invoice, while the file has one header for both. Its
    // length is used to cut it from each golden text, and a header with the count 2 is put in
    // front.
    const QByteArray cabecalho1 = QByteArrayLiteral("NOTA FISCAL|1|\r");
    EXPECT_EQ(Conteudo(Arquivos().first()), QByteArrayLiteral("NOTA FISCAL|2|\r") +
                                                avulsa.mid(cabecalho1.size()) +
                                                complementar.mid(cabecalho1.size()));
    // Records end in a carriage return alone, so one line feed would mean that a break from the
    // invoice's own texts had got into them.
    EXPECT_FALSE(avulsa.contains('\n'));
}

TEST_F(OrigensNFeTest, WhatTheStandAloneRecordsTakeFromTheInvoice) {
    Registro registro;
    Gera(QStringLiteral("A"), {kAvulsa, kComplementar}, registro);
    const QStringList avulsa = Registros(ArmazenadoSaida(kAvulsa));
    const QStringList complementar = Registros(ArmazenadoSaida(kComplementar));
    ASSERT_FALSE(avulsa.isEmpty());
    const QStringList b = Registro_(avulsa, QStringLiteral("B")).split(u'|');
    const QStringList bComplementar = Registro_(complementar, QStringLiteral("B")).split(u'|');
    // The cases below read fields up to 16 by position. A missing B record would split into one
    // empty field, so the size is checked first.
    ASSERT_GT(b.size(), 17);
    ASSERT_GT(bComplementar.size(), 17);
    struct Caso {
        const char* oque;
        QString atual;
        QString esperado;
    };
    // Positions count the tag as field 0, both in at and in section. The company's tax id in the
    // B14 record is read from the database and padded with zeros to 14 digits, so the case does
    // not depend on the company's data.
    const Caso casos[] = {
        {"indPag from the invoice's payment condition", b.at(4), QStringLiteral("1")},
        {"an outbound invoice", b.at(10), QStringLiteral("1")},
        {"a normal invoice's purpose", b.at(16), QStringLiteral("1")},
        {"a complementary category's purpose", bComplementar.at(16), QStringLiteral("2")},
        {"the product item first, with its code", Registro_(avulsa, QStringLiteral("I")).section(u'|', 1, 1),
         QStringLiteral("007001")},
        {"the discounts of the invoice summed", Registro_(avulsa, QStringLiteral("W02")).section(u'|', 8, 8),
         QStringLiteral("7.50")},
        {"the receivables of representatives whose commission allows it",
         Registro_(avulsa, QStringLiteral("Y02")), QStringLiteral("Y02|2101|1530.00|30.60|1499.40|")},
        {"the complemented invoice without a key: B14", Registro_(complementar, QStringLiteral("B14")),
         QStringLiteral("B14|41|2610|%1|01|1|2100|")
             .arg(Scalar(QStringLiteral("SELECT lpad(xelpa.so_numero(cgc), 14, '0') FROM xelpa_fis.empresa "
                                        "WHERE codigo_empresa = 1")))},
        {"no receivables: an empty Y02", Registro_(complementar, QStringLiteral("Y02")),
         QStringLiteral("Y02|||||")},
    };
    for (const Caso& c : casos) {
        // The trace adds the case's description to a failure. The loop goes on after a failed
        // case, so one run shows every case that is wrong.
        SCOPED_TRACE(c.oque);
        EXPECT_EQ(c.atual, c.esperado) << avulsa.join(u'\n').toStdString();
    }
    // Items in their key order: the product first, then the line without product.
    EXPECT_TRUE(avulsa.contains(QStringLiteral("H|2| |")));
    // The line without product: "CFOP" and the invoice's operation code.
    EXPECT_TRUE(avulsa.join(u'\n').contains(QStringLiteral("\nI|CFOP5101| |Servico decongelamento (1)|")))
        << avulsa.join(u'\n').toStdString();
    EXPECT_TRUE(
        Registro_(avulsa, QStringLiteral("Y07")).startsWith(QStringLiteral("Y07|2101/1|2026-12-10|")));
    // Compared as a whole record, so the due date, the amount and the end of the record are all
    // fixed. The check before it looks only at the beginning of the first receivable's record.
    EXPECT_TRUE(avulsa.contains(QStringLiteral("Y07|2101/2|2027-01-11|765.00|")));
    // The number of the excluded receivable must not turn up in any record, not just in the Y07
    // ones.
    EXPECT_FALSE(avulsa.join(u'\n').contains(QStringLiteral("2101/3")));
    // The complement's observation: the introduction and the complemented invoice.
    const QString z = Registro_(complementar, QStringLiteral("Z"));
    EXPECT_TRUE(z.contains(
        QStringLiteral("Nota Complementar referente a: Nota fiscal Nro. 2100 emitida em: 02/10/2026")))
        << z.toStdString();
    // Line breaks and tabs of the invoice's texts never reach the records.
    const QString zAvulsa = Registro_(avulsa, QStringLiteral("Z"));
    // The breaks and the tab are dropped with no space in their place, which is why "Conferir" and
    // "na entrega" run together. The order is fixed too: the invoice's observations in the first
    // field, then freight, body text and additional text in the second.
    EXPECT_TRUE(
        zAvulsa.startsWith(QStringLiteral("Z|Conferirna entrega|Vlr frete: 30,00. Mercadoriasem troca. "
                                          "Pedido 4410. ")))
        << zAvulsa.toStdString();
    EXPECT_TRUE(zAvulsa.contains(QStringLiteral("ICMS diferido parcialmente"))) << zAvulsa.toStdString();
    EXPECT_TRUE(
        zAvulsa.contains(QStringLiteral("Nat. Op.: 5101 Base Calc. Prod.: 1.200,00 Valor ICMS Prod.: 144,00 "
                                        "Aliq.: 12,00 Venda de producao do; ")))
        << zAvulsa.toStdString();
}

TEST_F(OrigensNFeTest, AnUnknownOriginIsRefused) {
    Registro registro;
    try {
        Gera(QStringLiteral("XX"), {kAvulsa}, registro);
        // Reached only if Gera returns without throwing. Without it the test would pass when the
        // unknown origin was accepted and no file was written.
        ADD_FAILURE() << "no failure";
    } catch (const core::Exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Origem de nota fiscal desconhecida: XX"));
    }
    // Refusing the origin must leave no file behind, not even one with only a header.
    EXPECT_TRUE(Arquivos().isEmpty());
}

// An agriculture company issues to the farm the document names, before any rule of the customer's.
TEST_F(OrigensNFeTest, AnAgricultureCompanyIssuesToTheFarmTheDocumentNames) {
    // Moves the invoice to the farm through its table and key column, before Gera reads it. The
    // customer on the invoice stays the same, so the farm in the records has to come from the
    // document.
    NaFazenda(QStringLiteral("xelpa_mat.nota_saida"), QStringLiteral("sequencial_nota_saida"), kAvulsa);
    Registro registro;
    Gera(QStringLiteral("A"), {kAvulsa}, registro);
    ConfereFazenda(Registros(ArmazenadoSaida(kAvulsa)));
}
