// The text sources of the invoices of milk received from cooperative members: an invoice of a
// member's property against its golden file byte for byte, its lines per milk type and price
// (the receptions' lines and composition lines summed, milk types not printed and empty sums
// left out), and a property with a CNPJ of its own that makes the recipient a company.

#include "NFeFixture.h"

#include "platform/text/Windows1252.h"

#include <gtest/gtest.h>

using namespace nfetexto;

namespace {

// Invoice 990501: two receptions of Maria Aparecida dos Santos (supplier 117) on her member
// property 9906: whole milk at two prices (one of them also in a composition line), skimmed milk
// that is not printed on invoices, and a cooled milk whose lines cancel out. Invoice 990502: one
// reception on the property 9907, which has a CNPJ of its own.
constexpr int kLeite = 990501;
constexpr int kLeiteEmpresa = 990502;

class OrigemCooperadosNFeTest : public NFeTextoTest {
protected:
    void SetUp() override {
        NFeTextoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql(QStringLiteral(
            "INSERT INTO xelpa_coop.propriedade_rural (id_propriedade_rural, id_entidade, endereco, bairro, "
            "cidade, cep, uf, inscricao_estadual, inscricao_produtor, cnpj, telefone) VALUES "
            "(9906, 117, 'Linha São Pedro, lote 12', 'Interior', 'Assis Chateaubriand', '85935-000', 'PR', "
            "'9025566771', '1122334', NULL, '(44) 3528-1010'), "
            "(9907, 117, 'Linha São Pedro, lote 14', 'Interior', 'Assis Chateaubriand', NULL, 'PR', "
            "'9025566780', NULL, '45.678.901/0001-23', NULL)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_coop.leite (id_leite, imprime_nota, descricao_faturamento) VALUES "
            "(9901, 1, 'LEITE CRU REFRIGERADO'), (9902, 0, 'LEITE DESNATADO'), (9903, 1, 'LEITE "
            "RESFRIADO')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, "
            "nota_entrada, serie, especie, data_emissao, data_entrada, situacao, "
            "sequencial_categoria_entrada, "
            "total_produtos, descontos, frete, despesas_acessorias, valor_total, valor_ipi, tipo_frete, "
            "placa_veiculo, uf_placa, observacoes, observacoes_adicionais, id_propriedade_rural, origem) "
            "VALUES "
            "(990501, 1, 117, 1801, '1', 'NFe', '2026-11-30', '2026-11-30', 'F', 3, 4123.35, 0, 0, 0, "
            "4123.35, 0, "
            "'F', 'LEI-0A12', 'PR', 'Coleta de novembro', 'Quinzena 2', 9906, 'M'), "
            "(990502, 1, 117, 1802, '1', 'NFe', '2026-11-30', '2026-11-30', 'F', 3, 230.00, 0, 0, 0, 230.00, "
            "0, "
            "'F', NULL, NULL, NULL, NULL, 9907, 'M')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, "
            "sequencial_nota_entrada, "
            "codigo_tipo_imposto, codigo_natureza_operacao, imposto_creditado) VALUES "
            "(9905011, 990501, 1, 1101, 0), (9905012, 990501, 3, 1101, 0), (9905021, 990502, 1, 1101, 0)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_coop.recebimento_leite (id_recebimento_leite, sequencial_nota_entrada) VALUES "
            "(99051, 990501), (99052, 990501), (99053, 990502)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_coop.item_recebimento (id_item_recebimento, id_recebimento_leite, id_leite, "
            "quantidade_convertida, preco_unitario) VALUES "
            "(990511, 99051, 9901, 1500.4, 2.15), (990512, 99052, 9901, 299.2, 2.15), "
            "(990513, 99052, 9901, 400, 2.20), (990514, 99051, 9902, 300, 1.10), "
            "(990515, 99051, 9903, 50, 2.00), (990516, 99052, 9903, -50, 2.00), "
            "(990521, 99053, 9901, 100, 2.30)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_coop.item_recebimento_composicao (id_item_recebimento, id_leite, "
            "quantidade_convertida, preco_unitario) VALUES (990511, 9901, 100.3, 2.20)"));
    }
};

} // namespace

TEST_F(OrigemCooperadosNFeTest, MilkInvoicesMatchTheirGoldenFileWithOneLinePerMilkAndPrice) {
    Registro registro;
    Gera(QStringLiteral("EC"), {kLeite, kLeiteEmpresa}, registro);
    ASSERT_TRUE(registro.faltantes.isEmpty());
    ASSERT_EQ(Arquivos().size(), 1);

    const QByteArray texto = text::ToWindows1252(Armazenado(kLeite));
    ASSERT_FALSE(texto.isEmpty());
    EXPECT_EQ(texto, Golden(QStringLiteral("nota_leite_cooperado.txt"), texto));

    const QStringList leite = Registros(Armazenado(kLeite));
    // Whole milk at 2.15 (1500.4 + 299.2 = 1799.6, 1800 litres) and at 2.20 (400 + 100.3 of a
    // composition line, 500 litres); skimmed milk is not printed, cooled milk sums to nothing.
    EXPECT_EQ(Campos(leite, QStringLiteral("I"), 1),
              (QStringList{QStringLiteral("9901"), QStringLiteral("9901")}))
        << leite.join(u'\n').toStdString();
    EXPECT_EQ(Campos(leite, QStringLiteral("I"), 9),
              (QStringList{QStringLiteral("1800.0000"), QStringLiteral("500.0000")}));
    EXPECT_EQ(Campos(leite, QStringLiteral("I"), 11),
              (QStringList{QStringLiteral("3870.00"), QStringLiteral("1100.00")}));
    EXPECT_EQ(Campos(leite, QStringLiteral("I"), 8),
              (QStringList{QStringLiteral("LT"), QStringLiteral("LT")}));
    // The operation of the invoice's taxes names the document.
    EXPECT_FALSE(Campos(leite, QStringLiteral("B"), 3).value(0).trimmed().isEmpty());
    // The member's state registration as a producer's, her property's address and phone, no plate.
    EXPECT_EQ(Campos(leite, QStringLiteral("E03"), 1), QStringList{QStringLiteral("23456789092")});
    EXPECT_EQ(Campos(leite, QStringLiteral("E05"), 1),
              QStringList{QStringLiteral("Linha Sao Pedro, lote 12")});
    EXPECT_EQ(Campos(leite, QStringLiteral("E05"), 11), QStringList{QStringLiteral("4435281010")});
    EXPECT_EQ(Campos(leite, QStringLiteral("X18"), 1), QStringList{QStringLiteral(" ")});

    // A property with a CNPJ makes the recipient a company with that tax id; without a postal code
    // of its own the member's decides the city.
    const QStringList empresa = Registros(Armazenado(kLeiteEmpresa));
    EXPECT_EQ(Campos(empresa, QStringLiteral("E02"), 1), QStringList{QStringLiteral("45678901000123")})
        << empresa.join(u'\n').toStdString();
    EXPECT_EQ(Campos(empresa, QStringLiteral("E05"), 8), QStringList{QStringLiteral("85935000")});
}
