// The import save's item steps on the test database: the grid's rows folded into items, the supplier's
// codes, units and tax codes remembered and found again by the next import, each item's values and
// credits, the warehouse and unit checks on both roads, the CT-e freight parameter, the cost rows, the
// purchase-order deliveries and the payables with their numbers, costs and approval.

#include "GravacaoTeste.h"
#include "platform/db/Connection.h"
#include "xml_import/GravacaoItensXml.h"
#include "xml_import/OrdensCompraXml.h"

using namespace xml_import_teste;

namespace {

const QString kSucessoNFe = QStringLiteral("Documento 29248 - Dados Importados com sucesso.");

// The save's database with what the item steps read: a warehouse of the company stocking the two
// materials, their units, the tax situations the credits are decided by, an account and a cost object.
class GravacaoItens : public GravacaoTest {
protected:
    void SetUp() override {
        GravacaoTest::SetUp();
        if (IsSkipped())
            return;
        Comandos(QStringLiteral(R"(
INSERT INTO xelpa_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES (990201, 'Central', 990031),
  (990202, 'Outra', 990031);
INSERT INTO xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('CX', 'Caixa') ON CONFLICT DO NOTHING;
INSERT INTO xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao, aplicacao_direta)
  VALUES (990102, 'Miúdos congelados', 'KG', 'D', 0);
INSERT INTO xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao)
  VALUES (990102, 'KG', 1);
INSERT INTO xelpa_mat.estoque (codigo_almoxarifado, codigo_material, ativo) VALUES (990201, 990101, 1),
  (990201, 990102, 1);
INSERT INTO xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, operacao, codigo_tipo_tributacao)
  VALUES ('00', 'Entrada com crédito', 'E', 1), ('49', 'Outras entradas', 'E', 3)
  ON CONFLICT (codigo_situacao_ipi) DO UPDATE SET codigo_tipo_tributacao = EXCLUDED.codigo_tipo_tributacao;
INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao,
  substituicao_tributaria) VALUES ('040', 'Isenta', 2, 0), ('010', 'Com ST', 1, 1)
  ON CONFLICT (codigo_situacao_tributaria) DO UPDATE SET codigo_tipo_tributacao = EXCLUDED.codigo_tipo_tributacao,
  substituicao_tributaria = EXCLUDED.substituicao_tributaria;
INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao,
  codigo_tipo_tributacao, tributado_aliquota_zero) VALUES ('73', 'Alíquota zero', 'E', 1, 1)
  ON CONFLICT (codigo_situacao_pis_cofins) DO UPDATE SET tributado_aliquota_zero = 1;
INSERT INTO xelpa_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa) VALUES
  (880001, '4101', 'Consumo', 990031), (880002, '4102', 'Manutenção', 990031);
INSERT INTO xelpa_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES (7001, 'Abate', 1);
INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, operacao) VALUES
  (1102, 'Compra para comercialização', 'DE', 'E') ON CONFLICT DO NOTHING;
INSERT INTO xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao)
  VALUES (990101, 'ZZ', 1))"));
    }

    // An item row as the clerk leaves it: the material first (its rule completes the row), then the
    // fields of a plain purchase of 10 KG worth 100, then `campos` over them.
    void Linha(ImportadorXml& i, const QVariantMap& campos = {}) {
        const bool confere = i.Confere;
        i.Confere = false;
        db::MemDataSet& d = i.RxMemoryData;
        d.Append();
        d.FieldByName(QStringLiteral("ProdutoPara"))
            .SetValue(campos.value(QStringLiteral("ProdutoPara"), QStringLiteral("990101")));
        QVariantMap v{{QStringLiteral("ProdutoDe"), QStringLiteral("AB-12")},
                      {QStringLiteral("UnidadeMedida"), QStringLiteral("KG")},
                      {QStringLiteral("UnidadeMaterial"), QStringLiteral("KG")},
                      {QStringLiteral("UnidadeEstoque"), QStringLiteral("KG")},
                      {QStringLiteral("FatorConversao"), QVariant::fromValue(D("1"))},
                      {QStringLiteral("CodigoAlmoxarifado"), 990201},
                      {QStringLiteral("AplicacaoDireta"), 0},
                      {QStringLiteral("CfopDe"), QStringLiteral("5102")},
                      {QStringLiteral("CfopPara"), QStringLiteral("1102")},
                      {QStringLiteral("IcmsDe"), QStringLiteral("000")},
                      {QStringLiteral("IcmsPara"), QStringLiteral("000")},
                      {QStringLiteral("IpiDe"), QString()},
                      {QStringLiteral("IpiPara"), QStringLiteral("49")},
                      {QStringLiteral("CofinsDe"), QStringLiteral("50")},
                      {QStringLiteral("CofinsPara"), QStringLiteral("50")},
                      {QStringLiteral("ProdutoQtde"), QVariant::fromValue(D("10"))},
                      {QStringLiteral("ProdutoValor"), QVariant::fromValue(D("100"))},
                      {QStringLiteral("ProdutoValorLiquido"), QVariant::fromValue(D("100"))}};
        for (auto it = campos.begin(); it != campos.end(); ++it)
            v[it.key()] = it.value();
        v.remove(QStringLiteral("ProdutoPara"));
        const QVariant convertida = v.take(QStringLiteral("QuantidadeConvertida"));
        for (auto it = v.begin(); it != v.end(); ++it)
            d.FieldByName(it.key()).SetValue(it.value());
        d.FieldByName(QStringLiteral("QuantidadeConvertida"))
            .SetValue(convertida.isValid() ? convertida : v.value(QStringLiteral("ProdutoQtde")));
        d.Post();
        i.Confere = confere;
    }

    // The NF-e sample loaded for the batch (or the screen), its payables taken away.
    ImportadorXml& SemTitulos(bool multiCte = true) {
        ImportadorXml& i = Carrega(true, multiCte);
        i.RxMTitulos.EmptyTable();
        return i;
    }

    // The invoice's items, one line each in key order, the columns joined by '|'.
    QString Itens(double nota, const QString& colunas) {
        return Scalar(
            QStringLiteral("SELECT string_agg(concat_ws('|', %1), ',' ORDER BY sequencial_item_entrada) "
                           "FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %2")
                .arg(colunas)
                .arg(nota, 0, 'f', 0));
    }
    QString Tabela(const QString& sql) { return Scalar(sql); }
};

const QVariant kSim = QStringLiteral("True");

QVariant Dv(const char* s) {
    return QVariant::fromValue(D(s));
}

} // namespace

// The rows of a material fold into one item: quantities and values added (the freight too), or the
// ticked row's quantity for the whole group; rows of two shipment invoices stay two items.
TEST_F(GravacaoItens, LinhasAgrupadasPorMaterialENotaDeRemessa) {
    const double remessa = Categoria(990120, QStringLiteral("realizar_apontamento_ret_rem = 1"));
    const struct {
        const char* caso;
        double categoria;
        QVariantMap segunda;
        const char* itens;
    } casos[] = {
        {"added",
         kCategoria,
         {{QStringLiteral("ProdutoQtde"), Dv("5")},
          {QStringLiteral("ProdutoValor"), Dv("60")},
          {QStringLiteral("ValorFrete"), Dv("20")}},
         "15.0000|15.0000|160.00|10.6667|30.00"},
        {"the ticked row's quantity",
         kCategoria,
         {{QStringLiteral("ProdutoQtde"), Dv("5")},
          {QStringLiteral("ProdutoValor"), Dv("60")},
          {QStringLiteral("AgruparMaterial"), kSim}},
         "5.0000|5.0000|160.00|32.0000|10.00"},
        {"two shipment invoices",
         remessa,
         {{QStringLiteral("ProdutoQtde"), Dv("5")},
          {QStringLiteral("ProdutoValor"), Dv("60")},
          {QStringLiteral("SequencialNotaSaida"), 702}},
         "10.0000|10.0000|100.00|10.0000|10.00,5.0000|5.0000|60.00|12.0000|0.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
        ImportadorXml& i = SemTitulos();
        i.vRealizaApontamentoRetornoNotaRemessa = c.categoria == remessa ? 1 : 0;
        QVariantMap primeira{{QStringLiteral("ValorFrete"), Dv("10")}};
        if (c.categoria == remessa)
            primeira.insert(QStringLiteral("SequencialNotaSaida"), 701);
        Linha(i, primeira);
        Linha(i, c.segunda);
        GravacaoImportacaoXml gravacao(i);
        TelaGravacao tela = Tela();
        tela.categoria = c.categoria;
        const ResultadoGravacao r = gravacao.B_GravaClick(tela);
        EXPECT_EQ(S(Itens(r.nota, QStringLiteral("quantidade, quantidade_conversao, valor_mercadoria, "
                                                 "round(valor_unitario_item, 4), valor_frete"))),
                  c.itens);
        EXPECT_EQ(i.RxMemoryDataAux.RecordCount(), c.categoria == remessa ? 2 : 1);
    }
}

// Rows repeating a situation code: the last row that gives it decides, whichever rows decide the other
// tables' codes.
TEST_F(GravacaoItens, UltimaLinhaDeCadaCodigoDecide) {
    {
        ImportadorXml& i = SemTitulos();
        Linha(i, {{QStringLiteral("IpiDe"), QStringLiteral("50")},
                  {QStringLiteral("IpiPara"), QStringLiteral("49")}});
        Linha(i, {{QStringLiteral("IpiDe"), QStringLiteral("99")},
                  {QStringLiteral("IpiPara"), QStringLiteral("00")}});
        Linha(i, {{QStringLiteral("IpiDe"), QStringLiteral("50")},
                  {QStringLiteral("IpiPara"), QStringLiteral("00")}});
        Linha(i, {{QStringLiteral("IpiDe"), QStringLiteral("99")},
                  {QStringLiteral("IpiPara"), QStringLiteral("49")},
                  {QStringLiteral("AgruparMaterial"), kSim}});
        GravacaoImportacaoXml(i).B_GravaClick(Tela());
    }
    EXPECT_EQ(S(Tabela(QStringLiteral(
                  "SELECT string_agg(codigo_situacao_ipi_de || '>' || codigo_situacao_ipi_para, ',' ORDER BY "
                  "codigo_situacao_ipi_de) FROM xelpa_mat.depara_situacao_tributaria_ipi"))),
              "050>000,099>000");
    EXPECT_EQ(S(Tabela(QStringLiteral(
                  "SELECT string_agg(codigo_natureza_operacao_de || '>' || "
                  "codigo_natureza_operacao_para, ',') FROM xelpa_mat.depara_natureza_operacao"))),
              "5102>1102");
}

// A supplier's codes, units and tax codes are stored in the normal form the mapping looks them up by,
// so the next import of the category finds each: "AB-12" and "CD-12" are two products, an empty IPI
// situation is "049" and "4" is "004", the own IPI situation is kept in three characters ("00" is
// "000") and read back as the register's; a ticked row remembers its unit but no tax code, a row without
// unit no conversion.
TEST_F(GravacaoItens, CodigosLembradosSaoEncontradosNaProximaImportacao) {
    {
        ImportadorXml& i = SemTitulos();
        Linha(i, {{QStringLiteral("IpiPara"), QStringLiteral("49")}});
        Linha(i, {{QStringLiteral("ProdutoPara"), QStringLiteral("990102")},
                  {QStringLiteral("ProdutoDe"), QStringLiteral("cd-12 ")},
                  {QStringLiteral("IpiDe"), QStringLiteral("4")},
                  {QStringLiteral("IpiPara"), QStringLiteral("00")},
                  {QStringLiteral("IcmsDe"), QString()},
                  {QStringLiteral("CofinsDe"), QStringLiteral("01")},
                  {QStringLiteral("UnidadeMedida"), QString()}});
        Linha(i, {{QStringLiteral("ProdutoDe"), QStringLiteral("EF-99")},
                  {QStringLiteral("AgruparMaterial"), kSim},
                  {QStringLiteral("UnidadeMedida"), QStringLiteral("cx")},
                  {QStringLiteral("FatorConversao"), Dv("12")},
                  {QStringLiteral("CfopDe"), QStringLiteral("5949")},
                  {QStringLiteral("IpiDe"), QStringLiteral("99")},
                  {QStringLiteral("CofinsDe"), QStringLiteral("99")}});
        GravacaoImportacaoXml(i).B_GravaClick(Tela());
    }
    EXPECT_EQ(S(Tabela(QStringLiteral(
                  "SELECT string_agg(codigo_material_fornecedor || '=' || codigo_material || '/' || "
                  "codigo_unidade_medida, ',' ORDER BY codigo_material_fornecedor) FROM "
                  "xelpa_mat.material_fornecedor "
                  "WHERE codigo_fornecedor = 990011"))),
              "AB-12=990101/KG,CD-12=990102/KG,EF-99=990101/KG");
    EXPECT_EQ(
        S(Tabela(QStringLiteral(
            "SELECT concat_ws(' ', (SELECT string_agg(codigo_natureza_operacao_de || '>' || "
            "codigo_natureza_operacao_para, ',' ORDER BY codigo_natureza_operacao_de) FROM "
            "xelpa_mat.depara_natureza_operacao), "
            "(SELECT string_agg(codigo_st_de || '>' || codigo_st_para, ',' ORDER BY codigo_st_de) "
            "FROM xelpa_mat.depara_situacao_tributaria), "
            "(SELECT string_agg(codigo_situacao_ipi_de || '>' || codigo_situacao_ipi_para, ',' ORDER BY "
            "codigo_situacao_ipi_de) "
            "FROM xelpa_mat.depara_situacao_tributaria_ipi), "
            "(SELECT string_agg(codigo_st_pis_cofins_de || '>' || codigo_st_pis_cofins_para, ',' ORDER BY "
            "codigo_st_pis_cofins_de) "
            "FROM xelpa_mat.depara_st_pis_cofins))"))),
        "5102>1102 000>000 004>000,049>049 01>50,50>50");
    EXPECT_EQ(S(Tabela(QStringLiteral(
                  "SELECT string_agg(codigo_material || unidade_medida_conversao || '=' || "
                  "fator_conversao::float8, "
                  "',' ORDER BY codigo_material, unidade_medida_conversao) FROM xelpa_mat.conversao_unidade "
                  "WHERE codigo_material IN (990101, 990102) AND unidade_medida_conversao <> 'ZZ'"))),
              "990101CX=12,990101KG=1,990102KG=1");

    // The next document of the issuer: its codes as written, the mapping read from the database.
    const QByteArray xml = QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe versao="4.00" Id="NFe42220575277525000178550030000292481295366801">
<ide><mod>55</mod><serie>3</serie><nNF>29248</nNF><dhEmi>2026-07-03T09:00:00-03:00</dhEmi></ide>
<emit><CNPJ>75277525000178</CNPJ><xNome>Frigorifico da Amostra</xNome></emit><dest><CNPJ>44555666000181</CNPJ></dest>
<det nItem="1"><prod><cProd>AB-12</cProd><xProd>Carne</xProd><CFOP>5102</CFOP><uCom>KG</uCom><qCom>1</qCom><vUnCom>1</vUnCom><vProd>1.00</vProd></prod>
<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>1.00</vBC><pICMS>12.00</pICMS><vICMS>0.12</vICMS></ICMS00></ICMS></imposto></det>
<det nItem="2"><prod><cProd>CD-12</cProd><xProd>Miúdos</xProd><CFOP>5102</CFOP><uCom>KG</uCom><qCom>1</qCom><vUnCom>1</vUnCom><vProd>1.00</vProd></prod>
<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>1.00</vBC><pICMS>12.00</pICMS><vICMS>0.12</vICMS></ICMS00></ICMS>
<IPI><cEnq>999</cEnq><IPINT><CST>04</CST></IPINT></IPI>
<PIS><PISNT><CST>01</CST></PISNT></PIS><COFINS><COFINSNT><CST>01</CST></COFINSNT></COFINS></imposto></det>
<total><ICMSTot><vProd>2.00</vProd><vNF>2.00</vNF></ICMSTot></total></infNFe></NFe></nfeProc>)");
    fonte.mapeamentoDoBanco = true;
    ImportadorXml& j = Carrega(true, true, xml);
    j.DataEntrada = QDate::currentDate();
    j.SaidaCategoria(kCategoria);
    QStringList linhas;
    db::MemDataSet& d = j.RxMemoryData;
    d.SetIndexFieldNames(QStringLiteral("ProdutoDe"));
    for (d.First(); !d.Eof(); d.Next())
        linhas << QStringList{d.FieldByName(QStringLiteral("ProdutoPara")).AsString(),
                              d.FieldByName(QStringLiteral("CfopPara")).AsString(),
                              d.FieldByName(QStringLiteral("IcmsPara")).AsString(),
                              d.FieldByName(QStringLiteral("IpiPara")).AsString(),
                              d.FieldByName(QStringLiteral("CofinsPara")).AsString()}
                      .join(QLatin1Char('|'));
    EXPECT_EQ(linhas, (QStringList{"990101|1102|000|49|", "990102|1102|000|00|50"}));
}

// A remembered mapping is written only where the clerk changed it in this import: what another
// import re-mapped meanwhile for the codes this one found remembered and kept stays, and a code
// the clerk changed here is remembered as changed.
TEST_F(GravacaoItens, MapeamentoRefeitoNoMeioNaoEDesfeito) {
    Sql(QStringLiteral("UPDATE xelpa_mat.material SET aplicacao_direta = 0 WHERE codigo_material = 990101"));
    {
        ImportadorXml& i = SemTitulos();
        Linha(i);
        Linha(i, {{QStringLiteral("ProdutoPara"), QStringLiteral("990102")},
                  {QStringLiteral("ProdutoDe"), QStringLiteral("CD-12")}});
        GravacaoImportacaoXml(i).B_GravaClick(Tela());
    }
    const auto lembrados = [this] {
        return S(Tabela(QStringLiteral(
            "SELECT concat_ws(' ', (SELECT string_agg(codigo_material_fornecedor || '=' || codigo_material, "
            "',' "
            "ORDER BY codigo_material_fornecedor) FROM xelpa_mat.material_fornecedor WHERE codigo_fornecedor "
            "= "
            "990011), (SELECT string_agg(codigo_st_de || '>' || codigo_st_para, ',' ORDER BY codigo_st_de) "
            "FROM xelpa_mat.depara_situacao_tributaria), (SELECT string_agg(codigo_situacao_ipi_de || '>' || "
            "codigo_situacao_ipi_para, ',' ORDER BY codigo_situacao_ipi_de) FROM "
            "xelpa_mat.depara_situacao_tributaria_ipi), (SELECT string_agg(codigo_st_pis_cofins_de || '>' || "
            "codigo_st_pis_cofins_para, ',' ORDER BY codigo_st_pis_cofins_de) FROM "
            "xelpa_mat.depara_st_pis_cofins))")));
    };
    ASSERT_EQ(lembrados(), "AB-12=990101,CD-12=990102 000>000 049>49 50>50");

    // The next document of the issuer, mapped from what is remembered.
    const QByteArray xml = QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe versao="4.00" Id="NFe42220575277525000178550030000292491295366809">
<ide><mod>55</mod><serie>3</serie><nNF>29249</nNF><dhEmi>2026-07-03T09:00:00-03:00</dhEmi></ide>
<emit><CNPJ>75277525000178</CNPJ><xNome>Frigorifico da Amostra</xNome></emit><dest><CNPJ>44555666000181</CNPJ></dest>
<det nItem="1"><prod><cProd>AB-12</cProd><xProd>Carne</xProd><CFOP>5102</CFOP><uCom>KG</uCom><qCom>1</qCom><vUnCom>1</vUnCom><vProd>1.00</vProd></prod>
<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>1.00</vBC><pICMS>12.00</pICMS><vICMS>0.12</vICMS></ICMS00></ICMS>
<PIS><PISNT><CST>50</CST></PISNT></PIS><COFINS><COFINSNT><CST>50</CST></COFINSNT></COFINS></imposto></det>
<det nItem="2"><prod><cProd>CD-12</cProd><xProd>Miúdos</xProd><CFOP>5102</CFOP><uCom>KG</uCom><qCom>1</qCom><vUnCom>1</vUnCom><vProd>1.00</vProd></prod>
<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>1.00</vBC><pICMS>12.00</pICMS><vICMS>0.12</vICMS></ICMS00></ICMS>
<PIS><PISNT><CST>50</CST></PISNT></PIS><COFINS><COFINSNT><CST>50</CST></COFINSNT></COFINS></imposto></det>
<total><ICMSTot><vProd>2.00</vProd><vNF>2.00</vNF></ICMSTot></total></infNFe></NFe></nfeProc>)");
    fonte.mapeamentoDoBanco = true;
    ImportadorXml& j = Carrega(true, true, xml);
    j.DataEntrada = QDate::currentDate();
    j.SaidaCategoria(kCategoria);
    // Meanwhile another import re-maps the product AB-12 and the situations the document uses.
    Sql(QStringLiteral("UPDATE xelpa_mat.material_fornecedor SET codigo_material = 990102 "
                       "WHERE codigo_fornecedor = 990011 AND codigo_material_fornecedor = 'AB-12'"));
    Sql(QStringLiteral("UPDATE xelpa_mat.depara_situacao_tributaria SET codigo_st_para = '040'"));
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.depara_situacao_tributaria_ipi SET codigo_situacao_ipi_para = '00'"));
    Sql(QStringLiteral("UPDATE xelpa_mat.depara_st_pis_cofins SET codigo_st_pis_cofins_para = '73'"));
    // This clerk keeps AB-12 and the situations as mapped, and changes CD-12's material.
    db::MemDataSet& d = j.RxMemoryData;
    ASSERT_TRUE(d.Locate(QStringLiteral("ProdutoDe"), QStringLiteral("CD-12")));
    ASSERT_EQ(S(d.FieldByName(QStringLiteral("ProdutoPara")).AsString()), "990102");
    d.Edit();
    d.FieldByName(QStringLiteral("ProdutoPara")).SetAsString(QStringLiteral("990101"));
    d.Post();
    GravacaoImportacaoXml(j).B_GravaClick(Tela());
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE nota_entrada = 29249")),
              1);
    EXPECT_EQ(lembrados(), "AB-12=990102,CD-12=990101 000>040 049>00 50>73");
}

// Each item's values and credits: the net value and the total with the IPI, a zero base filled with
// the value less the discount plus expenses and freight, the credits each situation allows, a
// quantity of zero.
TEST_F(GravacaoItens, ValoresECreditosDoItem) {
    const double complemento = Categoria(990121, QStringLiteral("nota_complemento = 1"));
    const QString colunas = QStringLiteral(
        "valor_mercadoria, valor_total, valor_ipi, credita_ipi, base_calculo_ipi, valor_ipi_nfe, "
        "credita_icms, "
        "valor_icms_nfe, base_calculo_icms, credita_icms_st, credita_pis, aliquota_pis, base_calculo_pis, "
        "valor_pis_nfe, aliquota_cofins, valor_cofins_nfe, quantidade, round(valor_unitario, 2)");
    const struct {
        const char* caso;
        QVariantMap campos;
        const char* item;
        double categoria = kCategoria;
    } casos[] = {
        {"discount and IPI",
         {{QStringLiteral("DescontoItem"), Dv("10")},
          {QStringLiteral("ValorIPI"), Dv("5")},
          {QStringLiteral("IpiPara"), QStringLiteral("00")}},
         "90.00|95.00|5.00|1|90.00|5.00|1|0.00|90.00|0|1|0.0000|90.00|0.00|0.0000|0.00|10.0000|10.00"},
        {"discount without IPI",
         {{QStringLiteral("DescontoItem"), Dv("10")}},
         "90.00|90.00|0.00|0|0.00|0.00|1|0.00|90.00|0|1|0.0000|90.00|0.00|0.0000|0.00|10.0000|10.00"},
        {"IPI on the filled base",
         {{QStringLiteral("ProdutoValor"), Dv("200")},
          {QStringLiteral("ValorFrete"), Dv("20")},
          {QStringLiteral("AliquotaIPI"), Dv("10")},
          {QStringLiteral("IpiPara"), QStringLiteral("00")},
          {QStringLiteral("AliquotaIcms"), Dv("12")},
          {QStringLiteral("ValorIcms"), Dv("26.40")},
          {QStringLiteral("BaseCalculoIcms"), Dv("220")}},
         "200.00|200.00|0.00|1|220.00|22.00|1|26.40|220.00|0|1|0.0000|220.00|0.00|0.0000|0.00|10.0000|20.00"},
        {"IPI of a situation without credit",
         {{QStringLiteral("ValorIPI"), Dv("7")}, {QStringLiteral("AliquotaIPI"), Dv("10")}},
         "100.00|107.00|7.00|0|0.00|7.00|1|0.00|100.00|0|1|0.0000|100.00|0.00|0.0000|0.00|10.0000|10.00"},
        {"ICMS exempt, substitution credit",
         {{QStringLiteral("IcmsPara"), QStringLiteral("040")}, {QStringLiteral("ValorIcms"), Dv("12")}},
         "100.00|100.00|0.00|0|0.00|0.00|0|0.00|100.00|0|1|0.0000|100.00|0.00|0.0000|0.00|10.0000|10.00"},
        {"ICMS with substitution",
         {{QStringLiteral("IcmsPara"), QStringLiteral("010")},
          {QStringLiteral("ValorIcms"), Dv("12")},
          {QStringLiteral("AliquotaIcms"), Dv("12")}},
         "100.00|100.00|0.00|0|0.00|0.00|1|12.00|100.00|1|1|0.0000|100.00|0.00|0.0000|0.00|10.0000|10.00"},
        {"PIS and COFINS on the filled base",
         {{QStringLiteral("AliquotaPis"), Dv("1.65")}, {QStringLiteral("AliquotaCofins"), Dv("7.6")}},
         "100.00|100.00|0.00|0|0.00|0.00|1|0.00|100.00|0|1|1.6500|100.00|1.65|7.6000|7.60|10.0000|10.00"},
        {"PIS and COFINS at rate zero",
         {{QStringLiteral("CofinsPara"), QStringLiteral("73")},
          {QStringLiteral("AliquotaPis"), Dv("1.65")},
          {QStringLiteral("ValorPIS"), Dv("1.65")},
          {QStringLiteral("AliquotaCofins"), Dv("7.6")}},
         "100.00|100.00|0.00|0|0.00|0.00|1|0.00|100.00|0|0|0.0000|100.00|0.00|0.0000|0.00|10.0000|10.00"},
        {"quantity zero of a complement",
         {{QStringLiteral("QuantidadeConvertida"), Dv("0")}},
         "100.00|100.00|0.00|0|0.00|0.00|1|0.00|100.00|0|1|0.0000|100.00|0.00|0.0000|0.00|0.0000|100.00",
         complemento},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
        ImportadorXml& i = SemTitulos();
        Linha(i, c.campos);
        TelaGravacao tela = Tela();
        tela.categoria = c.categoria;
        const ResultadoGravacao r = GravacaoImportacaoXml(i).B_GravaClick(tela);
        EXPECT_EQ(S(Itens(r.nota, colunas)), c.item);
    }
}

// A warehouse the material may not use stops the save before anything is written: on screen a
// dialog, on the batch road the save's error; so does a unit that does not exist.
TEST_F(GravacaoItens, AlmoxarifadoEUnidadeConferidosAntesDaGravacao) {
    const QString almoxarifado = QStringLiteral(
        "ATENÇÃO: O almoxarifado 990202 não está permitido para o material/produto 990101!\r\nVerifique no "
        "Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.");
    for (const bool batch : {false, true}) {
        ImportadorXml& i = SemTitulos(batch);
        Linha(i, {{QStringLiteral("CodigoAlmoxarifado"), 990202}});
        if (!batch)
            dialogs.Expect(almoxarifado);
        EXPECT_EQ(S(Recusa([&] { GravacaoImportacaoXml(i).B_GravaClick(Tela()); })),
                  batch ? S(QStringLiteral("Erro ao importar nota 29248 - ") + almoxarifado) : "<abort>");
        EXPECT_EQ(Notas(), 0);
    }
    ImportadorXml& i = SemTitulos();
    Linha(i, {{QStringLiteral("UnidadeMaterial"), QStringLiteral("ZZ")}});
    EXPECT_EQ(S(Recusa([&] { GravacaoImportacaoXml(i).B_GravaClick(Tela()); })),
              "Erro ao importar nota 29248 - Unidade de Medida informada não existe! Por Favor verifique!");
    EXPECT_EQ(Notas(), 0);
}

// A CT-e's item takes the invoice's total as its ICMS and IPI base, and its freight mapping is
// remembered for the category; each import remembers its own (no flag of the module stops a second
// one), and a category that has one gets no other.
TEST_F(GravacaoItens, CteGuardaOParametroDeFretePorImportacao) {
    const double outra = Categoria(990122, QString());
    const QString parametros =
        QStringLiteral("SELECT string_agg(concat_ws('|', sequencial_categoria_entrada, "
                       "material_descricao_de, codigo_material, "
                       "unidade_medida, cst_icms, aliquota_icms, cst_ipi, cst_pis_cofins), ',' ORDER BY 1) "
                       "FROM xelpa_mat.parametro_import_xml_cte");
    for (const double categoria : {kCategoria, outra, kCategoria}) {
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
        ImportadorXml& i = Carrega(false, true);
        i.RxMemoryDocRelacionados.EmptyTable();
        i.RxMTitulos.EmptyTable();
        Linha(i, {{QStringLiteral("ProdutoDe"), QString()},
                  {QStringLiteral("ProdutoDescricao"), QStringLiteral("frete")},
                  {QStringLiteral("ProdutoQtde"), Dv("1")},
                  {QStringLiteral("CfopDe"), QStringLiteral("5353")},
                  {QStringLiteral("CfopPara"), QStringLiteral("1353")},
                  {QStringLiteral("AliquotaIcms"), Dv("12")},
                  {QStringLiteral("AliquotaIPI"), Dv("1")},
                  {QStringLiteral("IpiPara"), QStringLiteral("00")}});
        TelaGravacao tela = Tela();
        tela.categoria = categoria;
        const ResultadoGravacao r = GravacaoImportacaoXml(i).B_GravaClick(tela);
        EXPECT_EQ(S(Itens(r.nota, QStringLiteral("base_calculo_icms, base_calculo_ipi, valor_ipi_nfe"))),
                  "100.00|100.00|1.00");
    }
    EXPECT_EQ(S(Tabela(parametros)),
              "990101|FRETE|990101|KG|000|12.0000|00|50,990122|FRETE|990101|KG|000|12.0000|00|50");
}

// The cost rows of an item of direct application, a row without cost object written with none; the
// payables in due-date order numbered -1, -2, -3 by it, their values as the rows hold them, the
// invoice's cost shared out over each of them, and the one marked approved approved inside the
// replication mode.
TEST_F(GravacaoItens, CustosETitulosDaNota) {
    // Each approval notes whether the replication mode was on.
    Sql(QStringLiteral(R"(
CREATE FUNCTION public.anota_aprovacao() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.situacao_aprovacao = 'A' THEN
    INSERT INTO public.aprovacoes VALUES (NEW.sequencial_titulo_pagar, current_setting('xelpa.replicacao', true));
  END IF;
  RETURN NEW;
END $$)"));
    Comandos(QStringLiteral(R"(
UPDATE xelpa.config_xelpa SET inicio_baixa_oc_fechamento = NULL;
INSERT INTO xelpa_mat.parametro_materiais (codigo_empresa, sequencial_especie_default) VALUES (990031, 3);
INSERT INTO xelpa_fin.parametro_local_cobranca (usuario, codigo_empresa, codigo_empresa_local)
  VALUES (upper(session_user), 990031, 990032);
CREATE TABLE public.aprovacoes (titulo numeric, replicacao text);
CREATE TRIGGER anota_aprovacao AFTER UPDATE ON xelpa_fin.titulo_pagar FOR EACH ROW
  EXECUTE FUNCTION public.anota_aprovacao())"));
    ImportadorXml& i = SemTitulos(false);
    i.ValorTotal = QStringLiteral("100.00");
    Linha(i, {{QStringLiteral("AplicacaoDireta"), 1}});
    for (const auto& [conta, objeto, valor] :
         {std::tuple{"4101", "7001", "60.00"}, std::tuple{"4102", "", "40.00"}}) {
        db::MemDataSet& c = i.RxMDistribuicaoCusto;
        c.Append();
        c.FieldByName(QStringLiteral("ProdutoPara")).SetAsString(QStringLiteral("990101"));
        c.FieldByName(QStringLiteral("CodigoContaContabil")).SetAsString(QLatin1String(conta));
        if (*objeto)
            c.FieldByName(QStringLiteral("CodigoObjetoCusto")).SetAsString(QLatin1String(objeto));
        c.FieldByName(QStringLiteral("Valor")).SetAsBCD(D(valor));
        c.Post();
    }
    for (const auto& [dia, valor, aprovado] :
         {std::tuple{3, "33.33", 1}, std::tuple{1, "23.45", 0}, std::tuple{2, "43.22", 0}}) {
        db::MemDataSet& t = i.RxMTitulos;
        t.Append();
        t.FieldByName(QStringLiteral("Fornecedor")).SetAsFloat(kFornecedor);
        t.FieldByName(QStringLiteral("DataVencimento")).SetAsDate(QDate(2026, 9, dia));
        t.FieldByName(QStringLiteral("Valor")).SetAsBCD(D(valor));
        t.FieldByName(QStringLiteral("Aprovado")).SetAsInteger(aprovado);
        t.Post();
    }
    dialogs.Expect(kSucessoNFe);
    const ResultadoGravacao r = GravacaoImportacaoXml(i).B_GravaClick(Tela());
    const QString n = QString::number(qint64(r.nota));
    EXPECT_EQ(
        S(Tabela(QStringLiteral(
                     "SELECT string_agg(concat_ws('|', codigo_material, codigo_almoxarifado, codigo_empenho, "
                     "coalesce(codigo_objeto_custo::text, '-'), valor), ',' ORDER BY "
                     "id_objeto_custo_item_entrada) "
                     "FROM xelpa_mat.objeto_custo_item_entrada WHERE sequencial_nota_entrada = %1")
                     .arg(n))),
        "990101|990201|4101|7001|60.00,990101|990201|4102|-|40.00");
    EXPECT_EQ(
        S(Tabela(
            QStringLiteral(
                "SELECT string_agg(concat_ws('|', numero_titulo, data_vencimento::date, valor, "
                "codigo_fornecedor, "
                "sequencial_especie_titulo, origem, codigo_empresa, codigo_empresa_local, codigo_indice, "
                "numero_titulo_banco, coalesce(situacao_aprovacao, '-'), data_emissao::date = current_date), "
                "',' ORDER BY data_vencimento) FROM xelpa_fin.titulo_pagar WHERE sequencial_nota_entrada = "
                "%1")
                .arg(n))),
        "29248-1|2026-09-01|23.45|990011|3|M|990031|990032|1|.|-|t,"
        "29248-2|2026-09-02|43.22|990011|3|M|990031|990032|1|.|-|t,"
        "29248-3|2026-09-03|33.33|990011|3|M|990031|990032|1|.|A|t");
    // Each payable's shares of the invoice's cost add up to it, the last group taking the rounding.
    EXPECT_EQ(
        S(Tabela(QStringLiteral(
                     "SELECT string_agg(t.numero_titulo || ':' || c.codigo_empenho || '=' || c.valor, ',' "
                     "ORDER BY t.numero_titulo, c.codigo_empenho) FROM xelpa_fin.custo_titulo_pagar c "
                     "JOIN xelpa_fin.titulo_pagar t ON t.sequencial_titulo_pagar = c.sequencial_titulo_pagar "
                     "WHERE t.sequencial_nota_entrada = %1")
                     .arg(n))),
        "29248-1:4101=14.07,29248-1:4102=9.38,29248-2:4101=25.93,29248-2:4102=17.29,"
        "29248-3:4101=20.00,29248-3:4102=13.33");
    EXPECT_EQ(S(Tabela(QStringLiteral("SELECT string_agg(replicacao, ',') FROM public.aprovacoes"))), "S");
}

// An item of direct application without distribution rows, with a direct order listed: the save
// shares its value out by the order's cost lines (three quarters and a quarter), checks it and
// writes those cost rows; with a plain order the rows come from its requisitions.
TEST_F(GravacaoItens, DistribuicaoDasOrdensGeradaPelaGravacao) {
    Comandos(QStringLiteral(R"(
INSERT INTO xelpa_ger.empenho (codigo_empenho, descricao, ativo) VALUES (4101, 'Material de consumo', 1),
  (4102, 'Manutenção industrial', 1);
INSERT INTO xelpa_rh.funcionario (codigo_funcionario, nome, username) VALUES (990701, 'Usuário', session_user);
INSERT INTO xelpa_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario) VALUES (7001, 990701);
INSERT INTO xelpa_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo) VALUES (880001, 7001);
INSERT INTO xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, codigo_fornecedor,
  codigo_empresa, data_emissao, enviada, aprovado, direta, valor_total) VALUES
  (2026, 1, 'OC-0001', 990011, 990031, '2026-06-01', 1, 'S', 1, 100),
  (2026, 2, 'OC-0002', 990011, 990031, '2026-06-01', 1, 'S', 0, 100);
INSERT INTO xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,
  quantidade, quantidade_recebida, valor_unitario, valor_total, aprovado) VALUES
  (990801, 2026, 1, 990101, 10, 0, 10, 100, 1), (990802, 2026, 2, 990101, 10, 0, 10, 100, 1);
INSERT INTO xelpa_mat.item_compra_custo (id_item_compra, codigo_empenho, codigo_objeto_custo, valor) VALUES
  (990801, 4101, 7001, 300), (990801, 4102, NULL, 100);
INSERT INTO xelpa_mat.solicitacao_compra (id_item_compra, codigo_empenho, codigo_objeto_custo, tipo,
  codigo_almoxarifado) VALUES (990802, 4102, NULL, 2, 990201))"));
    const struct {
        const char* ordem;
        const char* custos;
    } casos[] = {
        {"2026/1", "990101|990201|4101|7001|75.00,990101|990201|4102|-|25.00"},
        {"2026/2", "990101|990201|4102|-|100.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ordem);
        Comandos(QStringLiteral(
            "DELETE FROM xelpa_mat.ordem_compra_entregue;\nDELETE FROM xelpa_mat.nota_entrada"));
        ImportadorXml& i = SemTitulos(false);
        ASSERT_TRUE(i.Ordens().AdicionaOrdem(QLatin1String(c.ordem)));
        Linha(i, {{QStringLiteral("AplicacaoDireta"), 1}});
        ASSERT_TRUE(i.RxMDistribuicaoCusto.IsEmpty());
        dialogs.Expect(kSucessoNFe);
        const ResultadoGravacao r = GravacaoImportacaoXml(i).B_GravaClick(Tela());
        EXPECT_EQ(i.Ordens().ordemCompraDireta, QLatin1String(c.ordem) == QLatin1String("2026/1") ? 1 : 0);
        EXPECT_EQ(
            S(Tabela(QStringLiteral(
                         "SELECT string_agg(concat_ws('|', codigo_material, codigo_almoxarifado, "
                         "codigo_empenho, coalesce(codigo_objeto_custo::text, '-'), valor), ',' ORDER BY "
                         "id_objeto_custo_item_entrada) FROM xelpa_mat.objeto_custo_item_entrada WHERE "
                         "sequencial_nota_entrada = %1")
                         .arg(r.nota, 0, 'f', 0))),
            c.custos);
    }
}

// An advance title taken into the invoice keeps its values: only its invoice link is set.
TEST_F(GravacaoItens, AdiantamentoSoGanhaAVinculoDaNota) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_fornecedor, codigo_empresa, "
        "numero_titulo, valor, origem, data_vencimento) VALUES (990951, 990011, 990031, 'AD-1', 30, 'A', "
        "DATE '2026-08-01')"));
    ImportadorXml& i = SemTitulos();
    i.ValorTotal = QStringLiteral("100.00");
    i.nValotTotalNF = D("100.00");
    Linha(i);
    for (const auto& [valor, adiantamento] : {std::pair{"30.00", 1}, std::pair{"70.00", 0}}) {
        db::MemDataSet& t = i.RxMTitulos;
        t.Append();
        t.FieldByName(QStringLiteral("Fornecedor")).SetAsFloat(kFornecedor);
        t.FieldByName(QStringLiteral("DataVencimento")).SetAsDate(QDate(2026, 9, 1));
        t.FieldByName(QStringLiteral("Valor")).SetAsBCD(D(valor));
        t.FieldByName(QStringLiteral("Adiantamento")).SetAsInteger(adiantamento);
        if (adiantamento)
            t.FieldByName(QStringLiteral("SequencialTitulo")).SetAsFloat(990951);
        t.Post();
    }
    const ResultadoGravacao r = GravacaoImportacaoXml(i).B_GravaClick(Tela());
    EXPECT_EQ(
        S(Tabela(QStringLiteral(
                     "SELECT string_agg(concat_ws('|', numero_titulo, valor, origem, "
                     "data_vencimento::date, sequencial_nota_entrada = %1), ',' ORDER BY numero_titulo) "
                     "FROM xelpa_fin.titulo_pagar")
                     .arg(r.nota, 0, 'f', 0))),
        "29248-2|70.00|M|2026-09-01|t,AD-1|30.00|A|2026-08-01|t");
}

// The listed orders are delivered by the invoice; before the start of the write-off at the close the
// orders are received at once (the item's quantity received, the order written off), on or after it
// only the delivery is recorded; an order listed that does not exist delivers nothing.
TEST_F(GravacaoItens, OrdensEntreguesAntesEDepoisDoCorte) {
    const QDate hoje = QDate::currentDate();
    const struct {
        const char* caso;
        QVariant inicio;
        const char* ordem;
    } casos[] = {
        {"no start set", QVariant(), "2026/1:10.0000:true"},
        {"before the start", hoje.addDays(1), "2026/1:10.0000:true"},
        {"on the start", hoje, "2026/1:0.0000:false"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Comandos(QStringLiteral(R"(
DELETE FROM xelpa_mat.ordem_compra_entregue;
DELETE FROM xelpa_mat.nota_entrada;
DELETE FROM xelpa_mat.item_compra;
DELETE FROM xelpa_mat.ordem_compra;
INSERT INTO xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, codigo_fornecedor,
  codigo_empresa, data_emissao, enviada, aprovado, direta, valor_total) VALUES
  (2026, 1, 'OC-0001', 990011, 990031, '2026-06-01', 1, 'S', 0, 100);
INSERT INTO xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,
  quantidade, quantidade_recebida, valor_unitario, valor_total, aprovado) VALUES
  (990801, 2026, 1, 990101, 10, 0, 10, 100, 1))"));
        Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET inicio_baixa_oc_fechamento = %1")
                .arg(c.inicio.isValid()
                         ? QStringLiteral("DATE '%1'").arg(c.inicio.toDate().toString(Qt::ISODate))
                         : QStringLiteral("NULL")));
        ImportadorXml& i = SemTitulos();
        ASSERT_TRUE(i.Ordens().AdicionaOrdem(QStringLiteral("2026/1")));
        // An order of the list that no longer exists.
        i.RxMemoryOrdemCompra.Append();
        i.RxMemoryOrdemCompra.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).SetAsInteger(2026);
        i.RxMemoryOrdemCompra.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))
            .SetAsString(QStringLiteral("9"));
        i.RxMemoryOrdemCompra.Post();
        Linha(i);
        const ResultadoGravacao r = GravacaoImportacaoXml(i).B_GravaClick(Tela());
        EXPECT_EQ(
            S(Tabela(QStringLiteral(
                         "SELECT string_agg(e.ano_ordem_compra || '/' || e.numero_ordem_compra || ':' || "
                         "ic.quantidade_recebida || ':' || (oc.data_baixa IS NOT NULL), ',') "
                         "FROM xelpa_mat.ordem_compra_entregue e JOIN xelpa_mat.ordem_compra oc USING "
                         "(ano_ordem_compra, numero_ordem_compra) JOIN xelpa_mat.item_compra ic USING "
                         "(ano_ordem_compra, numero_ordem_compra) WHERE e.sequencial_nota_entrada = %1")
                         .arg(r.nota, 0, 'f', 0))),
            c.ordem);
    }
}
