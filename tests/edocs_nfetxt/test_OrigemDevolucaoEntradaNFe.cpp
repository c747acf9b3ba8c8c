// The text sources of the returns of purchases to suppliers: a return of cattle and materials to a
// company supplier on a farm property, and one to a rural producer on her cattle property, against
// their golden files byte for byte; the lines numbered across the cattle and the material parts,
// the returned inbound invoice referenced without an introduction, and the recipient taken from
// the property.

#include "NFeFixture.h"

#include "platform/text/Windows1252.h"

#include <gtest/gtest.h>

using namespace nfetexto;

namespace {

// Invoice 990401: the return to supplier 102 of inbound invoice 990001 (one cattle line, two
// material lines), delivered to the supplier's farm 9904, carried by Rota Sul at the issuer's
// cost. Invoice 990402: the return to the producer of supplier 117 of a heifer, on her cattle
// property 117, without carrier.
constexpr int kDevolucaoEmpresa = 990401;
constexpr int kDevolucaoProdutor = 990402;

class OrigemDevolucaoEntradaNFeTest : public NFeTextoTest {
protected:
    void SetUp() override {
        NFeTextoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql(QStringLiteral(
            "UPDATE xelpa_ven.parametros SET exibe_peso_nfe_saida = 1 WHERE codigo_empresa = 1"));
        Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET chave_acesso_nfe = "
            "'41261102333444000155550020000015011990001001' WHERE sequencial_nota_entrada = 990001"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_agr.propriedade_rural (id_propriedade_rural, inscricao_estadual, endereco, "
            "complemento, cidade, uf, cep, telefone) SELECT 9904, '9012345678', 'Estrada da Colônia km 4', "
            "NULL, e.cidade, e.uf, e.cep, '(41) 3333-4444' FROM xelpa_ven.entidade e JOIN "
            "xelpa_mat.fornecedor f "
            "ON f.id_entidade = e.id_entidade WHERE f.codigo_fornecedor = 102"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, especie, serie, "
            "data_emissao, "
            "data_saida, codigo_empresa, valor_total, situacao, id_nota_fiscal, total_produtos, valor_frete, "
            "valor_ipi, observacoes, observacoes_corpo, observacoes_adicionais, id_propriedade_rural, "
            "origem) "
            "VALUES "
            "(990401, 2401, 'NFe', '1', '2026-11-20', '2026-11-21', 1, 1310.00, 'F', 880401, 1310.00, 0, 0, "
            "E'Devolução\\r\\nparcial', 'Mercadoria avariada', 'Ref. NF 1501', 9904, 'M'), "
            "(990402, 2402, 'NFe', '1', '2026-11-22', '2026-11-22', 1, 970.00, 'F', 880402, 970.00, 0, 0, "
            "NULL, NULL, NULL, 117, 'M')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_devolucao (sequencial_nota_devolucao, sequencial_nota_saida, "
            "codigo_fornecedor, sequencial_transportadora, tipo_frete, placa_veiculo, uf_placa, "
            "quantidade_volumes, especie_volumes, peso_bruto, peso_liquido, codigo_natureza_operacao) VALUES "
            "(9904, 990401, 102, 103, 'C', 'BCD-2E34', 'PR', 3, 'CAIXA', 112.5, 100.25, 5202), "
            "(9905, 990402, 117, NULL, 'F', NULL, NULL, NULL, NULL, NULL, NULL, 5202)"));
        Sql(QStringLiteral("INSERT INTO xelpa_mat.entrada_nota_devolucao (sequencial_nota_entrada, "
                           "sequencial_nota_devolucao) VALUES (990001, 9904), (990002, 9905)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.item_nota_devolucao (id_item_nota_devolucao, sequencial_nota_devolucao, "
            "descricao, codigo_unidade_medida, quantidade, valor_unitario, situacao_tributaria_icms, "
            "situacao_tributaria_pis, situacao_tributaria_cofins) VALUES "
            "(99041, 9904, 'Boi gordo devolvido', 'CB', 1, 310, '090', '07', '07'), "
            "(99051, 9905, 'Novilha gorda', NULL, 1, 970, '041', '07', '07')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.item_nota_devolucao (sequencial_item_nota_devolucao, "
            "sequencial_nota_devolucao, codigo_material, codigo_unidade_digitada, quantidade, "
            "valor_unitario, "
            "codigo_natureza_operacao, situacao_tributaria_icms, situacao_tributaria_pis, "
            "situacao_tributaria_cofins, modalidade_icms, base_calculo_icms, aliquota_icms, valor_icms, "
            "base_calculo_pis, aliquota_pis, valor_pis, base_calculo_cofins, aliquota_cofins, valor_cofins) "
            "VALUES "
            "(990412, 9904, 3001, 'SC', 20, 25, 5556, '041', '07', '07', NULL, NULL, NULL, NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL), "
            "(990411, 9904, 2001, 'CX', 50, 10, 5202, '000', '01', '01', 3, 500.00, 12, 60.00, 500.00, 1.65, "
            "8.25, 500.00, 7.6, 38.00)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.tributacao_saida (sequencial_nota_saida, codigo_tipo_imposto, "
            "codigo_tipo_tributacao, imposto_debitado, base_calculo, aliquota, codigo_natureza_operacao) "
            "VALUES (990401, 1, 1, 60.00, 500.00, 12, 5202), (990401, 3, 1, 8.25, 500.00, 1.65, 5202), "
            "(990401, 4, 1, 38.00, 500.00, 7.6, 5556), (990402, 1, 1, 0, 0, 0, 5202)"));
    }
};

} // namespace

TEST_F(OrigemDevolucaoEntradaNFeTest, ReturnsToSuppliersMatchTheirGoldenFilesWithTheirLinesNumberedOnce) {
    Registro registro;
    Gera(QStringLiteral("DE"), {kDevolucaoEmpresa, kDevolucaoProdutor}, registro);
    ASSERT_TRUE(registro.faltantes.isEmpty());
    ASSERT_EQ(Arquivos().size(), 1);

    struct Caso {
        int nota;
        const char* golden;
    };
    for (const Caso& c : {Caso{kDevolucaoEmpresa, "nota_devolucao_fornecedor.txt"},
                          Caso{kDevolucaoProdutor, "nota_devolucao_produtor.txt"}}) {
        SCOPED_TRACE(c.golden);
        const QByteArray texto = text::ToWindows1252(ArmazenadoSaida(c.nota));
        ASSERT_FALSE(texto.isEmpty());
        EXPECT_EQ(texto, Golden(QString::fromLatin1(c.golden), texto));
    }

    const QStringList empresa = Registros(ArmazenadoSaida(kDevolucaoEmpresa));
    // The cattle line first, then the material lines in their order, numbered 1 to 3 across both.
    EXPECT_EQ(Campos(empresa, QStringLiteral("H"), 1),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}))
        << empresa.join(u'\n').toStdString();
    // The cattle line under the return's operation and the invoice's highest code; the materials
    // with their own code and the unit as typed, valued at quantity × unit value.
    EXPECT_EQ(Campos(empresa, QStringLiteral("I"), 1),
              (QStringList{QStringLiteral("CFOP5202"), QStringLiteral("2001"), QStringLiteral("3001")}));
    EXPECT_EQ(Campos(empresa, QStringLiteral("I"), 7),
              (QStringList{QStringLiteral("5556"), QStringLiteral("5202"), QStringLiteral("5556")}));
    EXPECT_EQ(Campos(empresa, QStringLiteral("I"), 8),
              (QStringList{QStringLiteral("CB"), QStringLiteral("CX"), QStringLiteral("SC")}));
    EXPECT_EQ(Campos(empresa, QStringLiteral("I"), 11),
              (QStringList{QStringLiteral("310.00"), QStringLiteral("500.00"), QStringLiteral("500.00")}));
    // The returned inbound invoice by its key, and no introduction after the observations.
    EXPECT_TRUE(empresa.contains(QStringLiteral("B13|41261102333444000155550020000015011990001001|")));
    EXPECT_TRUE(empresa.last().endsWith(QStringLiteral("|Mercadoria avariada. Ref. NF 1501.|")))
        << empresa.last().toStdString();
    // The farm without a complement gives the district "-".
    EXPECT_EQ(Campos(empresa, QStringLiteral("E05"), 4), QStringList{QStringLiteral("-")})
        << empresa.join(u'\n').toStdString();

    const QStringList produtor = Registros(ArmazenadoSaida(kDevolucaoProdutor));
    // A producer's return carries her cattle property's producer registration and address.
    EXPECT_EQ(Campos(produtor, QStringLiteral("E"), 2), QStringList{QStringLiteral("0000926523")});
    EXPECT_EQ(Campos(produtor, QStringLiteral("E05"), 1),
              QStringList{QStringLiteral("Estrada Linha Guarani")});
    EXPECT_EQ(Campos(produtor, QStringLiteral("H"), 1), QStringList{QStringLiteral("1")});
}
