// The text sources of the cattle settlements' invoices: an invoice with two species lines and an
// ICMS paid at the origin against its golden file byte for byte, its item numbers across the
// species lines and the cost line, its payment indicator from the settlement's own payment forms,
// and the producer invoices and payments in its observations.

#include "NFeFixture.h"

#include "platform/text/Windows1252.h"

#include <gtest/gtest.h>

using namespace nfetexto;

namespace {

// Invoice 990201 of the rancher Antônio Ferreira Lima (supplier 118, his property 118): settlement
// 9902 of purchase order 9902 with ICMS of 240.00 paid at the origin, two producer invoices, two
// receptions by the same carrier, two weighings and one payment form paid at sight (0 days)
// while another form of the table has 30 days.
constexpr int kNotaGado = 990201;

class OrigemGadoNFeTest : public NFeTextoTest {
protected:
    void SetUp() override {
        NFeTextoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, "
            "nota_entrada, serie, especie, data_emissao, data_entrada, situacao, "
            "sequencial_categoria_entrada, "
            "total_produtos, descontos, frete, despesas_acessorias, valor_total, valor_ipi, tipo_frete, "
            "observacoes, observacoes_adicionais, id_propriedade_rural, origem) VALUES "
            "(990201, 1, 118, 1601, '1', 'NFe', '2026-11-15', '2026-11-15', 'F', 3, 8000.00, 12.00, 0, 0, "
            "7988.00, 0, 'F', E'GTA 55/2026\\r\\nabate imediato', 'Abate 15/11', 118, 'M')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, "
            "sequencial_nota_entrada, codigo_tipo_imposto, codigo_natureza_operacao, "
            "imposto_creditado) VALUES (9902011, 990201, 1, 1101, 0), (9902012, 990201, 6, 1101, "
            "120.00)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.ordem_compra_gado (id_ordem_compra_gado, valor_total, data_emissao, "
            "id_propriedade_rural, tipo_frete) VALUES (9902, 8000.00, '2026-11-10', 118, 'F')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.acerto (id_acerto, id_ordem_compra_gado, data, valor_adiantamento, "
            "valor_funrural, icms_rec_origem, icms_origem) VALUES (9902, 9902, '2026-11-15', 1000.00, "
            "120.00, "
            "80.00, 240.00)"));
        Sql(QStringLiteral("INSERT INTO xelpa_pec.acerto_nota_fiscal (id_acerto, sequencial_nota_entrada) "
                           "VALUES (9902, 990201)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, especie, serie, "
            "numero_nota_fiscal_produtor, data_emissao, id_entidade, valor_total, aliquota_icms, "
            "id_ordem_compra_gado) VALUES (99021, 'NFP', '1', 7001, '2026-11-12', 118, 5000.00, 12, 9902), "
            "(99022, 'NFP', '1', 7003, '2026-11-13', 118, 3000.00, 7, 9902)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
            "data_emissao, "
            "sequencial_transportadora) VALUES (99021, 9902, '2026-11-14', 103), (99022, 9902, '2026-11-14', "
            "103)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.pesagem_gado (id_pesagem_gado, id_ordem_compra_gado, placa, peso_bruto, "
            "peso_liquido) VALUES (99021, 9902, NULL, 9000, 8600), (99022, 9902, 'BOI-4E56', 7000, 6650.5)"));
        Sql(QStringLiteral("INSERT INTO xelpa_pec.grupo_especie (id_grupo_especie, descricao, "
                           "id_classificacao_fiscal) VALUES "
                           "(9901, 'BOVINOS', 20)"));
        Sql(QStringLiteral("INSERT INTO xelpa_pec.especie (id_especie, descricao, id_grupo_especie) VALUES "
                           "(9901, 'BOI GORDO', 9901), (9902, 'VACA GORDA', 9901)"));
        Sql(QStringLiteral("INSERT INTO xelpa_pec.item_especie_nota (id_item_especie_nota, "
                           "sequencial_nota_entrada, id_especie, "
                           "quantidade, peso, valor_unitario, valor_total, situacao_tributaria_icms) VALUES "
                           "(99020101, 990201, 9901, 10, 5400, 500, 5000.00, '051'), "
                           "(99020102, 990201, 9902, 6, 2900, 500, 3000.00, '051')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.forma_pagamento (id_forma_pagamento, descricao, dias) VALUES "
            "(9901, 'À vista', 0), (9902, 'Prazo 30', 30)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, "
            "numero_titulo, valor, data_vencimento) VALUES (99020, 1, 118, '1601/1', 6868.00, "
            "'2026-11-16')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.acerto_forma_pagamento (id_acerto, sequencial_titulo_pagar, "
            "id_forma_pagamento) VALUES (9902, 99020, 9901)"));
        Sql(QStringLiteral("DELETE FROM xelpa_pec.parametro_ordem_compra_gado WHERE codigo_empresa = 1"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.parametro_ordem_compra_gado (codigo_empresa, descricao_funrural, "
            "funrural_pessoa_fisica) VALUES (1, 'FUNRURAL', 1.5)"));
    }
};

} // namespace

TEST_F(OrigemGadoNFeTest, ACattleSettlementsInvoiceMatchesItsGoldenFileByteForByte) {
    Registro registro;
    Gera(QStringLiteral("FE"), {kNotaGado}, registro);
    ASSERT_EQ(Arquivos().size(), 1);
    EXPECT_TRUE(registro.faltantes.isEmpty());
    const QByteArray gado =
        Golden(QStringLiteral("nota_gado.txt"), text::ToWindows1252(Armazenado(kNotaGado)));
    ASSERT_FALSE(gado.isEmpty());
    EXPECT_EQ(text::ToWindows1252(Armazenado(kNotaGado)), gado);
    EXPECT_EQ(Conteudo(Arquivos().first()),
              QByteArrayLiteral("NOTA FISCAL|1|\r") + gado.mid(QByteArrayLiteral("NOTA FISCAL|1|\r").size()));
}

TEST_F(OrigemGadoNFeTest, TheCostLineFollowsTheSpeciesLinesAndThePaymentIsTheSettlements) {
    Registro registro;
    Gera(QStringLiteral("FE"), {kNotaGado}, registro);
    const QStringList gado = Registros(Armazenado(kNotaGado));
    ASSERT_FALSE(gado.isEmpty());
    QStringList itens;
    for (const QString& r : gado)
        if (r.startsWith(QStringLiteral("H|")))
            itens << r;
    // Two species lines, then the ICMS paid at the origin numbered after them.
    EXPECT_EQ(itens,
              (QStringList{QStringLiteral("H|1| |"), QStringLiteral("H|2| |"), QStringLiteral("H|3| |")}));
    const QString texto = gado.join(u'\n');
    EXPECT_TRUE(
        texto.contains(QStringLiteral("\nI|CFOP1101| |DESPESAS ACESSORIAS-ADICIONAL DE CUSTO| | | |1101|UN|"
                                      "1.0000|240.0000|240.00|")))
        << texto.toStdString();
    // The highest rate of the producer invoices.
    EXPECT_TRUE(texto.contains(QStringLiteral("\nN02|0|00|3|240.00|12.00|28.80|"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("\nI|9901| |BOI GORDO|02022090| | |1101|CB|10.0000|")));
    // Paid at sight by the settlement's own form: 0 (the other form of the table has 30 days).
    const QStringList b = gado.at(2).split(u'|');
    ASSERT_EQ(b.first(), QStringLiteral("B"));
    EXPECT_EQ(b.at(4), QStringLiteral("0"));
    EXPECT_EQ(b.at(10), QStringLiteral("0"));
    // The receptions' one carrier and the first weighing with a plate; the weighings' weights.
    EXPECT_TRUE(gado.contains(QStringLiteral("X04|12345001000157|"))) << texto.toStdString();
    EXPECT_TRUE(gado.contains(QStringLiteral("X18|BOI4E56|| |"))) << texto.toStdString();
    EXPECT_TRUE(gado.contains(QStringLiteral("X26|16|BOVINOS| | |15250.500|16000.000|")))
        << texto.toStdString();
    // The observations: the settlement's figures, the producer invoices, their total and the payment.
    const QString z = gado.last();
    for (const QString& parte :
         {QStringLiteral("Desconto: 12,00. "), QStringLiteral("FUNRURAL 1,50% : 120,00. "),
          QStringLiteral("ICMS rec. na origem: 80,00. "), QStringLiteral("Adiantamento: 1.000,00. "),
          QStringLiteral("INSS: 120,00. "), QStringLiteral("NFP n. 7001 e 7003 de 13/11/2026; "),
          QStringLiteral("Abate 15/11. "), QStringLiteral("Total NFP.: 8.000,00;"),
          QStringLiteral(" Desdobramento da(s) NPR(s).: Vlr.: 6.868,00 Venc.: 16/11/2026;")})
        EXPECT_TRUE(z.contains(parte)) << parte.toStdString() << "\n" << z.toStdString();
    EXPECT_TRUE(z.startsWith(QStringLiteral("Z|GTA 55/2026abate imediato|"))) << z.toStdString();
}
