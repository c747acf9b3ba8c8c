// The text sources of customers' returns: a return of a customer abroad against its golden file
// byte for byte (no tax id, the city code 9999999, "Exterior", "EX" and the customer's country),
// the returned invoice it references, and a return that names no carrier, which is not generated
// and is listed as missing.

#include "NFeFixture.h"

#include "platform/text/Windows1252.h"

#include <gtest/gtest.h>

using namespace nfetexto;

namespace {

// Invoice 990301: the return by a customer in Uruguay of invoice 2300, carried by Rota Sul at the
// issuer's cost. Invoice 990302: a return of the supermarket of Londrina whose return record names
// no carrier.
constexpr int kDevolucaoExterior = 990301;
constexpr int kDevolucaoSemTransportadora = 990302;

class OrigemDevolucaoNFeTest : public NFeTextoTest {
protected:
    void SetUp() override {
        NFeTextoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql(QStringLiteral("INSERT INTO xelpa_fis.pais (id_pais, codigo_pais, codigo_bacen, nome) VALUES "
                           "(9903, 598, 8451, 'Uruguai')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, ativa, "
            "endereco, "
            "numero, bairro, cidade, codigo_pais) VALUES (9903, 9903, 'Carnes del Plata S.A.', 'E', 1, "
            "'Avenida Italia', '4100', 'Malvin', 'Montevideo', 9903)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, cgc, tipo_pessoa, id_entidade, "
            "endereco, "
            "numero, bairro, cidade, uf, fone) VALUES (9903, 'Carnes del Plata S.A.', NULL, 'E', 9903, "
            "'Avenida Italia', '4100', 'Malvin', 'Montevideo', 'EX', '598 2600 1234')"));
        Sql(QStringLiteral("INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, especie, "
                           "serie, data_emissao, "
                           "data_saida, codigo_empresa, codigo_cliente, valor_total, situacao, "
                           "chave_acesso_nfe, origem) VALUES "
                           "(990300, 2300, 'NFe', '1', '2026-10-20', '2026-10-20', 1, 9903, 1200.00, 'F', "
                           "'41261011222333000181550010000023001990300005', 'F')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_cliente, "
            "nota_entrada, serie, especie, data_emissao, data_entrada, situacao, "
            "sequencial_categoria_entrada, "
            "total_produtos, descontos, frete, despesas_acessorias, valor_total, valor_ipi, observacoes, "
            "observacoes_adicionais, origem) VALUES "
            "(990301, 1, 9903, 1701, '1', 'NFe', '2026-11-20', '2026-11-20', 'F', 13, 970.00, 0, 0, 0, "
            "970.00, "
            "0, 'Retorno de mercadoria', E'Devolução por\\r\\navaria', 'M'), "
            "(990302, 1, 301, 1702, '1', 'NFe', '2026-11-21', '2026-11-21', 'F', 13, 100.00, 0, 0, 0, "
            "100.00, "
            "0, NULL, NULL, 'M')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.devolucao_cliente (id_devolucao_cliente, sequencial_nota_entrada, "
            "sequencial_transportadora, tipo_frete) VALUES (9903, 990301, 103, 'C'), (9904, 990302, NULL, "
            "'C')"));
        Sql(QStringLiteral("INSERT INTO xelpa_ven.devolucao_cliente_nota (id_devolucao_cliente, "
                           "sequencial_nota_saida) VALUES (9903, 990300)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.devolucao_cliente_item (id_devolucao_cliente_item, id_devolucao_cliente, "
            "sequencial_produto, quantidade, peso, valor_unitario, codigo_natureza_operacao, "
            "situacao_tributaria_icms, situacao_tributaria_pis, situacao_tributaria_cofins, "
            "base_calculo_icms, "
            "aliquota_icms, valor_icms) SELECT 99031, 9903, sequencial_produto, 2, 48.5, 20, 3201, '000', "
            "'07', "
            "'07', 970.00, 12, 116.40 FROM xelpa_ven.produto WHERE codigo_produto = '007001'"));
    }
};

} // namespace

TEST_F(OrigemDevolucaoNFeTest, AReturnFromAbroadMatchesItsGoldenFileAndOneWithoutCarrierIsMissing) {
    Registro registro;
    Gera(QStringLiteral("DS"), {kDevolucaoExterior, kDevolucaoSemTransportadora}, registro);
    ASSERT_EQ(Arquivos().size(), 1);
    const QByteArray exterior = Golden(QStringLiteral("nota_devolucao_cliente.txt"),
                                       text::ToWindows1252(Armazenado(kDevolucaoExterior)));
    ASSERT_FALSE(exterior.isEmpty());
    EXPECT_EQ(text::ToWindows1252(Armazenado(kDevolucaoExterior)), exterior);
    EXPECT_EQ(Conteudo(Arquivos().first()), QByteArrayLiteral("NOTA FISCAL|1|\r") +
                                                exterior.mid(QByteArrayLiteral("NOTA FISCAL|1|\r").size()));

    // The return without a carrier: no text, and listed in the missing-documents dialog.
    EXPECT_TRUE(Armazenado(kDevolucaoSemTransportadora).isNull());
    EXPECT_EQ(
        registro.faltantes,
        (QList<QStringList>{{QString::number(kDevolucaoSemTransportadora), QStringLiteral("Nota: 000001702"),
                             QStringLiteral("Série: 001"),
                             QStringLiteral("Destinatário: 301 - Supermercado Bom Preço Londrina Lt")}}));

    const QStringList registros = Registros(Armazenado(kDevolucaoExterior));
    // Abroad: no tax id, the city code 9999999, "Exterior", "EX", the country's code and name.
    EXPECT_TRUE(registros.contains(QStringLiteral("E03||")));
    EXPECT_TRUE(registros.contains(
        QStringLiteral("E05|Avenida Italia|4100| |Malvin|9999999|Exterior|EX| |8451|URUGUAI|9826001234|")))
        << registros.join(u'\n').toStdString();
    // The returned invoice by its key, and the introduction of the observation right after the
    // document's own observation.
    EXPECT_TRUE(registros.contains(QStringLiteral("B13|41261011222333000181550010000023001990300005|")));
    EXPECT_TRUE(registros.last().endsWith(
        QStringLiteral("|Devolucao poravariaEntrada devolucao referente a: Nota fiscal Nro. 2300 emitida em: "
                       "20/10/2026|")))
        << registros.last().toStdString();
    // The returned weight is the quantity and the value.
    EXPECT_TRUE(
        registros.contains(QStringLiteral("I|007001| |CARNE BOVINA DIANTEIRO CONGELADO| | | "
                                          "|3201|KG|48.5000|20.0000|970.00| |KG|48.5000|20.0000| | | |")))
        << registros.join(u'\n').toStdString();
}

// An agriculture company issues to the farm the document names, before any rule of the customer's.
TEST_F(OrigemDevolucaoNFeTest, AnAgricultureCompanyIssuesToTheFarmTheDocumentNames) {
    NaFazenda(QStringLiteral("xelpa_mat.nota_entrada"), QStringLiteral("sequencial_nota_entrada"),
              kDevolucaoExterior);
    Registro registro;
    Gera(QStringLiteral("DS"), {kDevolucaoExterior}, registro);
    ConfereFazenda(Registros(Armazenado(kDevolucaoExterior)));
}
