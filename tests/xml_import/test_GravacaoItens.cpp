// The import save's item steps on the test database: the grid's rows folded into items, the supplier's
// codes, units and tax codes remembered and found again by the next import, each item's values and
// credits, the warehouse and unit checks on both roads, the CT-e freight parameter, the cost rows, the
// purchase-order deliveries and the payables with their numbers, costs and approval; every column
// written of the invoice, its items and its payable against the document; remembered mappings
// written only where changed.

#include "GravacaoTeste.h"
#include "platform/db/Connection.h"
#include "xml_import/newest/OrdensCompraXml.h"
#include "xml_import/shared/GravacaoItensXml.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <pugixml.hpp>

using namespace xml_import_teste;

namespace {

// Tests that load with `multiCte` false take the screen road and announce this text through
// `dialogs.Expect` before the save. The number 29248 is the sample invoice's; it also stands in
// the expected errors and in payable numbers such as "29248-1", so changing the sample means
// changing them all.
const QString kSucessoNFe = QStringLiteral("Documento 29248 - Dados Importados com sucesso.");

// The save's database with what the item steps read: a warehouse of the company stocking the two
// materials, their units, the tax situations the credits are decided by, an account and a cost object.
class GravacaoItens : public GravacaoTest {
protected:
    // The base set-up comes first because the inserts need the database it prepares. A skip raised
    // inside it only ends that function, so `IsSkipped()` has to be asked here; without the early
    // return the script would still run in a skipped test.
    void SetUp() override {
        GravacaoTest::SetUp();
        if (IsSkipped())
            return;
        // Rows that may already exist are updated where the tests rely on their values: IPI 00
        // gives a credit and 49 none, ICMS 040 gives none, 010 gives both the ICMS and the
        // substitution credit, PIS/COFINS 73 counts as rate zero. Warehouse 990202 belongs to the
        // company but stocks nothing, which makes it the forbidden one. Unit ZZ gets a conversion
        // for 990101 but no row in `unidade_medida`, so that the check of the unit's existence can
        // be reached.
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
        // `Confere` is switched off while the row is half filled and put back after the Post, so
        // the save meets the flag as the loading left it.
        const bool confere = i.Confere;
        i.Confere = false;
        db::MemDataSet& d = i.RxMemoryData;
        d.Append();
        d.FieldByName(QStringLiteral("ProdutoPara"))
            .SetValue(campos.value(QStringLiteral("ProdutoPara"), QStringLiteral("990101")));
        // Overriding one field adjusts no other in this map: a case that sets `ProdutoValor` to 60
        // still writes 100 into `ProdutoValorLiquido` unless it names that field as well.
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
        // Entries of `campos` replace the defaults of the same name and add the names the defaults
        // lack, such as `ValorFrete` or `AgruparMaterial`.
        for (auto it = campos.begin(); it != campos.end(); ++it)
            v[it.key()] = it.value();
        // The material is already in the row. Left in the map, it would be written a second time
        // in the middle of the loop, and its rule would run over fields set before it.
        v.remove(QStringLiteral("ProdutoPara"));
        // Taken out of the map so that the loop doesn't write it in key order; it has to be the
        // last field set. `take` gives an invalid variant when the case names no converted
        // quantity.
        const QVariant convertida = v.take(QStringLiteral("QuantidadeConvertida"));
        // A QVariantMap is walked in key order, not in the order of the list above, so a field
        // whose value must win over another's rule can't rely on its place in that list.
        for (auto it = v.begin(); it != v.end(); ++it)
            d.FieldByName(it.key()).SetValue(it.value());
        // Without a value from the case, the converted quantity follows `ProdutoQtde`: a row of 5
        // gets 5, whatever its `FatorConversao`. An explicit zero is a valid variant and is kept,
        // which the complement case needs.
        d.FieldByName(QStringLiteral("QuantidadeConvertida"))
            .SetValue(convertida.isValid() ? convertida : v.value(QStringLiteral("ProdutoQtde")));
        d.Post();
        i.Confere = confere;
    }

    // The NF-e sample loaded for the batch (or the screen), its payables taken away.
    ImportadorXml& SemTitulos(bool multiCte = true) {
        // The first argument chooses the NF-e sample; the CT-e test passes false there. With
        // `multiCte` false the save ends in dialogs, which the test must announce beforehand.
        ImportadorXml& i = Carrega(true, multiCte);
        // Tests about payables append their own rows after this and set the header's total to the
        // sum of those rows, 100.00.
        i.RxMTitulos.EmptyTable();
        return i;
    }

    // The invoice's items, one line each in key order, the columns joined by '|'.
    QString Itens(core::Chave nota, const QString& colunas) {
        // `concat_ws` leaves a Null out together with its separator, so the values after it move
        // one place to the left; a column that may be Null needs a `coalesce` to keep its
        // position. The order is that of the item keys, so items read in the order they were
        // written.
        return Scalar(
            QStringLiteral("SELECT string_agg(concat_ws('|', %1), ',' ORDER BY sequencial_item_entrada) "
                           "FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %2")
                .arg(colunas)
                .arg(nota.valor()));
    }
    // The query must fold its rows into a single text itself, usually with `string_agg` and an
    // ORDER BY that keeps the comparison stable.
    QString Tabela(const QString& sql) { return Scalar(sql); }
    // `tabela` only labels the failures. The fatal check inside ends this helper and not the
    // calling test, which goes on to its next table.
    void ConfereColunas(const char* tabela, const QString& sql, const std::map<QString, QVariant>& esperadas,
                        const QStringList& outras);
};

// The tick of `AgruparMaterial` is given as this text, not as a bool.
const QVariant kSim = QStringLiteral("True");

// Amounts enter as decimal text, so 26.40 or 1.65 reaches the grid exactly and not as the nearest
// binary fraction.
QVariant Dv(const char* s) {
    return QVariant::fromValue(D(s));
}

} // namespace

// The rows of a material fold into one item: quantities and values added (the freight too), or the
// ticked row's quantity for the whole group; rows of two shipment invoices stay two items.
TEST_F(GravacaoItens, LinhasAgrupadasPorMaterialENotaDeRemessa) {
    // This category makes the save tell the rows apart by their shipment invoice; the other two
    // cases use `kCategoria`, where the rows of a material fold together.
    const core::Chave remessa = Categoria(990120, QStringLiteral("realizar_apontamento_ret_rem = 1"));
    // The columns are quantity, converted quantity, value, unit value and freight. The first row
    // is 10 KG for 100 with freight 10. Adding 5 KG for 60 with freight 20 gives 15, 160, 160 / 15
    // = 10.6667 and 30. With the second row ticked the quantity is its 5 alone while the values
    // still add up: 160 / 5 = 32, the freight staying at 10. With shipment invoices 701 and 702
    // each row keeps its own figures, 100 / 10 and 60 / 5.
    const struct {
        const char* caso;
        core::Chave categoria;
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
        // Each case saves the same sample document, so the invoice of the case before has to go
        // first.
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
        ImportadorXml& i = SemTitulos();
        // The importer's flag is set to agree with the category handed to the save through `tela`;
        // the two must be changed together.
        i.vRealizaApontamentoRetornoNotaRemessa = c.categoria == remessa ? 1 : 0;
        // A freight on the first row shows how freight folds: it is added to the second row's 20
        // in the first case and stands alone in the second.
        QVariantMap primeira{{QStringLiteral("ValorFrete"), Dv("10")}};
        // Only the shipment case numbers its rows; 701 here against 702 in the second row is what
        // keeps the same material in two items.
        if (c.categoria == remessa)
            primeira.insert(QStringLiteral("SequencialNotaSaida"), 701);
        Linha(i, primeira);
        Linha(i, c.segunda);
        // The save object is a named variable here because its item list is read again after the
        // click.
        GravacaoImportacaoXml gravacao(i);
        TelaGravacao tela = Tela();
        tela.categoria = c.categoria;
        const ResultadoGravacao r = gravacao.B_GravaClick(tela);
        // The unit value is rounded to four places in the query because 160 / 15 doesn't end.
        EXPECT_EQ(S(Itens(r.nota, QStringLiteral("quantidade, quantidade_conversao, valor_mercadoria, "
                                                 "round(valor_unitario_item, 4), valor_frete"))),
                  c.itens);
        // The list held in memory must have folded as the table did: two items for the shipment
        // category, one otherwise.
        EXPECT_EQ(gravacao.Itens()->Itens().size(), c.categoria == remessa ? 2u : 1u);
    }
}

// Rows repeating a situation code: the last row that gives it decides, whichever rows decide the other
// tables' codes.
TEST_F(GravacaoItens, UltimaLinhaDeCadaCodigoDecide) {
    {
        // Code 50 is given by the first and third rows, mapped to 49 and then to 00, so the third
        // decides. Code 99 is given by the second, mapped to 00, and again by the last, mapped to
        // 49. The codes alternate so that neither the first row of a code nor the last row of the
        // grid could give the expected pairs by chance.
        ImportadorXml& i = SemTitulos();
        Linha(i, {{QStringLiteral("IpiDe"), QStringLiteral("50")},
                  {QStringLiteral("IpiPara"), QStringLiteral("49")}});
        Linha(i, {{QStringLiteral("IpiDe"), QStringLiteral("99")},
                  {QStringLiteral("IpiPara"), QStringLiteral("00")}});
        Linha(i, {{QStringLiteral("IpiDe"), QStringLiteral("50")},
                  {QStringLiteral("IpiPara"), QStringLiteral("00")}});
        // This is the last row with code 99, but it is ticked, and a ticked row teaches no tax
        // code. The second row's 00 therefore stands; had this one counted, the result would be
        // 099>049.
        Linha(i, {{QStringLiteral("IpiDe"), QStringLiteral("99")},
                  {QStringLiteral("IpiPara"), QStringLiteral("49")},
                  {QStringLiteral("AgruparMaterial"), kSim}});
        // The result isn't needed, since the checks below read the mapping tables directly.
        GravacaoImportacaoXml(i).B_GravaClick(Tela());
    }
    // The codes are kept in three characters on both sides, so 50 and 00 come back as 050 and 000.
    EXPECT_EQ(S(Tabela(QStringLiteral(
                  "SELECT string_agg(codigo_situacao_ipi_de || '>' || codigo_situacao_ipi_para, ',' ORDER BY "
                  "codigo_situacao_ipi_de) FROM xelpa_mat.depara_situacao_tributaria_ipi"))),
              "050>000,099>000");
    // The rows all repeat the same CFOP pair, which must be stored once; a second copy would
    // lengthen the text. One row also needs no ORDER BY.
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
        // The block ends this import's use of the importer before the second document is loaded.
        ImportadorXml& i = SemTitulos();
        // `IpiDe` is empty by default in `Linha`, so this row teaches the mapping of an item
        // without IPI situation: 049 to 049.
        Linha(i, {{QStringLiteral("IpiPara"), QStringLiteral("49")}});
        // The lower case and the trailing space of "cd-12 " must disappear in the stored code, or
        // the next document's "CD-12" would miss it. The situation "4" is filled up to 004. The
        // empty unit must add no conversion for material 990102.
        Linha(i, {{QStringLiteral("ProdutoPara"), QStringLiteral("990102")},
                  {QStringLiteral("ProdutoDe"), QStringLiteral("cd-12 ")},
                  {QStringLiteral("IpiDe"), QStringLiteral("4")},
                  {QStringLiteral("IpiPara"), QStringLiteral("00")},
                  {QStringLiteral("IcmsDe"), QString()},
                  {QStringLiteral("CofinsDe"), QStringLiteral("01")},
                  {QStringLiteral("UnidadeMedida"), QString()}});
        // The ticked row teaches its product and its unit, "cx" as CX with factor 12. Its CFOP
        // 5949, IPI 99 and COFINS 99 differ from those of the other rows, so any of them showing
        // up in the mapping tables would betray that a ticked row had been remembered there.
        Linha(i, {{QStringLiteral("ProdutoDe"), QStringLiteral("EF-99")},
                  {QStringLiteral("AgruparMaterial"), kSim},
                  {QStringLiteral("UnidadeMedida"), QStringLiteral("cx")},
                  {QStringLiteral("FatorConversao"), Dv("12")},
                  {QStringLiteral("CfopDe"), QStringLiteral("5949")},
                  {QStringLiteral("IpiDe"), QStringLiteral("99")},
                  {QStringLiteral("CofinsDe"), QStringLiteral("99")}});
        GravacaoImportacaoXml(i).B_GravaClick(Tela());
    }
    // The unit kept with the supplier's product is KG even for EF-99, whose row came in CX; the
    // purchase unit is remembered as a conversion instead.
    EXPECT_EQ(S(Tabela(QStringLiteral(
                  "SELECT string_agg(codigo_material_fornecedor || '=' || codigo_material || '/' || "
                  "codigo_unidade_medida, ',' ORDER BY codigo_material_fornecedor) FROM "
                  "xelpa_mat.material_fornecedor "
                  "WHERE codigo_fornecedor = 990011"))),
              "AB-12=990101/KG,CD-12=990102/KG,EF-99=990101/KG");
    // The four groups are CFOP, ICMS, IPI and PIS/COFINS, parted by spaces. A table without rows
    // would drop out of the text together with its space. The ticked row's 5949 and 99 are absent,
    // and the CFOP and ICMS pairs shared by several rows appear once.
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
    // The cast to `float8` drops trailing zeros, so the factor reads 12 and not 12.0000. ZZ is
    // left out because `SetUp` inserted it. The KG conversion of 990102 comes from `SetUp` too, so
    // the row without unit is seen to have added nothing.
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
    // Switched on before `Carrega`, so that this import looks its codes up in the tables the first
    // save filled.
    fonte.mapeamentoDoBanco = true;
    ImportadorXml& j = Carrega(true, true, xml);
    // The entry date is set before the category is left, as in the other tests that map from the
    // database.
    j.DataEntrada = QDate::currentDate();
    // The tax codes are remembered per category, each `depara` row carrying
    // `sequencial_categoria_entrada`, and the document names no category; this call gives the one
    // the first save used.
    j.SaidaCategoria(kCategoria);
    QStringList linhas;
    db::MemDataSet& d = j.RxMemoryData;
    // Sorting by the supplier's code puts AB-12 before CD-12 whatever order the load left the rows
    // in.
    d.SetIndexFieldNames(QStringLiteral("ProdutoDe"));
    for (d.First(); !d.Eof(); d.Next())
        linhas << QStringList{d.FieldByName(QStringLiteral("ProdutoPara")).AsString(),
                              d.FieldByName(QStringLiteral("CfopPara")).AsString(),
                              d.FieldByName(QStringLiteral("IcmsPara")).AsString(),
                              d.FieldByName(QStringLiteral("IpiPara")).AsString(),
                              d.FieldByName(QStringLiteral("CofinsPara")).AsString()}
                      .join(QLatin1Char('|'));
    // The first item has no IPI group, so it goes through 049 and gets 49; it has no COFINS
    // either, so that field stays empty. The second gives IPI 04, found as 004, whose stored 000
    // comes back as the register's 00, and COFINS 01, which is mapped to 50.
    EXPECT_EQ(linhas, (QStringList{"990101|1102|000|49|", "990102|1102|000|00|50"}));
}

namespace {

// An NF-e of two items whose every value differs from the others, so that a value written into the
// wrong column, or left out, shows: an item with ICMS reduction and ST, IPI, PIS and COFINS, its
// discount, freight and expenses, another plainly taxed; a vehicle and a carrier of different
// states, one volume, one instalment.
const QByteArray kNFeColunas = QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe versao="4.00" Id="NFe42260775277525000178550030000292601295366800">
<ide><cUF>42</cUF><mod>55</mod><serie>3</serie><nNF>29260</nNF><dhEmi>2026-07-03T09:00:00-03:00</dhEmi></ide>
<emit><CNPJ>75277525000178</CNPJ><xNome>Frigorifico da Amostra</xNome></emit><dest><CNPJ>44555666000181</CNPJ></dest>
<det nItem="1"><prod><cProd>AB-12</cProd><xProd>Carne</xProd><CFOP>5102</CFOP><uCom>KG</uCom><qCom>10.0000</qCom><vUnCom>12.5000000000</vUnCom><vProd>125.00</vProd><vFrete>3.10</vFrete><vDesc>5.20</vDesc><vOutro>2.30</vOutro></prod>
<imposto><ICMS><ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>20.00</pRedBC><vBC>100.16</vBC><pICMS>12.00</pICMS><vICMS>12.02</vICMS><modBCST>4</modBCST><vBCST>150.40</vBCST><pICMSST>18.00</pICMSST><vICMSST>6.05</vICMSST></ICMS70></ICMS>
<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>125.00</vBC><pIPI>5.00</pIPI><vIPI>6.25</vIPI></IPITrib></IPI>
<PIS><PISAliq><CST>01</CST><vBC>119.80</vBC><pPIS>1.65</pPIS><vPIS>1.98</vPIS></PISAliq></PIS>
<COFINS><COFINSAliq><CST>01</CST><vBC>119.80</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>9.10</vCOFINS></COFINSAliq></COFINS></imposto></det>
<det nItem="2"><prod><cProd>CD-12</cProd><xProd>Miudos</xProd><CFOP>5102</CFOP><uCom>KG</uCom><qCom>4.0000</qCom><vUnCom>7.7500000000</vUnCom><vProd>31.00</vProd></prod>
<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>31.00</vBC><pICMS>7.00</pICMS><vICMS>2.17</vICMS></ICMS00></ICMS>
<PIS><PISAliq><CST>01</CST><vBC>31.00</vBC><pPIS>1.65</pPIS><vPIS>0.51</vPIS></PISAliq></PIS>
<COFINS><COFINSAliq><CST>01</CST><vBC>31.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>2.36</vCOFINS></COFINSAliq></COFINS></imposto></det>
<total><ICMSTot><vBC>131.16</vBC><vICMS>14.19</vICMS><vBCST>150.40</vBCST><vST>6.05</vST><vProd>156.00</vProd><vFrete>3.10</vFrete><vDesc>5.20</vDesc><vIPI>6.25</vIPI><vOutro>2.30</vOutro><vNF>168.50</vNF></ICMSTot></total>
<transp><modFrete>1</modFrete><transporta><xNome>Transportes</xNome><UF>RS</UF></transporta><veicTransp><placa>ABC1D23</placa><UF>PR</UF></veicTransp>
<vol><qVol>3</qVol><esp>CAIXAS</esp><pesoL>160.125</pesoL><pesoB>171.250</pesoB></vol></transp>
<cobr><dup><nDup>001</nDup><dVenc>2026-08-10</dVenc><vDup>168.50</vDup></dup></cobr>
</infNFe></NFe></nfeProc>)");

} // namespace

// The columns of the row `sql` selects, each as the server's text (a Null as null), against
// `esperadas`: numbers compared as numbers ("171.250" is "171.2500"), dates as "yyyy-MM-dd". A
// column set that `esperadas` does not name fails too, unless it is one of `outras` (keys).
void GravacaoItens::ConfereColunas(const char* tabela, const QString& sql,
                                   const std::map<QString, QVariant>& esperadas, const QStringList& outras) {
    // Two tables are checked with this helper in one test, so a failure has to say which one it
    // belongs to.
    SCOPED_TRACE(tabela);
    // `jsonb_each_text` turns each column of the row into text and keeps a Null as null, so no
    // column list has to be maintained here. A column added to the table enters the comparison by
    // itself.
    const QString json = Scalar(QStringLiteral("SELECT (SELECT jsonb_object_agg(key, value) FROM "
                                               "jsonb_each_text(to_jsonb(t)))::text FROM (%1) t")
                                    .arg(sql));
    // Text that isn't valid JSON, an empty one included, gives an empty object, which the next
    // check reports as a missing row.
    const QJsonObject real = QJsonDocument::fromJson(json.toUtf8()).object();
    ASSERT_FALSE(real.isEmpty()) << "no row: " << S(sql);
    // A failing column doesn't stop the loop, so one run shows each column that is wrong.
    for (const auto& [coluna, valor] : esperadas) {
        SCOPED_TRACE(S(coluna));
        // An expectation for a column the table doesn't have is a failure of its own; looked up
        // blindly, it would read as a missing value.
        if (!real.contains(coluna)) {
            ADD_FAILURE() << "no such column";
            continue;
        }
        const QJsonValue v = real.value(coluna);
        // An invalid variant in `esperadas` stands for a column that must be Null. It differs from
        // an expected "0", which a Null doesn't satisfy.
        if (!valor.isValid()) {
            EXPECT_TRUE(v.isNull()) << S(v.toString());
            continue;
        }
        // A Null is caught here, because read as a string it would give an empty text and a less
        // telling message.
        if (v.isNull()) {
            ADD_FAILURE() << "Null, expected " << S(valor.toString());
            continue;
        }
        QString lido = v.toString();
        // A timestamp at midnight arrives as "2026-08-10T00:00:00"; cutting its last nine
        // characters leaves "2026-08-10". Any other time of day is kept, so it fails against a
        // plain date.
        if (lido.endsWith(QLatin1String("T00:00:00")))
            lido.chop(9);
        const QString e = valor.toString();
        // Only when both sides parse as numbers is their difference taken, which makes the
        // column's scale irrelevant; with one side such as "KG" the texts must be identical.
        const auto a = Decimal::Parse(lido.toStdString()), b = Decimal::Parse(e.toStdString());
        if (a && b)
            EXPECT_TRUE((*a - *b).IsZero()) << S(lido) << " != " << S(e);
        else
            EXPECT_EQ(S(lido), S(e));
    }
    // The reverse pass finds values nobody expected. When the save starts filling another column,
    // this fails until the column gets an expectation, or is put into `outras` if its value can't
    // be foretold.
    for (auto it = real.begin(); it != real.end(); ++it)
        if (!it.value().isNull() && !esperadas.count(it.key()) && !outras.contains(it.key()))
            ADD_FAILURE() << tabela << "." << S(it.key()) << " = " << S(it.value().toString())
                          << " is written but not checked";
}

// Every column the save writes of the invoice, its items and its payable, against the value the
// document (or the save's own rule over it) gives: a value written into another column, or one
// column left out, shows.
TEST_F(GravacaoItens, CadaColunaDaNotaDosItensEDoTituloVemDoXml) {
    // The mappings are laid down beforehand so that the document passes through without any edit
    // by a clerk: the two products, CFOP 5102 to 1102, ICMS 070 and 000 to themselves, IPI 050 to
    // 00 and 049 to 49, PIS/COFINS 01 to 50. Both materials go to warehouse 990201 and not to
    // direct application, so the items need no cost rows.
    Comandos(QStringLiteral(R"(
UPDATE xelpa_mat.material SET aplicacao_direta = 0, codigo_almoxarifado = 990201 WHERE codigo_material IN (990101, 990102);
INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao,
  codigo_tipo_reducao) VALUES ('070', 'Com redução e ST', 1, 1) ON CONFLICT (codigo_situacao_tributaria) DO UPDATE
  SET codigo_tipo_tributacao = 1, codigo_tipo_reducao = 1;
INSERT INTO xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material,
  codigo_material_fornecedor) VALUES (nextval('xelpa_mat.sq_material_fornecedor'), 990011, 990101, 'AB-12'),
  (nextval('xelpa_mat.sq_material_fornecedor'), 990011, 990102, 'CD-12');
INSERT INTO xelpa_mat.depara_natureza_operacao (id_depara_natureza_operacao, sequencial_categoria_entrada,
  codigo_natureza_operacao_de, codigo_natureza_operacao_para)
  VALUES (nextval('xelpa_mat.sq_depara_natureza_operacao'), 990101, 5102, 1102);
INSERT INTO xelpa_mat.depara_situacao_tributaria (id_depara_st, sequencial_categoria_entrada, codigo_st_de,
  codigo_st_para) VALUES (nextval('xelpa_mat.sq_depara_situacao_tributaria'), 990101, '070', '070'),
  (nextval('xelpa_mat.sq_depara_situacao_tributaria'), 990101, '000', '000');
INSERT INTO xelpa_mat.depara_situacao_tributaria_ipi (id_depara_st_ipi, sequencial_categoria_entrada,
  codigo_situacao_ipi_de, codigo_situacao_ipi_para) VALUES (nextval('xelpa_mat.sq_depara_st_ipi'), 990101, '050', '00'),
  (nextval('xelpa_mat.sq_depara_st_ipi'), 990101, '049', '49');
INSERT INTO xelpa_mat.depara_st_pis_cofins (id_depara_st_pis_cofins, sequencial_categoria_entrada,
  codigo_st_pis_cofins_de, codigo_st_pis_cofins_para)
  VALUES (nextval('xelpa_mat.sq_depara_st_pis_cofins'), 990101, '01', '50'))"));
    fonte.mapeamentoDoBanco = true;
    // Loaded without `SemTitulos`, because the document's own instalment must become the payable
    // checked at the end.
    ImportadorXml& i = Carrega(true, true, kNFeColunas);
    i.DataEntrada = QDate::currentDate();
    i.SaidaCategoria(kCategoria);
    // The batch road is used, so no dialog has to be announced.
    const ResultadoGravacao r = GravacaoImportacaoXml(i).B_GravaClick(Tela());
    const QString nota = r.nota.texto();
    // The issue date of the invoice and of the payable is expected as today as well, not as the
    // 2026-07-03 of the document's `dhEmi`.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

    // The document as the expectations read it.
    pugi::xml_document doc;
    // The expectations are read straight from the XML with pugixml and not from the importer, so
    // an error in the importer's reading can't hide in both sides. `doc` has to live as long as
    // the nodes taken from it.
    ASSERT_TRUE(doc.load_buffer(kNFeColunas.constData(), size_t(kNFeColunas.size())));
    const pugi::xml_node info = Caminho(doc.document_element(), {"NFe", "infNFe"});
    // An absent tag reads as "0", since the save writes zero for an amount the document doesn't
    // give. Fields where an absence must stay visible are read with `Texto` instead.
    const auto x = [&](pugi::xml_node no, std::initializer_list<std::string_view> caminho) {
        const QString t = Texto(no, caminho);
        return t.isEmpty() ? QStringLiteral("0") : t;
    };
    const auto num = [](const QString& t) {
        return Decimal::FromString(t);
    };
    // rate % of a base, in cents (halves to even), as the save computes a tax.
    const auto pct = [](const Decimal& base, const Decimal& taxa) {
        // For example, PIS on the first item is 126.05 * 1.65 / 100 = 2.079825, stored as 2.08.
        // The document's own `vPIS` of 1.98 isn't what the item keeps.
        return Decimal::Div(base * taxa, Decimal(100), 2, core::RoundingMode::HalfEven).ToString();
    };
    // The totals feed the header only; the items take their values from their own `det`.
    const pugi::xml_node tot = Caminho(info, {"total", "ICMSTot"});
    const QString nNF = Texto(info, {"ide", "nNF"});

    // Some columns don't follow the document directly. The header's ICMS base and value stay 0
    // though the totals give 131.16 and 14.19, as these live on the items. The plate's state is
    // the carrier's RS, not the vehicle's PR. The access key is the `Id` without its three leading
    // letters, and the whole XML is kept in `arquivo_xml`. The total is 156.00 - 5.20 + 3.10 +
    // 2.30 + 6.25 + 6.05 = 168.50.
    std::map<QString, QVariant> esperadaNota{
        {"sequencial_nota_entrada", nota},
        {"codigo_fornecedor", "990011"},
        {"codigo_cliente", QVariant()},
        {"codigo_empresa", "990031"},
        {"nota_entrada", nNF},
        {"serie", Texto(info, {"ide", "serie"})},
        {"especie", "NFe"},
        {"data_emissao", hoje},
        {"data_entrada", hoje},
        {"data_livro", hoje},
        {"despesas_acessorias", x(tot, {"vOutro"})},
        {"valor_total", x(tot, {"vNF"})},
        {"descontos", x(tot, {"vDesc"})},
        {"total_produtos", x(tot, {"vProd"})},
        {"valor_ipi", x(tot, {"vIPI"})},
        {"frete", x(tot, {"vFrete"})},
        {"substituicao_icms", x(tot, {"vST"})},
        {"conferida", "N"},
        {"base_icms", "0"},
        {"aliquota_icms", "0"},
        {"valor_icms", "0"},
        {"isentos_icms", "0"},
        {"outras_icms", "0"},
        {"base_ipi", "0"},
        {"aliquota_ipi", "0"},
        {"isentos_ipi", "0"},
        {"outras_ipi", "0"},
        {"situacao", "F"}, // closed after the commit
        {"valor_transferido", "0"},
        {"sequencial_categoria_entrada", "990101"},
        {"usuario", Scalar(QStringLiteral("SELECT upper(session_user)"))},
        // modFrete other than 0: "F"
        {"tipo_frete", Texto(info, {"transp", "modFrete"}) == u"0" ? "C" : "F"},
        {"peso_bruto", x(info, {"transp", "vol", "pesoB"})},
        {"peso_liquido", x(info, {"transp", "vol", "pesoL"})},
        {"especie_volumes", Texto(info, {"transp", "vol", "esp"})},
        {"origem", "M"},
        {"uf", "SC"}, // the issuer's
        {"complemento", "0"},
        {"impressao_base_icms", "0"},
        {"necessita_ajuste_manual", "0"},
        {"acerto_pessoa_juridica", "0"},
        {"valor_imposto_importacao", "0"},
        {"valor_servico", "0"}, // not a service category
        {"placa_veiculo", Texto(info, {"transp", "veicTransp", "placa"})},
        {"uf_placa", Texto(info, {"transp", "transporta", "UF"})},
        {"codigo_indice", "1"},
        {"chave_acesso_nfe", QString::fromUtf8(info.attribute("Id").value()).mid(3)},
        {"id_modelo_documento_efd", "990155"},
        {"sequencial_condicao_pagamento", QVariant()},
        {"importada", "1"},
        {"codigo_tipo_ligacao", QVariant()},
        {"codigo_grupo_tensao", QVariant()},
        {"origem_frete", QVariant()},
        {"destino_frete", QVariant()},
        {"id_modalidade_transporte", QVariant()},
        {"id_contrato", QVariant()},
        {"vencimento_parcela", QVariant()},
        {"arquivo_xml", QString::fromUtf8(kNFeColunas)},
        {"valor_ressarcimento", "0"}, // the table's default
    };
    // `senha` is named apart because no expectation is given for it; whatever it holds doesn't
    // fail the check.
    ConfereColunas(
        "nota_entrada",
        QStringLiteral("SELECT * FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1").arg(nota),
        esperadaNota, {"senha"});

    // The items, in the document's order: each value from its det by the save's rules.
    const std::map<QString, QString> material{{"AB-12", "990101"}, {"CD-12", "990102"}};
    // `n` is both the label of the item in a failure and its place in the table, used below as
    // OFFSET n - 1.
    int n = 0;
    // The nth `det` is matched with the nth item by key. This holds because the two products are
    // different materials and don't fold into one item; a third `det` repeating a material would
    // break the pairing.
    for (pugi::xml_node det = Filho(info, "det"); det; det = ProximoIrmao(det, "det")) {
        ++n;
        SCOPED_TRACE(n);
        // A new `det` also needs its product code in `material`, whose `at` throws for a code it
        // doesn't hold.
        const pugi::xml_node prod = Filho(det, "prod"), imposto = Filho(det, "imposto");
        // The group's name changes with the situation, ICMS70 in the first item and ICMS00 in the
        // second, so the first child is taken whatever it is called.
        pugi::xml_node icms = Filho(imposto, "ICMS").first_child();
        // The second item has no IPI. The node is then null, its values read as "0", and `temIpi`
        // turns false.
        const pugi::xml_node ipi = Filho(Filho(imposto, "IPI"), "IPITrib");
        // The PIS and COFINS groups are also named after their kind of taxation, here `PISAliq`
        // and `COFINSAliq`, hence the first child again.
        const pugi::xml_node pis = Filho(imposto, "PIS").first_child(),
                             cofins = Filho(imposto, "COFINS").first_child();
        // The discount is taken off the goods' value: 125.00 - 5.20 = 119.80 for the first item,
        // 31.00 for the second.
        const Decimal liquido = num(x(prod, {"vProd"})) - num(x(prod, {"vDesc"}));
        const bool temIpi = bool(ipi);
        // The IPI enters the item's total on top of the net value: 119.80 + 6.25 = 126.05. It is
        // zero for the second item.
        const Decimal valorIpi = num(x(ipi, {"vIPI"}));
        // The mapping adds the IPI to a PIS base the document gives (never to the COFINS one).
        const Decimal basePis = num(x(pis, {"vBC"})) + valorIpi, baseCofins = num(x(cofins, {"vBC"}));
        // The format of the withheld substitution is written only where the document has an ST
        // value: 6.05 in the first item gives "1", the second item keeps a Null.
        const bool st = !num(x(icms, {"vICMSST"})).IsZero();
        // The unit price is the gross value over the quantity, 125.00 / 10 = 12.5 and 31.00 / 4 =
        // 7.75, so the discount doesn't lower it. The ST base, rate and value go into two sets of
        // columns, the plain one and the `retido` one. The reduction is different: `pRedBC` fills
        // both `reducao_icms` and `aliquota_reducao_icms_st`, while the `retido` one reads
        // `pRedBCST`, which this document lacks and so is 0.
        std::map<QString, QVariant> item{
            {"sequencial_nota_entrada", nota},
            {"codigo_material", material.at(Texto(prod, {"cProd"}))},
            {"codigo_almoxarifado", "990201"},
            {"codigo_unidade_medida", Texto(prod, {"uCom"})},
            {"unidade_entrada", "KG"},
            {"quantidade", x(prod, {"qCom"})},
            {"quantidade_und", x(prod, {"qCom"})},
            {"quantidade_conversao", x(prod, {"qCom"})},
            {"valor_unitario",
             Decimal::Div(num(x(prod, {"vProd"})), num(x(prod, {"qCom"})), 10, core::RoundingMode::HalfEven)
                 .ToString()},
            {"valor_unitario_item", x(prod, {"vUnCom"})},
            {"valor_mercadoria", liquido.ToString()},
            {"valor_total", (liquido + valorIpi).ToString()},
            {"valor_desconto_item", x(prod, {"vDesc"})},
            {"despesas_acessorias", x(prod, {"vOutro"})},
            {"valor_frete", x(prod, {"vFrete"})},
            {"aplicacao_direta", "0"},
            {"codigo_natureza_operacao", "1102"},
            {"codigo_situacao_tributaria", x(icms, {"orig"}) + x(icms, {"CST"})},
            {"situacao_tributaria_icms", QVariant()},
            // 050 is remembered as 00 (a credit), no IPI as 49 (none)
            {"situacao_tributaria_ipi", temIpi ? "00" : "49"},
            {"situacao_tributaria_pis", "50"},
            {"situacao_tributaria_cofins", "50"},
            {"ipi", x(ipi, {"pIPI"})},
            {"valor_ipi", valorIpi.ToString()},
            {"credita_ipi", temIpi ? "1" : "0"},
            {"aliquota_ipi_nfe", x(ipi, {"pIPI"})},
            {"base_calculo_ipi", x(ipi, {"vBC"})},
            {"valor_ipi_nfe", pct(num(x(ipi, {"vBC"})), num(x(ipi, {"pIPI"})))},
            {"icms", x(icms, {"pICMS"})},
            {"aliquota_icms_nfe", x(icms, {"pICMS"})},
            {"valor_icms_nfe", x(icms, {"vICMS"})},
            {"credita_icms", "1"},
            {"credita_icms_st", "0"},
            {"reducao_icms", x(icms, {"pRedBC"})},
            {"aliquota_reducao_icms_st", x(icms, {"pRedBC"})},
            {"base_calculo_icms", x(icms, {"vBC"})},
            {"base_calculo_icms_st", x(icms, {"vBCST"})},
            {"aliquota_icms_st", x(icms, {"pICMSST"})},
            {"valor_icms_st", x(icms, {"vICMSST"})},
            {"credita_pis", "1"},
            {"credita_cofins", "1"},
            {"aliquota_pis", x(pis, {"pPIS"})},
            {"aliquota_percentual_pis", x(pis, {"pPIS"})},
            {"aliquota_cofins", x(cofins, {"pCOFINS"})},
            {"aliquota_percentual_cofins", x(cofins, {"pCOFINS"})},
            {"base_calculo_pis", basePis.ToString()},
            {"base_calculo_cofins", baseCofins.ToString()},
            {"valor_pis_nfe", pct(basePis, num(x(pis, {"pPIS"})))},
            {"valor_cofins_nfe", pct(baseCofins, num(x(cofins, {"pCOFINS"})))},
            {"base_calculo_icms_st_retido", x(icms, {"vBCST"})},
            {"aliquota_icms_st_retido", x(icms, {"pICMSST"})},
            {"aliquota_red_icms_st_retido", x(icms, {"pRedBCST"})},
            {"formato_icms_st_retido", st ? QVariant("1") : QVariant()},
            {"valor_icms_st_retido", x(icms, {"vICMSST"})},
            {"sequencial_nota_saida", QVariant()},
            {"liberado_valor_icms_nfe", "1"},
            {"liberado_valor_ipi_nfe", "1"},
            {"liberado_valor_iss", "1"},
            {"id_parametro_imp_ent_icms", QVariant()},
            {"id_parametro_imp_ent_ipi", QVariant()},
            {"id_parametro_imp_ent_piscofins", QVariant()},
        };
        // These columns must hold zero and not Null. Listing them is also needed for the reverse
        // pass of `ConfereColunas`, which would otherwise report each as written but not checked.
        // The PIS and COFINS releases are 0 here, whereas those of ICMS, IPI and ISS above are 1.
        for (const char* zero : {"percentual_desconto",
                                 "percentual_acrescimo",
                                 "valor_desconto",
                                 "valor_acrescimo",
                                 "percentual_desconto_item",
                                 "desconto_nota",
                                 "acrescimo_nota",
                                 "credito_presumido_pis_cofins",
                                 "base_calculo_iss",
                                 "aliquota_iss",
                                 "valor_iss",
                                 "tributacao_alterada_manual",
                                 "numero_parcela_ciap_bem",
                                 "valor_original_ciap_bem",
                                 "despesas_aduaneiras",
                                 "base_calculo_importacao",
                                 "valor_imposto_importacao",
                                 "iof",
                                 "liberado_valor_pis_nfe",
                                 "liberado_valor_cofins_nfe"})
            item[QLatin1String(zero)] = QStringLiteral("0");
        // The item's key comes from a sequence, so it is exempt from the comparison; it only
        // orders the rows.
        ConfereColunas(
            "item_entrada",
            QStringLiteral("SELECT * FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1 "
                           "ORDER BY sequencial_item_entrada OFFSET %2 LIMIT 1")
                .arg(nota)
                .arg(n - 1),
            item, {"sequencial_item_entrada"});
    }
    // Without this count, a wrong path to the `det` nodes would leave the loop with nothing to
    // check and the test would pass.
    EXPECT_EQ(n, 2);
    // The loop looks only at as many items as the document has, so a surplus item in the table
    // would show up here alone.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1")
                  .arg(nota)),
        n);

    // The payable of the instalment.
    const pugi::xml_node dup = Caminho(info, {"cobr", "dup"});
    // The number is the invoice's with the payable's position, "29260-1", and not the document's
    // `nDup` of 001. The local company equals the company because this test sets no collection
    // parameter; `CustosETitulosDaNota` sets one and gets another.
    const std::map<QString, QVariant> titulo{
        {"codigo_fornecedor", "990011"},
        {"data_emissao", hoje},
        {"data_vencimento_original", Texto(dup, {"dVenc"})},
        {"data_vencimento", Texto(dup, {"dVenc"})},
        {"valor", x(dup, {"vDup"})},
        {"numero_titulo", nNF + QStringLiteral("-1")},
        {"multa", "0"},
        {"mora_diaria", "0"},
        {"desconto", "0"},
        {"valor_pago", "0"},
        {"abatimento", "0"},
        {"despesas", "0"},
        {"desconto_diario", "0"},
        {"juros_multa", "0"},
        {"juros_mora", "0"},
        {"sequencial_especie_titulo", QVariant()}, // no parameter of the company
        {"origem", "M"},
        {"codigo_empresa", "990031"},
        {"codigo_indice", "1"},
        {"numero_titulo_banco", "."},
        {"sequencial_nota_entrada", nota},
        {"codigo_empresa_local", "990031"},
    };
    // The document has one instalment, so the invoice's key alone selects the payable.
    ConfereColunas(
        "titulo_pagar",
        QStringLiteral("SELECT * FROM xelpa_fin.titulo_pagar WHERE sequencial_nota_entrada = %1").arg(nota),
        titulo, {"sequencial_titulo_pagar"});
}

// A remembered mapping is written only where the clerk changed it in this import: what another
// import re-mapped meanwhile for the codes this one found remembered and kept stays, and a code
// the clerk changed here is remembered as changed.
TEST_F(GravacaoItens, MapeamentoRefeitoNoMeioNaoEDesfeito) {
    // Material 990102 already has this value from `SetUp`. With both materials going to stock, the
    // second document needs no cost rows.
    Sql(QStringLiteral("UPDATE xelpa_mat.material SET aplicacao_direta = 0 WHERE codigo_material = 990101"));
    {
        ImportadorXml& i = SemTitulos();
        // The default row teaches AB-12 as 990101, ICMS 000, the empty IPI as 049 and COFINS 50,
        // which are the codes the second document uses.
        Linha(i);
        Linha(i, {{QStringLiteral("ProdutoPara"), QStringLiteral("990102")},
                  {QStringLiteral("ProdutoDe"), QStringLiteral("CD-12")}});
        GravacaoImportacaoXml(i).B_GravaClick(Tela());
    }
    // Read once before the second import and once after it. The groups are the products, ICMS, IPI
    // and PIS/COFINS; the CFOP mapping is left out since nothing re-maps it here.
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
    // The starting state is checked fatally, because the final comparison says nothing if the
    // first import remembered something else.
    ASSERT_EQ(lembrados(), "AB-12=990101,CD-12=990102 000>000 049>049 50>50");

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
    // This has to be on before the document is loaded, or the importer wouldn't find the mappings
    // it is later supposed to leave alone.
    fonte.mapeamentoDoBanco = true;
    ImportadorXml& j = Carrega(true, true, xml);
    j.DataEntrada = QDate::currentDate();
    // From here the importer holds the mappings as they were. The updates that follow must come
    // after this call, or it would read them as its own and there would be no conflict to test.
    j.SaidaCategoria(kCategoria);
    // Meanwhile another import re-maps the product AB-12 and the situations the document uses.
    Sql(QStringLiteral("UPDATE xelpa_mat.material_fornecedor SET codigo_material = 990102 "
                       "WHERE codigo_fornecedor = 990011 AND codigo_material_fornecedor = 'AB-12'"));
    // No WHERE is needed, since the first import left a single pair in this table. The new target
    // 040 differs from the 000 the importer holds, so writing the held value back would be seen.
    Sql(QStringLiteral("UPDATE xelpa_mat.depara_situacao_tributaria SET codigo_st_para = '040'"));
    // The items of the second document have no IPI, so they use the 049 pair; it moves from 049 to
    // 00 behind the importer's back.
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.depara_situacao_tributaria_ipi SET codigo_situacao_ipi_para = '00'"));
    // The COFINS 50 of both items was mapped to 50 before this update to 73.
    Sql(QStringLiteral("UPDATE xelpa_mat.depara_st_pis_cofins SET codigo_st_pis_cofins_para = '73'"));
    // This clerk keeps AB-12 and the situations as mapped, and changes CD-12's material.
    db::MemDataSet& d = j.RxMemoryData;
    // The locate must succeed, or the edit below would change whichever row happens to be current.
    ASSERT_TRUE(d.Locate(QStringLiteral("ProdutoDe"), QStringLiteral("CD-12")));
    // The row must start from the remembered 990102, so that the edit to 990101 is a real change
    // and not a value already there.
    ASSERT_EQ(S(d.FieldByName(QStringLiteral("ProdutoPara")).AsString()), "990102");
    // The change goes through Edit and Post on the grid's dataset, as a clerk's would.
    d.Edit();
    d.FieldByName(QStringLiteral("ProdutoPara")).SetAsString(QStringLiteral("990101"));
    d.Post();
    GravacaoImportacaoXml(j).B_GravaClick(Tela());
    // A save that failed would also leave the mappings untouched, so the invoice's presence is
    // checked first.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE nota_entrada = 29249")),
              1);
    // AB-12 keeps the other import's 990102 and CD-12 takes this clerk's 990101, so the two
    // products have swapped materials. The three situations stay as re-mapped: 040, 00 and 73. A
    // save that wrote back all it held would give AB-12=990101 and the old pairs.
    EXPECT_EQ(lembrados(), "AB-12=990102,CD-12=990101 000>040 049>00 50>73");
}

// Each item's values and credits: the net value and the total with the IPI, a zero base filled with
// the value less the discount plus expenses and freight, the credits each situation allows, a
// quantity of zero.
TEST_F(GravacaoItens, ValoresECreditosDoItem) {
    // The zero-quantity case runs in a category of complement notes; the other cases use the
    // default one given in the struct.
    const core::Chave complemento = Categoria(990121, QStringLiteral("nota_complemento = 1"));
    // The order of this list is the key to reading the expected texts: value, total and IPI, then
    // the IPI credit, base and amount, then ICMS, PIS and COFINS, and last the quantity with the
    // unit value. A column added here moves each expected text.
    const QString colunas = QStringLiteral(
        "valor_mercadoria, valor_total, valor_ipi, credita_ipi, base_calculo_ipi, valor_ipi_nfe, "
        "credita_icms, "
        "valor_icms_nfe, base_calculo_icms, credita_icms_st, credita_pis, aliquota_pis, base_calculo_pis, "
        "valor_pis_nfe, aliquota_cofins, valor_cofins_nfe, quantidade, round(valor_unitario, 2)");
    // Discount with IPI: 100 - 10 = 90 net, 95 with the IPI of 5, and the empty bases become 90.
    // On the filled base, 200 + 20 of freight gives 220, and 10% of it is 22.00; the total stays
    // 200.00, since no IPI value was given and freight isn't part of it. IPI 49 gives no credit
    // and its base stays 0, yet the 7.00 is kept and counts in the total of 107.00.
    const struct {
        const char* caso;
        QVariantMap campos;
        const char* item;
        core::Chave categoria = kCategoria;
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
        // Each case imports the same sample again, so the one before it is removed.
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
        ImportadorXml& i = SemTitulos();
        Linha(i, c.campos);
        TelaGravacao tela = Tela();
        // The category goes in through the screen data, so the complement case needs no other
        // set-up.
        tela.categoria = c.categoria;
        const ResultadoGravacao r = GravacaoImportacaoXml(i).B_GravaClick(tela);
        // ICMS 040 drops the given 12 to 0.00 and its credit, while 010 keeps 12.00 and earns both
        // credits. Rates of 1.65 and 7.6 on the filled 100 give 1.65 and 7.60. Situation 73 clears
        // the credit, the rates and even a PIS value that was given. With quantity zero there is
        // nothing to divide by, and the unit value is the whole 100.00.
        EXPECT_EQ(S(Itens(r.nota, colunas)), c.item);
    }
}

// A warehouse the material may not use stops the save before anything is written: on screen a
// dialog, on the batch road the save's error; so does a unit that does not exist.
TEST_F(GravacaoItens, AlmoxarifadoEUnidadeConferidosAntesDaGravacao) {
    // The text must match to the letter, the CR LF included. The warehouse exists and belongs to
    // the company; what it lacks is a stock row for material 990101.
    const QString almoxarifado = QStringLiteral(
        "ATENÇÃO: O almoxarifado 990202 não está permitido para o material/produto 990101!\r\nVerifique no "
        "Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.");
    // The screen is tried before the batch, and both must leave the invoice table empty.
    for (const bool batch : {false, true}) {
        ImportadorXml& i = SemTitulos(batch);
        Linha(i, {{QStringLiteral("CodigoAlmoxarifado"), 990202}});
        // Only the screen road shows a dialog, so only there is one announced.
        if (!batch)
            dialogs.Expect(almoxarifado);
        // On screen the user has already read the dialog, so the save ends in a bare abort that
        // carries no text. On the batch road the same message travels in the error, preceded by
        // the invoice it belongs to.
        EXPECT_EQ(S(Recusa([&] { GravacaoImportacaoXml(i).B_GravaClick(Tela()); })),
                  batch ? S(QStringLiteral("Erro ao importar nota 29248 - ") + almoxarifado) : "<abort>");
        // The refusal must come before the invoice is inserted, so not even a header may remain.
        EXPECT_EQ(Notas(), 0);
    }
    ImportadorXml& i = SemTitulos();
    // ZZ has a conversion for this material from `SetUp` but isn't in the register of units. The
    // warehouse is the permitted one by default, so the refusal can only come from the unit.
    Linha(i, {{QStringLiteral("UnidadeMaterial"), QStringLiteral("ZZ")}});
    EXPECT_EQ(S(Recusa([&] { GravacaoImportacaoXml(i).B_GravaClick(Tela()); })),
              "Erro ao importar nota 29248 - Unidade de Medida informada não existe! Por Favor verifique!");
    EXPECT_EQ(Notas(), 0);
}

// A CT-e's item takes the invoice's total as its ICMS and IPI base, and its freight mapping is
// remembered for the category; each import remembers its own (no flag of the module stops a second
// one), and a category that has one gets no other.
TEST_F(GravacaoItens, CteGuardaOParametroDeFretePorImportacao) {
    // A second category is needed to show that the freight parameter is kept for each category and
    // not once for all.
    const core::Chave outra = Categoria(990122, QString());
    // The unit and the ICMS, IPI and PIS/COFINS codes read here are those of the row below, kept
    // with the category and the description so that a later CT-e can be matched.
    const QString parametros =
        QStringLiteral("SELECT string_agg(concat_ws('|', sequencial_categoria_entrada, "
                       "material_descricao_de, codigo_material, "
                       "unidade_medida, cst_icms, aliquota_icms, cst_ipi, cst_pis_cofins), ',' ORDER BY 1) "
                       "FROM xelpa_mat.parametro_import_xml_cte");
    // The second import must store a parameter although the first just did, and the third, back in
    // the first category, must add none. Three imports therefore leave two rows.
    for (const core::Chave categoria : {kCategoria, outra, kCategoria}) {
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
        // False as first argument loads the CT-e sample instead of the NF-e.
        ImportadorXml& i = Carrega(false, true);
        // Related documents and payables are emptied so that the save works on the item appended
        // below alone.
        i.RxMemoryDocRelacionados.EmptyTable();
        i.RxMTitulos.EmptyTable();
        // A freight has no supplier code, so the description identifies it; "frete" is expected in
        // the table as FRETE. The row gives a rate of 12% for ICMS and 1% for IPI but no base for
        // either.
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
        // Both bases are the invoice's total of 100.00, and the IPI is 1% of it, 1.00.
        EXPECT_EQ(S(Itens(r.nota, QStringLiteral("base_calculo_icms, base_calculo_ipi, valor_ipi_nfe"))),
                  "100.00|100.00|1.00");
    }
    // One row for each category; a second one for 990101 would mean the third import had stored
    // its parameter again.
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
    // The function above names `public.aprovacoes` before it exists, which PL/pgSQL allows because
    // the body is resolved only when it runs; the trigger comes last, since it needs the function.
    // The parameters supply values expected on the payables: title kind 3 and local company 990032
    // for the session's user.
    Comandos(QStringLiteral(R"(
UPDATE xelpa.config_xelpa SET inicio_baixa_oc_fechamento = NULL;
INSERT INTO xelpa_mat.parametro_materiais (codigo_empresa, sequencial_especie_default) VALUES (990031, 3);
INSERT INTO xelpa_fin.parametro_local_cobranca (usuario, codigo_empresa, codigo_empresa_local)
  VALUES (upper(session_user), 990031, 990032);
CREATE TABLE public.aprovacoes (titulo numeric, replicacao text);
CREATE TRIGGER anota_aprovacao AFTER UPDATE ON xelpa_fin.titulo_pagar FOR EACH ROW
  EXECUTE FUNCTION public.anota_aprovacao())"));
    // The screen road is used here, hence the success dialog announced before the click.
    ImportadorXml& i = SemTitulos(false);
    CabecalhoXml cabecalho = i.Cabecalho();
    cabecalho.valorTotal = D("100.00");
    // The total is what the payables add up to, 33.33 + 23.45 + 43.22, and also what the two cost
    // rows add up to, 60 + 40.
    i.DefineCabecalho(cabecalho);
    // Direct application is what makes the save write cost rows for the item.
    Linha(i, {{QStringLiteral("AplicacaoDireta"), 1}});
    // The shares of 60 and 40 are the proportion in which each payable is later split between the
    // accounts 4101 and 4102.
    for (const auto& [conta, objeto, valor] :
         {std::tuple{"4101", "7001", "60.00"}, std::tuple{"4102", "", "40.00"}}) {
        db::MemDataSet& c = i.RxMDistribuicaoCusto;
        c.Append();
        // The material ties the cost row to its item; the grid row above has the same one.
        c.FieldByName(QStringLiteral("ProdutoPara")).SetAsString(QStringLiteral("990101"));
        c.FieldByName(QStringLiteral("CodigoContaContabil")).SetAsString(QLatin1String(conta));
        // For the empty text the field is left Null and not set to an empty string, which is the
        // case of a row without cost object.
        if (*objeto)
            c.FieldByName(QStringLiteral("CodigoObjetoCusto")).SetAsString(QLatin1String(objeto));
        c.FieldByName(QStringLiteral("Valor")).SetAsBCD(D(valor));
        c.Post();
    }
    // The rows are appended out of date order, days 3, 1 and 2, to show that numbering follows the
    // due date. Each is later split 60 to 40: 23.45 gives 14.07 and 9.38, 43.22 gives 25.93 and
    // 17.29, 33.33 gives 20.00 and 13.33. Only the one due on the 3rd is marked approved.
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
    // Announced before the click, because the dialog comes up during it.
    dialogs.Expect(kSucessoNFe);
    const ResultadoGravacao r = GravacaoImportacaoXml(i).B_GravaClick(Tela());
    const QString n = r.nota.texto();
    // The account's number, 4101 or 4102, is what ends up in `codigo_empenho`. The `coalesce`
    // shows a missing cost object as "-"; otherwise `concat_ws` would drop it and the value would
    // take its place.
    EXPECT_EQ(
        S(Tabela(QStringLiteral(
                     "SELECT string_agg(concat_ws('|', codigo_material, codigo_almoxarifado, codigo_empenho, "
                     "coalesce(codigo_objeto_custo::text, '-'), valor), ',' ORDER BY "
                     "id_objeto_custo_item_entrada) "
                     "FROM xelpa_mat.objeto_custo_item_entrada WHERE sequencial_nota_entrada = %1")
                     .arg(n))),
        "990101|990201|4101|7001|60.00,990101|990201|4102|-|40.00");
    // The row appended last but one is due first and becomes -1, while the first appended becomes
    // -3 and alone carries approval A. The values are unchanged by the sharing of costs.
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
    // A single "S" says two things: just one approval took place, and the setting
    // `xelpa.replicacao` was on at that moment. With the setting never made, `current_setting`
    // with true gives Null instead of an error.
    EXPECT_EQ(S(Tabela(QStringLiteral("SELECT string_agg(replicacao, ',') FROM public.aprovacoes"))), "S");
}

// An item of direct application without distribution rows, with a direct order listed: the save
// shares its value out by the order's cost lines (three quarters and a quarter), checks it and
// writes those cost rows; with a plain order the rows come from its requisitions.
TEST_F(GravacaoItens, DistribuicaoDasOrdensGeradaPelaGravacao) {
    // Order 1 is direct and has cost lines of 300 and 100, deliberately not adding up to its value
    // of 100, so only their proportion can give the expected shares. Order 2 isn't direct and has
    // no cost lines, only a requisition on 4102 without cost object. The remaining rows tie the
    // session's user and account 880001 to cost object 7001.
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
    // For 2026/1 the item's 100 is shared as 300 / 400 and 100 / 400, that is 75.00 and 25.00. For
    // 2026/2 the single requisition takes the whole 100.00.
    const struct {
        const char* ordem;
        const char* custos;
    } casos[] = {
        {"2026/1", "990101|990201|4101|7001|75.00,990101|990201|4102|-|25.00"},
        {"2026/2", "990101|990201|4102|-|100.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ordem);
        // The deliveries go before the invoices because they carry the invoice's key; clearing
        // them also leaves the order undelivered for the next case.
        Comandos(QStringLiteral(
            "DELETE FROM xelpa_mat.ordem_compra_entregue;\nDELETE FROM xelpa_mat.nota_entrada"));
        ImportadorXml& i = SemTitulos(false);
        // The order is given as year/number and must be accepted, or the save would have nothing
        // to derive the distribution from.
        ASSERT_TRUE(i.Ordens().AdicionaOrdem(QLatin1String(c.ordem)));
        Linha(i, {{QStringLiteral("AplicacaoDireta"), 1}});
        // Nothing may have filled the distribution before the save; only then do the rows found
        // afterwards prove that the save produced them.
        ASSERT_TRUE(i.RxMDistribuicaoCusto.IsEmpty());
        dialogs.Expect(kSucessoNFe);
        const ResultadoGravacao r = GravacaoImportacaoXml(i).B_GravaClick(Tela());
        // The flag must follow the listed order: set for the direct one, cleared for the plain
        // one.
        EXPECT_EQ(i.Ordens().ordemCompraDireta, QLatin1String(c.ordem) == QLatin1String("2026/1") ? 1 : 0);
        // The account with a cost object comes first in the direct case because the rows are read
        // in the order they were written; "-" marks the one without.
        EXPECT_EQ(
            S(Tabela(QStringLiteral(
                         "SELECT string_agg(concat_ws('|', codigo_material, codigo_almoxarifado, "
                         "codigo_empenho, coalesce(codigo_objeto_custo::text, '-'), valor), ',' ORDER BY "
                         "id_objeto_custo_item_entrada) FROM xelpa_mat.objeto_custo_item_entrada WHERE "
                         "sequencial_nota_entrada = %1")
                         .arg(r.nota.valor()))),
            c.custos);
    }
}

// An advance title taken into the invoice keeps its values: only its invoice link is set.
TEST_F(GravacaoItens, AdiantamentoSoGanhaAVinculoDaNota) {
    // The title already exists before the import, with its own number, origin and due date, and
    // isn't linked to an invoice.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_fornecedor, codigo_empresa, "
        "numero_titulo, valor, origem, data_vencimento) VALUES (990951, 990011, 990031, 'AD-1', 30, 'A', "
        "DATE '2026-08-01')"));
    ImportadorXml& i = SemTitulos();
    CabecalhoXml cabecalho = i.Cabecalho();
    // The total covers both payables, 30 of the advance and 70 still to be paid.
    cabecalho.valorTotal = D("100.00");
    i.DefineCabecalho(cabecalho);
    Linha(i);
    // The advance's grid row carries a due date of 1 September while the stored title has 1
    // August, so a save that rewrote the title would show.
    for (const auto& [valor, adiantamento] : {std::pair{"30.00", 1}, std::pair{"70.00", 0}}) {
        db::MemDataSet& t = i.RxMTitulos;
        t.Append();
        t.FieldByName(QStringLiteral("Fornecedor")).SetAsFloat(kFornecedor);
        t.FieldByName(QStringLiteral("DataVencimento")).SetAsDate(QDate(2026, 9, 1));
        t.FieldByName(QStringLiteral("Valor")).SetAsBCD(D(valor));
        t.FieldByName(QStringLiteral("Adiantamento")).SetAsInteger(adiantamento);
        // The key points the grid row to the existing title; the other row has none and becomes a
        // new one.
        if (adiantamento)
            t.FieldByName(QStringLiteral("SequencialTitulo")).SetAsFloat(990951);
        t.Post();
    }
    const ResultadoGravacao r = GravacaoImportacaoXml(i).B_GravaClick(Tela());
    // The advance keeps AD-1, origin A and its August date and gains only the link, shown by the
    // final "t". It still takes the first position in the numbering, so the new payable is
    // 29248-2. The query reads the whole table, so a duplicate of the advance would appear as
    // well.
    EXPECT_EQ(
        S(Tabela(QStringLiteral(
                     "SELECT string_agg(concat_ws('|', numero_titulo, valor, origem, "
                     "data_vencimento::date, sequencial_nota_entrada = %1), ',' ORDER BY numero_titulo) "
                     "FROM xelpa_fin.titulo_pagar")
                     .arg(r.nota.valor()))),
        "29248-2|70.00|M|2026-09-01|t,AD-1|30.00|A|2026-08-01|t");
}

// The listed orders are delivered by the invoice; before the start of the write-off at the close the
// orders are received at once (the item's quantity received, the order written off), on or after it
// only the delivery is recorded; an order listed that does not exist delivers nothing.
TEST_F(GravacaoItens, OrdensEntreguesAntesEDepoisDoCorte) {
    // Taken once, so that the cases one day ahead and on the day itself are counted from the same
    // date.
    const QDate hoje = QDate::currentDate();
    // The result reads order, quantity received and whether the order is written off. With no
    // start, or one that begins tomorrow, the 10 are received and the order is written off at
    // once. With a start of today the first day already counts as after it, so the quantity stays
    // 0.0000 and the write-off date empty.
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
        // The order is rebuilt for each case, since the first one leaves it received and written
        // off. The rows go from the dependent tables to the order itself, deliveries and items
        // before it.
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
        // An invalid variant becomes NULL, the setting of a company that never chose a start;
        // otherwise the date is written as an ISO literal.
        Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET inicio_baixa_oc_fechamento = %1")
                .arg(c.inicio.isValid()
                         ? QStringLiteral("DATE '%1'").arg(c.inicio.toDate().toString(Qt::ISODate))
                         : QStringLiteral("NULL")));
        ImportadorXml& i = SemTitulos();
        // The real order enters through the importer's own method, which has to accept it.
        ASSERT_TRUE(i.Ordens().AdicionaOrdem(QStringLiteral("2026/1")));
        // An order of the list that no longer exists.
        i.RxMemoryOrdemCompra.Append();
        // Order 2026/9 is written straight into the list's dataset, because it has no row in the
        // order table. The save must pass over it and still deliver 2026/1.
        i.RxMemoryOrdemCompra.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).SetAsInteger(2026);
        i.RxMemoryOrdemCompra.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))
            .SetAsString(QStringLiteral("9"));
        i.RxMemoryOrdemCompra.Post();
        Linha(i);
        // The batch road raises no dialog, so a complaint about the missing order would reach the
        // test as an error.
        const ResultadoGravacao r = GravacaoImportacaoXml(i).B_GravaClick(Tela());
        // Starting from the deliveries of this invoice, the joins bring the quantity received and
        // the write-off date of the delivered order. A delivery is thus expected in all three
        // cases, and only the receiving differs.
        EXPECT_EQ(
            S(Tabela(QStringLiteral(
                         "SELECT string_agg(e.ano_ordem_compra || '/' || e.numero_ordem_compra || ':' || "
                         "ic.quantidade_recebida || ':' || (oc.data_baixa IS NOT NULL), ',') "
                         "FROM xelpa_mat.ordem_compra_entregue e JOIN xelpa_mat.ordem_compra oc USING "
                         "(ano_ordem_compra, numero_ordem_compra) JOIN xelpa_mat.item_compra ic USING "
                         "(ano_ordem_compra, numero_ordem_compra) WHERE e.sequencial_nota_entrada = %1")
                         .arg(r.nota.valor()))),
            c.ordem);
    }
}
