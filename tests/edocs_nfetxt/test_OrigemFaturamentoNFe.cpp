// The text sources of invoiced sales: a sale with batches, a delivery place and the producer
// statement against its golden file byte for byte, a sale to a customer abroad (no tax id, the
// city code 9999999, "Exterior", "EX"), and no producer statement when the company does not print
// it.

#include "NFeFixture.h"

#include "platform/text/Windows1252.h"

#include <gtest/gtest.h>

using namespace nfetexto;

namespace {

// Invoice 990401: romaneio 9904 to the supermarket of Londrina, order 9904 with its delivery place,
// a product in two batches. Invoice 990402: the same romaneio, to a customer in Uruguay.
constexpr int kVenda = 990401;
constexpr int kVendaExterior = 990402;

// Fixture for the invoiced sales: SetUp stores the two sales with what their records draw on, from
// customers, orders and romaneio to batches and taxes. A test changes settings or rows after SetUp
// and before Gera, since the text is built from the rows as Gera finds them.
class OrigemFaturamentoNFeTest : public NFeTextoTest {
protected:
    void SetUp() override {
        NFeTextoTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that call, so it has to be looked at
        // here. Without this return the inserts below would still run without the setup they build
        // on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The statement is switched on here and its name has accents on purpose: the records are
        // expected to read "Frigorifico Demonstracao". The test without the statement turns only
        // the flag back to 0.
        Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET imprime_produtor_nfe = 1, nome_produtor_nfe = "
                           "'Frigorífico Demonstração', exibe_peso_nfe_saida = 1 WHERE codigo_empresa = 1"));
        Sql(QStringLiteral("UPDATE xelpa_fis.empresa SET sif = '4321' WHERE codigo_empresa = 1"));
        // The country has three different numbers, so the expected text tells them apart: the
        // entity below refers to it by id_pais 9903, and the address record must show codigo_bacen
        // 8451, not 598.
        Sql(QStringLiteral("INSERT INTO xelpa_fis.pais (id_pais, codigo_pais, codigo_bacen, nome) VALUES "
                           "(9903, 598, 8451, 'Uruguai')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, ativa, "
            "endereco, "
            "numero, bairro, cidade, codigo_pais) VALUES (9903, 9903, 'Carnes del Plata S.A.', 'E', 1, "
            "'Avenida Italia', '4100', 'Malvin', 'Montevideo', 9903)"));
        // The tax id is NULL and the city is a real name. The expected records leave E03 empty and
        // put "Exterior" where "Montevideo" would stand, while street, number and district stay as
        // stored.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, cgc, tipo_pessoa, id_entidade, "
            "endereco, "
            "numero, bairro, cidade, uf) VALUES (9903, 'Carnes del Plata S.A.', NULL, 'E', 9903, "
            "'Avenida Italia', '4100', 'Malvin', 'Montevideo', 'EX')"));
        Sql(QStringLiteral("INSERT INTO xelpa_ven.categoria_pedido (sequencial_categoria_pedido, descricao, "
                           "calcula_icms_sobre_frete, categoria_serosa) VALUES (9904, 'Venda', 1, 0)"));
        Sql(QStringLiteral("INSERT INTO xelpa_rh.funcionario (codigo_funcionario, nome) VALUES (9904, "
                           "'Valdir Motorista')"));
        // The seal number is expected twice in the text: as its own X33 record and in the
        // observations after "Nro lacre:". The driver's name gets there through codigo_motorista
        // 9904.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa, sequencial_transportadora, "
            "codigo_motorista, placa_veiculo, uf_placa, numero_lacre) VALUES (9904, 1, 103, 9904, "
            "'QWE-9R87', "
            "'PR', 'L-5521')"));
        // The street is stored with an accent and the city in capitals. The G record is expected
        // to read "Rua Para" and "Londrina", so neither is a plain copy of this row.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.local_entrega (sequencial_local_entrega, endereco, numero, bairro, "
            "cidade, "
            "codigo_cidade, uf, cep) VALUES (9904, 'Rua Pará', '88', 'Centro', 'LONDRINA', 4113700, 'PR', "
            "'86010-000')"));
        // Both orders are on romaneio 9904, but only 9904 has a delivery place. Its number 44001
        // and loading order 3 are the "Nro pedido" and "Seq." of the expected observations.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, "
            "sequencial_romaneio, sequencial_local_entrega, ordem_carregamento) VALUES (9904, 44001, 1, 301, "
            "9904, "
            "9904, 3), (9905, 44002, 1, 9903, 9904, NULL, 4)"));
        // The totals follow from the items below: 61 kg at 20.00 is 1220.00 and 20 kg at 20.00 is
        // 400.00. The origin 'F' stored here is also the origin the tests pass to Gera.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, especie, serie, "
            "data_emissao, "
            "data_saida, codigo_empresa, codigo_cliente, valor_total, situacao, sequencial_romaneio, "
            "sequencial_pedido, sequencial_categoria_pedido, tipo_frete, quantidade_volumes, "
            "especie_volumes, "
            "peso_liquido, peso_bruto, total_produtos, observacoes_adicionais, origem) VALUES "
            "(990401, 2401, 'NFe', '1', '2026-11-25', '2026-11-25', 1, 301, 1220.00, 'F', 9904, 9904, 9904, "
            "'C', 4, "
            "'CAIXA', 60.5, 64, 1220.00, NULL, 'F'), "
            "(990402, 2402, 'NFe', '1', '2026-11-25', '2026-11-25', 1, 9903, 400.00, 'F', 9904, 9905, 9904, "
            "'C', 1, "
            "'CAIXA', 20, 21, 400.00, 'Exportação direta', 'F')"));
        // The product's key is looked up by its code, so if product 007001 did not exist the
        // statement would insert no items and raise no error. The ICMS of the first sale is 12% of
        // 1220.00, which is 146.40; the sale abroad has no ICMS amounts.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, "
            "sequencial_produto, quantidade, valor_unitario, peso, codigo_unidade_medida, "
            "codigo_natureza_operacao, "
            "situacao_tributaria_icms, situacao_tributaria_pis, situacao_tributaria_cofins, modalidade_icms, "
            "base_calculo_icms, aliquota_icms, valor_icms) "
            "SELECT 99040101, 990401, sequencial_produto, 4, 20, 61, NULL, 5101, '000', '07', '07', 3, "
            "1220.00, "
            "12, 146.40 FROM xelpa_ven.produto WHERE codigo_produto = '007001' UNION ALL "
            "SELECT 99040201, 990402, sequencial_produto, 1, 20, 20, NULL, 7101, '041', '08', '08', NULL, "
            "NULL, "
            "NULL, NULL FROM xelpa_ven.produto WHERE codigo_produto = '007001'"));
        // The two batches add up to the item's 61 kg (30 + 31). They make the one item of the sale
        // come out as two H records; the sale abroad has no batch rows and keeps its single item.
        Sql(QStringLiteral("INSERT INTO xelpa_ven.item_saida_produto_lote (id_item_saida_produto, "
                           "id_item_saida_produto_lote, "
                           "peso) VALUES (99040101, 1, 30), (99040101, 2, 31)"));
        // Both descriptions are filled in, so the test can show which one is chosen: the sale
        // abroad must carry the export description.
        Sql(QStringLiteral(
            "UPDATE xelpa_ven.produto SET descricao_faturamento = 'PICANHA BOVINA RESFRIADA', "
            "descricao_exportacao = 'CHILLED BEEF RUMP', tipo_unidade = 'P', id_classificacao_fiscal = 20 "
            "WHERE codigo_produto = '007001'"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.tributacao_saida (sequencial_nota_saida, codigo_tipo_imposto, "
            "codigo_tipo_tributacao, imposto_debitado, base_calculo, aliquota, codigo_natureza_operacao) "
            "VALUES "
            "(990401, 1, 1, 146.40, 1220.00, 12, 5101), (990402, 1, 2, 0, 0, 0, 7101)"));
    }
};

} // namespace

TEST_F(OrigemFaturamentoNFeTest, InvoicedSalesMatchTheirGoldenFilesByteForByte) {
    Registro registro;
    // Both invoices go through one call, which is what puts them into a single file. A call for
    // each would not exercise the joined header checked further down.
    Gera(QStringLiteral("F"), {kVenda, kVendaExterior}, registro);
    ASSERT_EQ(Arquivos().size(), 1);
    EXPECT_TRUE(registro.faltantes.isEmpty());
    // The romaneio names the file.
    EXPECT_TRUE(Arquivos().first().endsWith(QStringLiteral("(Romaneio_9904).txt")))
        << Arquivos().first().toStdString();
    // The comparison is made on Windows-1252 bytes, not on strings, so a character that the
    // encoding changes or loses would show up as a difference.
    const QByteArray venda =
        Golden(QStringLiteral("nota_venda.txt"), text::ToWindows1252(ArmazenadoSaida(kVenda)));
    const QByteArray exterior = Golden(QStringLiteral("nota_venda_exterior.txt"),
                                       text::ToWindows1252(ArmazenadoSaida(kVendaExterior)));
    // Two empty texts would compare equal. This check stops the test before that could pass for a
    // match.
    ASSERT_FALSE(venda.isEmpty());
    EXPECT_EQ(text::ToWindows1252(ArmazenadoSaida(kVenda)), venda);
    EXPECT_EQ(text::ToWindows1252(ArmazenadoSaida(kVendaExterior)), exterior);
    // A stored text starts with its own header, which counts one invoice. The file has a single
    // header with the count 2, followed by both texts without theirs, so the header's 15 bytes are
    // cut from each golden text before they are joined.
    const QByteArray um = QByteArrayLiteral("NOTA FISCAL|1|\r");
    EXPECT_EQ(Conteudo(Arquivos().first()),
              QByteArrayLiteral("NOTA FISCAL|2|\r") + venda.mid(um.size()) + exterior.mid(um.size()));

    // The records are joined with line feeds so that a pattern such as "\nG|" matches only at the
    // start of a record. The very first record has no line feed before it and cannot be found this
    // way.
    const QStringList registros = Registros(ArmazenadoSaida(kVenda));
    const QString texto = registros.join(u'\n');
    // One item per batch row, the batch's weight as the commercial quantity.
    EXPECT_TRUE(texto.contains(QStringLiteral("\nH|2| |"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("|5101|KG|31.0000|20.0000|1220.00|"))) << texto.toStdString();
    EXPECT_TRUE(
        texto.contains(QStringLiteral("\nG|23678901000132|Rua Para|88| |Centro|4113700|Londrina|PR|")))
        << texto.toStdString();
    // On the list, contains compares whole records, so this fails if the X33 record has anything
    // more or less. The checks on the joined text accept a part of a record.
    EXPECT_TRUE(registros.contains(QStringLiteral("X33|L-5521|")));
    EXPECT_TRUE(registros.last().contains(
        QStringLiteral("MERCADORIA PRODUZIDA POR Frigorifico Demonstracao SIF 4321. "
                       "Romaneio: 9904. Nro pedido: 44001. Seq.: 3. "
                       "Motorista: Valdir Motorista. Nro lacre: L-5521. ")))
        << registros.last().toStdString();

    // Abroad: no tax id, the city code 9999999, "Exterior", "EX"; the export description.
    const QStringList fora = Registros(ArmazenadoSaida(kVendaExterior));
    EXPECT_TRUE(fora.contains(QStringLiteral("E03||")));
    // The country name is stored as "Uruguai" and expected in capitals, here and in the
    // observations.
    EXPECT_TRUE(fora.contains(
        QStringLiteral("E05|Avenida Italia|4100| |Malvin|9999999|Exterior|EX| |8451|URUGUAI||")))
        << fora.join(u'\n').toStdString();
    EXPECT_TRUE(fora.join(u'\n').contains(QStringLiteral("\nI|007001| |CHILLED BEEF RUMP (1)|")));
    EXPECT_TRUE(fora.last().contains(QStringLiteral("Pais destino: URUGUAI. "))) << fora.last().toStdString();
}

TEST_F(OrigemFaturamentoNFeTest, NoProducerStatementWhenTheCompanyDoesNotPrintIt) {
    // Only the flag changes; the producer name and the SIF number from SetUp stay, so a missing
    // statement can be put down to the flag alone.
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET imprime_produtor_nfe = 0 WHERE codigo_empresa = 1"));
    Registro registro;
    Gera(QStringLiteral("F"), {kVenda}, registro);
    const QString z = Registros(ArmazenadoSaida(kVenda)).last();
    EXPECT_FALSE(z.contains(QStringLiteral("MERCADORIA PRODUZIDA POR"))) << z.toStdString();
    // The separator right before "Romaneio" shows that the observations start there, with nothing
    // left where the statement would be. It also proves that the record was written, which the
    // check above would not notice.
    EXPECT_TRUE(z.contains(QStringLiteral("|Romaneio: 9904. "))) << z.toStdString();
}

// A sale below the product's list value states it on the item; a freight with its ICMS stated
// by the parameters states the base, the tax and the rate.
TEST_F(OrigemFaturamentoNFeTest, TheListValueAndTheFreightIcmsAreStatedWhenConfigured) {
    // The setting selects price table 2 for the list value and has to be stored before Gera runs.
    Config(QStringLiteral("tabela_pauta"), QStringLiteral("2"));
    // Table 2 gets two prices for the product and table 1 a higher one. The expected 25,00 is the
    // row of table 2 with the lowest id and also its highest price; the 40.0 of table 1 must not
    // be taken.
    Sql(QStringLiteral("INSERT INTO xelpa_ven.tabela_preco_produto (id_tabela_preco_produto, codigo_tabela, "
                       "sequencial_produto, preco) SELECT 9901 + k, t, sequencial_produto, p FROM "
                       "xelpa_ven.produto, (VALUES (0, 2, 25.0), (1, 2, 22.5), (2, 1, 40.0)) v(k, t, p) "
                       "WHERE codigo_produto = '007001'"));
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET imprime_icms_frete_nota = 1, aliquota_frete = 12 "
                       "WHERE codigo_empresa = 1"));
    // With the rate of 12 set above, a freight of 50.00 gives an ICMS of 6.00, the figures
    // expected in the observations.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_saida SET valor_frete = 50 WHERE sequencial_nota_saida = %1")
            .arg(kVenda));
    Registro registro;
    Gera(QStringLiteral("F"), {kVenda}, registro);
    const QStringList registros = Registros(ArmazenadoSaida(kVenda));
    // The item is sold at 20.00, below 25.00. Its two batches give two H records, and the
    // statement is expected on both.
    EXPECT_EQ(Campos(registros, QStringLiteral("H"), 2),
              (QStringList{QStringLiteral("Pauta Fiscal: Prod.: 007001 Valor Pauta: 25,00."),
                           QStringLiteral("Pauta Fiscal: Prod.: 007001 Valor Pauta: 25,00.")}));
    EXPECT_TRUE(registros.last().contains(QStringLiteral(
        "Valor frete: 50,00.  Base Calculo Frete: 50,00 Valor ICMS frete: 6,00 Aliq.: 12,00. ")))
        << registros.last().toStdString();

    // Sold at the list value or above: nothing is stated.
    Sql(QStringLiteral(
            "UPDATE xelpa_ven.item_saida_produto SET valor_unitario = 25 WHERE sequencial_nota_saida = %1")
            .arg(kVenda));
    // Generating the same invoice again must replace its stored text. The price now equals the
    // list value of 25.00, the limit case, and the field falls back to a single space on both
    // records.
    Gera(QStringLiteral("F"), {kVenda}, registro);
    EXPECT_EQ(Campos(Registros(ArmazenadoSaida(kVenda)), QStringLiteral("H"), 2),
              (QStringList{QStringLiteral(" "), QStringLiteral(" ")}));
}

// An agriculture company issues to the farm the document names, before any rule of the customer's.
TEST_F(OrigemFaturamentoNFeTest, AnAgricultureCompanyIssuesToTheFarmTheDocumentNames) {
    // The sale abroad is a telling choice: its customer has special address rules of its own,
    // which must give way to the farm. The row has to be changed before Gera reads it.
    NaFazenda(QStringLiteral("xelpa_mat.nota_saida"), QStringLiteral("sequencial_nota_saida"),
              kVendaExterior);
    Registro registro;
    Gera(QStringLiteral("F"), {kVendaExterior}, registro);
    ConfereFazenda(Registros(ArmazenadoSaida(kVendaExterior)));
}
