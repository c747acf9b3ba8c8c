// The entry category's first exit over the test database: every item of an NF-e (or a CT-e's freight)
// mapped through the remembered mappings, an earlier entry, the freight parameter or the automatic
// entry tax rules, with the grid's field rules running on every value; the messages of a missing
// rule on both roads; later exits; the public samples' tax groups.

#include "FonteTeste.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/shared/LoteConsultasXml.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace xml_import_teste;

namespace {

constexpr double kEmpresa = 990031;
constexpr core::Chave kCategoria{990501};
const QChar kCR(13);

// A small NF-e 4.00 of the sample's issuer with the given items.
QByteArray NFe(const QString& dets) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe versao="4.00" Id="NFe42220575277525000178550030000292481295366801">
<ide><mod>55</mod><serie>3</serie><nNF>29248</nNF><dhEmi>2026-07-03T09:00:00-03:00</dhEmi></ide>
<emit><CNPJ>75277525000178</CNPJ><xNome>Frigorifico da Amostra</xNome></emit><dest><CNPJ>44555666000181</CNPJ></dest>
%1
<total><ICMSTot><vNF>1000.00</vNF></ICMSTot></total></infNFe></NFe></nfeProc>)")
        .arg(dets)
        .toUtf8();
}

// One item: its code, the values of `prod` after the code, and its `imposto`.
QString Det(int n, const QString& cProd, const QString& prod, const QString& imposto) {
    return QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><xProd>Item %1</xProd>%3</prod>"
                          "<imposto>%4</imposto></det>")
        .arg(n)
        .arg(cProd, prod, imposto);
}

const QString kProd =
    QStringLiteral("<CFOP>5102</CFOP><uCom>CX</uCom><qCom>10.0000</qCom><vUnCom>10.00</vUnCom>"
                   "<vProd>100.00</vProd>");
const QString kIcms00 =
    QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS>"
                   "<vICMS>12.00</vICMS></ICMS00></ICMS>");
const QString kPisCofins = QStringLiteral("<PIS><PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>0.65</pPIS>"
                                          "<vPIS>0.65</vPIS></PISAliq></PIS><COFINS><COFINSAliq><CST>02</CST>"
                                          "<vBC>100.00</vBC><pCOFINS>3.00</pCOFINS><vCOFINS>3.00</vCOFINS>"
                                          "</COFINSAliq></COFINS>");

// The header's answers from the test, the category exit's from the test database.
struct FonteBanco : FonteTeste {
    FonteBanco() { mapeamentoDoBanco = true; }
};

class Mapeamento : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Db().StartTransaction(); // rolled back after each test
        const QString semente = QStringLiteral(R"(
insert into xelpa_fis.empresa (codigo_empresa, uf, incidencia_trib_pis_cofins) values (990031, 'PR', 1);
insert into xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, operacao) values
  (1101, 'Compra para industrialização', 'DE', 'E'), (1102, 'Compra para comercialização', 'DE', 'E'),
  (2102, 'Compra para comercialização', 'FE', 'E'), (2353, 'Aquisição de serviço de transporte', 'FE', 'E');
insert into xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf) values
  (990011, 'Frigorifico da Amostra', '75277525000178', 'SC'), (990012, 'Transportadora', '78408960000182', 'RS'),
  (990013, 'Alimentos', '34128745000152', 'SP'), (990014, 'Simples', '59594315000157', 'SP');
insert into xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao,
  codigo_tipo_reducao) values ('000', 'Tributada', 1, 0), ('020', 'Com redução', 1, 1), ('040', 'Isenta', 2, 0),
  ('070', 'Redução e ST', 1, 1), ('090', 'Outras', 3, 0), ('102', 'Simples sem crédito', 3, 0);
insert into xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, operacao, codigo_tipo_tributacao) values
  ('00', 'Entrada com crédito', 'E', 1), ('02', 'Entrada isenta', 'E', 2), ('03', 'Entrada não tributada', 'E', 2),
  ('49', 'Outras entradas', 'E', 3);
insert into xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao,
  codigo_tipo_tributacao, aliq_pis_nao_cumulativo, aliq_cofins_nao_cumulativo, aliq_pis_cumulativo,
  aliq_cofins_cumulativo) values
  ('50', 'Crédito', 'E', 1, 1.65, 7.6, 0.65, 3), ('70', 'Sem crédito', 'E', 2, null, null, null, null);
insert into xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) values
  ('KG', 'Quilograma'), ('CX', 'Caixa'), ('UN', 'Unidade');
insert into xelpa_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (990201, 'Central', 990031);
insert into xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao, codigo_almoxarifado,
  aplicacao_direta, id_classificacao_fiscal) values
  (990101, 'Carne bovina resfriada', 'KG', 'D', 990201, 0, 7001), (990103, 'Embalagem', 'UN', 'D', 990201, 0, 7002),
  (990104, 'Frete sobre compras', 'UN', 'D', 990201, 0, 7003);
insert into xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao) values
  (990101, 'CX', 12), (990101, 'KG', 1), (990103, 'UN', 1), (990104, 'UN', 1);
insert into xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) values
  (990501, 'Compra para industrialização'), (990502, 'Compra para revenda');
insert into xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material,
  codigo_material_fornecedor) values (990601, 990011, 990101, 'AB-12');
insert into xelpa_mat.depara_natureza_operacao values (990701, 990501, 5102, 1102), (990702, 990501, 6353, 2353);
insert into xelpa_mat.depara_situacao_tributaria values (990711, 990501, '000', '020'), (990712, 990501, '070', '070'),
  (990713, 990501, '00', '000');
insert into xelpa_mat.depara_situacao_tributaria_ipi values (990721, 990501, '050', '00'), (990722, 990501, '049', '03');
insert into xelpa_mat.depara_st_pis_cofins values (990731, 990501, '02', '50'), (990732, 990501, '01', '70');
)");
        for (const QString& comando : semente.split(QLatin1Char(';')))
            if (!comando.trimmed().isEmpty())
                Sql(comando);
        fonte.Parte("75277525000178", 990011, "FRIGORIFICO DA AMOSTRA LTDA");
        fonte.Parte("78408960000182", 990012, "TRANSPORTADORA DA AMOSTRA");
        fonte.Parte("34128745000152", 990013, "ALIMENTOS LTDA");
        fonte.Parte("59594315000157", 990014, "SIMPLES NACIONAL");
    }

    void TearDown() override {
        EXPECT_EQ(dialogs.Pending(), 0) << "a message expected did not come";
        DbTest::TearDown();
    }

    void Carrega(const QByteArray& xml, const char* especie = "NFE") {
        imp.CodigoEmpresa = core::Chave(qint64(kEmpresa));
        imp.UfEmpresa = QStringLiteral("PR");
        imp.nEspecie = QLatin1String(especie);
        imp.ExecutaWS(xml, imp.nEspecie);
        imp.CarregaDadosNotaFiscal();
    }

    // The row of the document's item `n`, its fields as texts.
    QStringList Linha(int n, std::initializer_list<const char*> campos) {
        db::DataSet& d = imp.RxMemoryData;
        EXPECT_TRUE(d.Locate(QStringLiteral("id_item"), n)) << "item " << n;
        QStringList r;
        for (const char* c : campos)
            r << d.FieldByName(QLatin1String(c)).AsString();
        return r;
    }
    Decimal Valor(int n, const char* campo) {
        EXPECT_TRUE(imp.RxMemoryData.Locate(QStringLiteral("id_item"), n)) << "item " << n;
        return imp.RxMemoryData.FieldByName(QLatin1String(campo)).AsBCD();
    }

    FonteBanco fonte;
    LinhasImportacaoXml linhas;
    ImportadorXml imp{fonte, linhas};
    ui::ScriptedDialogs dialogs;
};

} // namespace

// Without automatic entry taxes each field comes from the category's remembered mappings and the
// document: the supplier's code in its normal form, the ICMS situation as origin and CST (or the
// CSOSN), the IPI situation padded ("50" is "050"), none read as "049" and overridden by an earlier
// entry of the material; the PIS situation shown while the COFINS one maps; a default rate recomputing
// the value over the net value when the base is 0 (halves to even); the IPI value joining the net value
// and a PIS base that is not 0; the material completed by the grid's rules.
TEST_F(Mapeamento, NFeSemImpostoAutomatico) {
    Sql(QStringLiteral(
        "insert into xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, "
        "data_entrada) values (990801, 990031, 990011, '2026-05-01'), (990802, 990031, 990011, "
        "'2026-06-01')"));
    Sql(QStringLiteral(
        "insert into xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
        "codigo_material, "
        "codigo_natureza_operacao, situacao_tributaria_ipi) values (990811, 990801, 990101, 1102, '00'), "
        "(990812, 990802, 990101, 1102, '02')"));
    const QString ipi50 =
        QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.00</pIPI>"
                       "<vIPI>5.00</vIPI></IPITrib></IPI>");
    const QString semBase =
        QStringLiteral("<PIS><PISAliq><CST>01</CST><vBC>0.00</vBC><pPIS>0.00</pPIS><vPIS>0.00</vPIS>"
                       "</PISAliq></PIS><COFINS><COFINSAliq><CST>02</CST><vBC>0.00</vBC>"
                       "<pCOFINS>0.00</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSAliq></COFINS>");
    const QString icms70 = QStringLiteral(
        "<ICMS><ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>33.33</pRedBC><vBC>66.67</vBC>"
        "<pICMS>18.00</pICMS><vICMS>12.00</vICMS><modBCST>4</modBCST><vBCST>150.00</vBCST><pICMSST>18.00</"
        "pICMSST>"
        "<vICMSST>15.00</vICMSST></ICMS70></ICMS>");
    Carrega(NFe(Det(1, QStringLiteral("AB-12"), kProd, kIcms00 + ipi50 + kPisCofins) +
                Det(2, QStringLiteral("CD-12"),
                    QStringLiteral(
                        "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>12.00</vUnCom>"
                        "<vProd>12.00</vProd><vDesc>3.00</vDesc><vOutro>1.00</vOutro><vFrete>4.00</vFrete>"),
                    QStringLiteral("<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>") +
                        semBase) +
                Det(3, QStringLiteral("ab-12"), kProd, icms70 + kPisCofins)));
    imp.SaidaCategoria(kCategoria);

    ASSERT_EQ(imp.RxMemoryData.RecordCount(), 3);
    EXPECT_EQ(imp.old_Categoria, kCategoria);
    const auto campos = {"ProdutoPara", "CfopDe",  "CfopPara", "IcmsDe",    "IcmsPara",
                         "IpiDe",       "IpiPara", "CofinsDe", "CofinsPara"};
    EXPECT_EQ(Linha(1, campos),
              QStringList({"990101", "5102", "1102", "000", "020", "50", "00", "01", "50"}));
    EXPECT_EQ(Linha(2, campos), QStringList({"", "5102", "1102", "102", "", "", "03", "01", "50"}));
    EXPECT_EQ(Linha(3, campos), QStringList({"990101", "5102", "1102", "070", "070", "", "02", "01", "50"}));

    // The grid's material rule completed the rows of a known material.
    EXPECT_EQ(Linha(1, {"DescricaoProdutoPara", "UnidadeMaterial", "UnidadeEstoque"}),
              QStringList({"Carne bovina resfriada", "CX", "KG"}));
    EXPECT_EQ(Valor(1, "FatorConversao"), D("12"));
    EXPECT_EQ(Valor(1, "QuantidadeConvertida"), D("120"));

    const struct {
        int item;
        const char* campo;
        const char* valor;
    } valores[] = {
        // item 1: IPI on the net value and on the PIS base the document gives, not on the COFINS base
        {1, "ProdutoValorLiquido", "105.00"},
        {1, "AliquotaPis", "1.65"},
        {1, "ValorPIS", "1.65"},
        {1, "BaseCalculoPIS", "105.00"},
        {1, "AliquotaCofins", "7.6"},
        {1, "BaseCalculoCofins", "100.00"},
        {1, "ValorCofins", "7.60"},
        {1, "ValorIPI", "5.00"},
        {1, "AliquotaIPI", "5.00"},
        {1, "AliquotaIcms", "12.00"},
        {1, "ValorIcms", "12.00"},
        // item 2: net value 12 - 3 + 1 (freight apart); base 0 takes it; 1.65 x 10 / 100 = 0.165 -> 0.16
        {2, "ProdutoValorLiquido", "10.00"},
        {2, "ValorFrete", "4.00"},
        {2, "BaseCalculoPIS", "10.00"},
        {2, "ValorPIS", "0.16"},
        {2, "BaseCalculoCofins", "10.00"},
        {2, "ValorCofins", "0.76"},
        // item 3: the document's ICMS and retained ST
        {3, "ReducaoIcms", "33.33"},
        {3, "BaseCalculoIcms", "66.67"},
        {3, "BaseCalculoIcmsST", "150.00"},
        {3, "ValorIcmsST", "15.00"},
        {3, "VALOR_ICMS_ST_RETIDO", "15.00"},
        {3, "ALIQUOTA_ICMS_ST_RETIDO", "18.00"},
        {3, "FORMATO_ICMS_ST_RETIDO", "1"},
    };
    for (const auto& v : valores)
        EXPECT_EQ(Valor(v.item, v.campo), D(v.valor)) << "item " << v.item << " " << v.campo;
    EXPECT_TRUE(imp.RxMemoryData.FieldByName(QStringLiteral("FORMATO_ICMS_ST_RETIDO")).AsString() == "1");
    Linha(1, {});
    EXPECT_TRUE(imp.RxMemoryData.FieldByName(QStringLiteral("FORMATO_ICMS_ST_RETIDO")).IsNull());
    // A default rate lets the rates be edited; no rules, so the rules' button stays hidden.
    EXPECT_TRUE(imp.Itens().permiteAlterarAliqPISCOFINS);
    EXPECT_FALSE(imp.btnVisualizaRegrasImpostosVisivel);
    EXPECT_EQ(imp.RxMemoryData.State(), db::DataSetState::Browse);
}

// A supplier's product code is remembered and found in one normal form: trimmed and upper case, its
// letters and punctuation kept; the supplier by its tax id in its normal form too.
TEST_F(Mapeamento, CodigoDoFornecedorNaFormaNormal) {
    Sql(QStringLiteral(
        "insert into xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, "
        "codigo_material, codigo_material_fornecedor) values (990602, 990011, 990103, 'CD-12'), "
        "(990603, 990011, 990103, '00123'), (990604, 990011, 990101, 'A-1')"));
    const struct {
        const char* cProd;
        const char* material;
    } casos[] = {
        {"AB-12", "990101"}, {"CD-12", "990103"}, {"ab-12", "990101"}, {"00123", "990103"},
        {"123", ""},         {"A-1", "990101"},   {"B-1", ""},         {"12", ""},
    };
    QString dets;
    int n = 0;
    for (const auto& c : casos)
        dets += Det(++n, QLatin1String(c.cProd), kProd, kIcms00 + kPisCofins);
    // The supplier is found by its tax id however the register writes it.
    for (const char* cgc : {"75277525000178", "75.277.525/0001-78"}) {
        SCOPED_TRACE(cgc);
        Sql(QStringLiteral("update xelpa_mat.fornecedor set cgc = '%1' where codigo_fornecedor = 990011")
                .arg(QLatin1String(cgc)));
        Carrega(NFe(dets));
        imp.SaidaCategoria(kCategoria);
        n = 0;
        for (const auto& c : casos)
            EXPECT_EQ(Linha(++n, {"ProdutoPara"}), QStringList{QLatin1String(c.material)}) << c.cProd;
    }
}

// The grid's material lookups of a mapping go to the server in one statement each, however many
// rows and materials: three items of three materials send no more than one item does.
TEST_F(Mapeamento, LeiturasDaGradeNaoCrescemComOsItens) {
    Sql(QStringLiteral(
        "insert into xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, "
        "codigo_material, codigo_material_fornecedor) values (990602, 990011, 990103, 'CD-12'), "
        "(990603, 990011, 990104, 'EF-34')"));
    auto leituras = [this](std::initializer_list<const char*> codigos) {
        QString dets;
        int n = 0;
        for (const char* c : codigos)
            dets += Det(++n, QLatin1String(c), kProd, kIcms00 + kPisCofins);
        LinhasImportacaoXml linhasOutro;
        ImportadorXml outro(fonte, linhasOutro);
        outro.CodigoEmpresa = core::Chave(qint64(kEmpresa));
        outro.UfEmpresa = QStringLiteral("PR");
        outro.nEspecie = QStringLiteral("NFE");
        outro.ExecutaWS(NFe(dets), outro.nEspecie);
        outro.CarregaDadosNotaFiscal();
        outro.SaidaCategoria(kCategoria);
        EXPECT_EQ(outro.RxMemoryData.RecordCount(), qsizetype(codigos.size()));
        return outro.Itens().LeiturasDoUltimoLote();
    };
    const int uma = leituras({"AB-12"});
    EXPECT_GT(uma, 0);
    EXPECT_EQ(leituras({"AB-12", "CD-12", "EF-34"}), uma);
}

// With automatic entry taxes the rules write the codes and rates (the document's bases and values are
// not written, the retained ST is); a missing ICMS rule gives its whole message and stops the mapping:
// the rows before stay, the item stays unposted, the rest of the exit does not run. On screen the
// message is shown; on the batch road it is raised.
TEST_F(Mapeamento, RegrasDeImpostoAutomatico) {
    Sql(QStringLiteral("update xelpa.config_xelpa set inicio_imposto_entrada_auto = '2026-01-01'"));
    Sql(QStringLiteral(
        "insert into xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, "
        "codigo_material, codigo_material_fornecedor) values (990602, 990011, 990103, 'CD-12')"));
    Sql(QStringLiteral(
        "insert into xelpa_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, "
        "sequencial_categoria_entrada, "
        "uf_origem, uf_destino, natureza_estabelecimento, data_inicial, codigo_natureza_operacao, "
        "codigo_situacao_tributaria, aliquota, aliquota_reducao, id_classificacao_fiscal, "
        "formato_icms_st_retido) values (990901, 990501, 'SC', 'PR', 2, '2026-01-01', 1101, '090', 7, 0, "
        "7001, 2)"));
    Sql(QStringLiteral("insert into xelpa_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, "
                       "sequencial_categoria_entrada, "
                       "data_inicial, codigo_situacao_tributaria, aliquota) values (990902, 990501, "
                       "'2026-01-01', '03', 0)"));
    Sql(QStringLiteral(
        "insert into xelpa_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, "
        "sequencial_categoria_entrada, data_inicial, codigo_situacao_tributaria, aliquota_pis, "
        "aliquota_cofins) values (990903, 990501, '2026-01-01', '50', 1.65, 7.6)"));
    const QString icms10 = QStringLiteral(
        "<ICMS><ICMS10><orig>0</orig><CST>10</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS>"
        "<vBCST>150.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>15.00</vICMSST><pRedBCST>10.00</pRedBCST></"
        "ICMS10></ICMS>");
    const QByteArray xml = NFe(Det(1, QStringLiteral("AB-12"), kProd, icms10 + kPisCofins) +
                               Det(2, QStringLiteral("CD-12"), kProd, kIcms00 + kPisCofins) +
                               Det(3, QStringLiteral("AB-12"), kProd, kIcms00 + kPisCofins));
    const QString mensagem =
        QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS: ") + kCR +
        QStringLiteral("Não foi encontrado uma Regra de impostos de ICMS para entrada desse produto: ") +
        kCR + QStringLiteral(" Produto: 990103 - Item 2") + kCR +
        QStringLiteral(" Categoria: 990501 - Compra para industrialização") + kCR +
        QStringLiteral(" UF Origem: SC") + kCR + QStringLiteral(" UF Destino: PR") + kCR +
        QStringLiteral(" Natureza: 2") + kCR + QStringLiteral(" Enquadramento: Nulo") + kCR +
        QStringLiteral(" Data Entrada: 10/07/2026");
    for (const bool lote : {false, true}) {
        SCOPED_TRACE(lote ? "batch road" : "screen");
        imp.contexto.lote = lote;
        Carrega(xml);
        imp.DataEntrada = QDate(2026, 7, 10);
        imp.HabilitaDesabilitaImpostoEntradaAutomatico();
        ASSERT_TRUE(imp.Itens().vImpostoEntradaAutomatico);
        if (lote) {
            try {
                imp.SaidaCategoria(kCategoria);
                ADD_FAILURE() << "a missing rule passed";
            } catch (const core::EAbort&) {
                ADD_FAILURE() << "the batch road aborted silently";
            } catch (const core::Exception& e) {
                EXPECT_EQ(e.Message(), mensagem);
            }
        } else {
            dialogs.Expect(mensagem, ui::mrOk);
            EXPECT_THROW(imp.SaidaCategoria(kCategoria), core::EAbort);
        }
        db::MemDataSet& d = imp.RxMemoryData;
        EXPECT_EQ(d.State(), db::DataSetState::Insert);
        EXPECT_EQ(d.FieldByName(QStringLiteral("ProdutoPara")).AsString(), "990103");
        d.Cancel();
        // The first item took its rules; the third was never read; the side groups were not set.
        ASSERT_EQ(d.RecordCount(), 1);
        EXPECT_EQ(Linha(1, {"CfopPara", "IcmsPara", "IpiPara", "CofinsPara", "id_parametro_imp_ent_ICMS",
                            "id_parametro_imp_ent_IPI", "id_parametro_imp_ent_PISCOFINS",
                            "FORMATO_ICMS_ST_RETIDO"}),
                  QStringList({"1101", "090", "03", "50", "990901", "990902", "990903", "2"}));
        EXPECT_EQ(Valor(1, "AliquotaIcms"), D("7"));
        EXPECT_EQ(Valor(1, "AliquotaPis"), D("1.65"));
        EXPECT_EQ(Valor(1, "AliquotaCofins"), D("7.6"));
        EXPECT_EQ(Valor(1, "BASE_CALCULO_ICMS_ST_RETIDO"), D("150.00"));
        EXPECT_EQ(Valor(1, "ALIQUOTA_RED_ICMS_ST_RETIDO"), D("10.00"));
        EXPECT_EQ(Valor(1, "VALOR_ICMS_ST_RETIDO"), D("15.00"));
        EXPECT_TRUE(d.FieldByName(QStringLiteral("BaseCalculoIcms")).IsNull());
        EXPECT_TRUE(d.FieldByName(QStringLiteral("ValorPIS")).IsNull());
        EXPECT_EQ(imp.old_Categoria, kCategoria);
        EXPECT_FALSE(imp.grupos.ordemCompra);
    }
}

// The rules are read in the grid's first round trip; without it they are read on their own: when no
// item has a material (the grid reads nothing) and when that round trip fails (a rule table missing:
// the grid's lookups are read again alone and the other taxes' rules still come).
TEST_F(Mapeamento, RegrasComAsLeiturasDaGradeOuSozinhas) {
    Sql(QStringLiteral("update xelpa.config_xelpa set inicio_imposto_entrada_auto = '2026-01-01'"));
    Sql(QStringLiteral("insert into xelpa_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, "
                       "sequencial_categoria_entrada,"
                       " uf_origem, uf_destino, data_inicial, codigo_natureza_operacao, "
                       "codigo_situacao_tributaria, aliquota)"
                       " values (990901, 990501, 'SC', 'PR', '2026-01-01', 1101, '090', 7)"));
    Sql(QStringLiteral("insert into xelpa_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi,"
                       " sequencial_categoria_entrada, data_inicial, codigo_situacao_tributaria, aliquota)"
                       " values (990902, 990501, '2026-01-01', '03', 0)"));
    Sql(QStringLiteral("insert into xelpa_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins,"
                       " sequencial_categoria_entrada, data_inicial, codigo_situacao_tributaria, "
                       "aliquota_pis, aliquota_cofins)"
                       " values (990903, 990501, '2026-01-01', '50', 1.65, 7.6)"));
    auto mapeia = [this](const char* codigo) {
        Carrega(NFe(Det(1, QLatin1String(codigo), kProd, kIcms00 + kPisCofins)));
        imp.contexto.lote = true;
        imp.DataEntrada = QDate(2026, 7, 10);
        imp.HabilitaDesabilitaImpostoEntradaAutomatico();
        ASSERT_TRUE(imp.Itens().vImpostoEntradaAutomatico);
        imp.SaidaCategoria(kCategoria);
    };
    const std::initializer_list<const char*> regras{"id_parametro_imp_ent_ICMS", "id_parametro_imp_ent_IPI",
                                                    "id_parametro_imp_ent_PISCOFINS", "CfopPara"};

    mapeia("AB-12");
    EXPECT_EQ(Linha(1, regras), QStringList({"990901", "990902", "990903", "1101"}));
    EXPECT_EQ(Linha(1, {"DescricaoProdutoPara", "UnidadeMaterial"}),
              QStringList({"Carne bovina resfriada", "CX"}));
    EXPECT_EQ(Valor(1, "FatorConversao"), D("12"));

    mapeia("ZZ-99");
    EXPECT_EQ(Linha(1, {"ProdutoPara"}), QStringList({""}));
    EXPECT_EQ(Linha(1, regras), QStringList({"990901", "990902", "990903", "1101"}));

    Sql(QStringLiteral("alter table xelpa_fis.parametro_imp_ent_ipi rename to parametro_imp_ent_ipi_fora"));
    try {
        mapeia("AB-12");
        ADD_FAILURE() << "a missing IPI rule passed";
    } catch (const core::EAbort&) {
        ADD_FAILURE() << "the batch road aborted silently";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de IPI: ")))
            << e.Message().toStdString();
    }
    db::MemDataSet& d = imp.RxMemoryData;
    EXPECT_EQ(d.FieldByName(QStringLiteral("id_parametro_imp_ent_ICMS")).AsString(), "990901");
    EXPECT_EQ(d.FieldByName(QStringLiteral("DescricaoProdutoPara")).AsString(), "Carne bovina resfriada");
    EXPECT_EQ(d.FieldByName(QStringLiteral("UnidadeMaterial")).AsString(), "CX");
    EXPECT_EQ(d.FieldByName(QStringLiteral("FatorConversao")).AsBCD(), D("12"));
    d.Cancel();
}

// A category left before the entry date is given maps without the rules (from the remembered
// mappings); the date given afterwards switches automatic taxes on, but a second exit keeps the rows,
// and with another category the PIS/COFINS rates become read-only again and the chosen purchase orders
// go. A category that does not exist maps nothing and leaves the mapping to the next valid one.
TEST_F(Mapeamento, SaidasSeguintes) {
    Sql(QStringLiteral("update xelpa.config_xelpa set inicio_imposto_entrada_auto = '2026-01-01'"));
    Carrega(NFe(Det(1, QStringLiteral("AB-12"), kProd, kIcms00 + kPisCofins)));
    try {
        imp.SaidaCategoria(core::Chave(990599));
        ADD_FAILURE() << "a missing category passed";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "Categoria de entrada não cadastrada");
    }
    EXPECT_EQ(imp.old_Categoria.valor(), 0);
    EXPECT_TRUE(imp.RxMemoryData.IsEmpty());

    imp.SaidaCategoria(kCategoria);
    EXPECT_FALSE(imp.Itens().vImpostoEntradaAutomatico);
    ASSERT_EQ(imp.RxMemoryData.RecordCount(), 1);
    EXPECT_EQ(Linha(1, {"ProdutoPara", "IcmsPara", "CofinsPara"}), QStringList({"990101", "020", "50"}));
    EXPECT_TRUE(imp.Itens().permiteAlterarAliqPISCOFINS);
    EXPECT_EQ(imp.Itens().AliquotasSomenteLeitura().count(QStringLiteral("AliquotaPis")), 0u);
    EXPECT_EQ(imp.DescricaoCategoria, "Compra para industrialização");
    EXPECT_TRUE(imp.grupos.ordemCompra);

    imp.DataEntrada = QDate(2026, 7, 10);
    imp.HabilitaDesabilitaImpostoEntradaAutomatico();
    EXPECT_TRUE(imp.Itens().vImpostoEntradaAutomatico);
    EXPECT_FALSE(imp.colunasImpostoFocaveis);
    imp.RxMemoryOrdemCompra.Append();
    imp.RxMemoryOrdemCompra.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))
        .SetAsString(QStringLiteral("12"));
    imp.RxMemoryOrdemCompra.Post();
    imp.SaidaCategoria(core::Chave(990502));
    ASSERT_EQ(imp.RxMemoryData.RecordCount(), 1);
    EXPECT_EQ(Linha(1, {"ProdutoPara", "IcmsPara", "CofinsPara", "id_parametro_imp_ent_ICMS"}),
              QStringList({"990101", "020", "50", ""}));
    EXPECT_EQ(imp.old_Categoria, kCategoria);
    EXPECT_EQ(imp.FSeqCategoriaEntrada.valor(), 990502);
    EXPECT_FALSE(imp.Itens().permiteAlterarAliqPISCOFINS);
    EXPECT_EQ(imp.Itens().AliquotasSomenteLeitura().count(QStringLiteral("AliquotaPis")), 1u);
    EXPECT_EQ(imp.Itens().AliquotasSomenteLeitura().count(QStringLiteral("AliquotaCofins")), 1u);
    EXPECT_TRUE(imp.RxMemoryOrdemCompra.IsEmpty());
    EXPECT_EQ(imp.DescricaoCategoria, "Compra para revenda");
}

// A CT-e gives one freight row: quantity 1, item 0, no freight, discount or expenses, no supplier
// unit. Without the category's freight parameter: no material, the CFOP and ICMS mappings, the
// document's ICMS, IPI/PIS/COFINS at 0. With it: its material and codes and rates (the category's ICMS
// mapping over its ICMS code), no ICMS base or value.
TEST_F(Mapeamento, FreteDoCTe) {
    const QByteArray cte =
        ComDigitoDaChave(Fixture("cte-3.00-43120178408960000182570010000000041000000047.xml"));
    const auto codigos = {
        "ProdutoPara", "DescricaoProdutoPara", "CfopDe",        "CfopPara", "IcmsDe", "IcmsPara",
        "IpiPara",     "CofinsPara",           "UnidadeMedida", "id_item"};
    for (const bool parametro : {false, true}) {
        SCOPED_TRACE(parametro ? "freight parameter" : "no freight parameter");
        if (parametro)
            Sql(QStringLiteral(
                "insert into xelpa_mat.parametro_import_xml_cte (id_parametro_import_xml_cte, "
                "sequencial_categoria_entrada, material_descricao_de, codigo_material, unidade_medida, "
                "cst_icms, aliquota_icms, cst_ipi, aliquota_ipi, cst_pis_cofins, aliquota_pis, "
                "aliquota_cofins) values (990951, 990501, 'Frete', 990104, 'UN', '040', 3, '49', 0, '50', "
                "1.65, 7.6)"));
        Carrega(cte, "CTE");
        imp.SaidaCategoria(kCategoria);
        ASSERT_EQ(imp.RxMemoryData.RecordCount(), 1);
        imp.RxMemoryData.First();
        QStringList linha;
        for (const char* c : codigos)
            linha << imp.RxMemoryData.FieldByName(QLatin1String(c)).AsString();
        if (parametro)
            EXPECT_EQ(linha,
                      QStringList({"990104", "Frete", "6353", "2353", "00", "000", "49", "50", "", "0"}));
        else
            EXPECT_EQ(linha, QStringList({"", "", "6353", "2353", "00", "000", "03", "", "", "0"}));
        const struct {
            const char* campo;
            const char* semParametro;
            const char* comParametro; // null: not written
        } valores[] = {
            {"ProdutoQtde", "1", "1"},
            {"ProdutoValor", "2300.00", "2300.00"},
            {"ProdutoValorLiquido", "2300.00", "2300.00"},
            {"AliquotaIcms", "12.00", "3"},
            {"BaseCalculoIcms", "2300.00", nullptr},
            {"ValorIcms", "276.00", nullptr},
            {"AliquotaIPI", "0", "0"},
            {"AliquotaPis", "0", "1.65"},
            {"AliquotaCofins", "0", "7.6"},
            {"ValorPIS", "0", nullptr},
            {"BaseCalculoCofins", "0", "2300.00"}, // the situation's rate takes the net value as base
            {"ValorFrete", "0", "0"},
            {"DescontoItem", "0", "0"},
        };
        for (const auto& v : valores) {
            const db::Field& f = imp.RxMemoryData.FieldByName(QLatin1String(v.campo));
            const char* esperado = parametro ? v.comParametro : v.semParametro;
            if (esperado) {
                EXPECT_EQ(f.AsBCD(), D(esperado)) << v.campo;
            } else {
                EXPECT_TRUE(f.IsNull()) << v.campo;
            }
        }
    }
}

// The public samples' tax groups as the grid shows them.
TEST_F(Mapeamento, AmostrasPublicas) {
    Sql(QStringLiteral(
        "insert into xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, "
        "codigo_material, codigo_material_fornecedor) values (990602, 990014, 990103, 'E-COM11')"));
    const struct {
        const char* arquivo;
        int item;
        QStringList codigos; // ProdutoDe, ProdutoPara, CfopDe, IcmsDe, IpiDe, CofinsDe
        const char* aliquotaIcms;
        const char* valorIcmsST;
    } casos[] = {
        {"35180834128745000152550010000476051695511860-nfe.xml",
         2,
         {"1096", "", "5910", "070", "51", "01"},
         "18.00",
         "29.03"},
        {"NFe35200159594315000157550010000000012062777161.xml",
         1,
         {"E-COM11", "990103", "5102", "101", "99", "49"},
         "2.7000",
         nullptr},
    };
    for (const auto& c : casos) {
        Carrega(Fixture(c.arquivo));
        imp.SaidaCategoria(kCategoria);
        EXPECT_EQ(Linha(c.item, {"ProdutoDe", "ProdutoPara", "CfopDe", "IcmsDe", "IpiDe", "CofinsDe"}),
                  c.codigos)
            << c.arquivo;
        EXPECT_EQ(Valor(c.item, "AliquotaIcms"), D(c.aliquotaIcms)) << c.arquivo;
        if (c.valorIcmsST) {
            EXPECT_EQ(Valor(c.item, "ValorIcmsST"), D(c.valorIcmsST)) << c.arquivo;
        }
    }
}

// On screen: a category that does not exist is told and keeps the focus; the first valid one maps the
// items into the grid, shows its description and the purchase-order group; the notice goes once the
// entry date is given. Later categories show their own side groups over the same rows.
TEST_F(Mapeamento, NaTela) {
    using xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo form(nullptr, &fonte);
    xml_import::ImportadorXml& tela = form.Importador();
    tela.CodigoEmpresa = core::Chave(qint64(kEmpresa));
    tela.UfEmpresa = QStringLiteral("PR");
    tela.nEspecie = QStringLiteral("NFE");
    Sql(QStringLiteral(
        "insert into xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, "
        "codigo_material, codigo_material_fornecedor) values (990602, 990011, 990103, 'CD-12')"));
    form.ExecutaWS(NFe(Det(1, QStringLiteral("AB-12"), kProd, kIcms00 + kPisCofins) +
                       Det(2, QStringLiteral("CD-12"), kProd, kIcms00 + kPisCofins) +
                       Det(3, QStringLiteral("EF-34"), kProd, kIcms00 + kPisCofins)),
                   tela.nEspecie);
    form.setWindowState(Qt::WindowNoState);
    form.resize(1366, 768);
    testsupport::MostraAtiva(form);
    ui::DBGrid& grade = *form.cxGrid1DBBandedTableView1;
    EXPECT_TRUE(form.lbPreenchimento->isVisible());

    dialogs.ExpectContaining(QStringLiteral("Categoria de entrada não cadastrada"));
    testsupport::Digita(form, QStringLiteral("edt_CategoriaEntrada"), QStringLiteral("990599"));
    QTest::keyClick(form.edt_CategoriaEntrada, Qt::Key_Return);
    EXPECT_TRUE(form.edt_CategoriaEntrada->hasFocus());
    EXPECT_EQ(grade.model()->rowCount(), 0);
    EXPECT_TRUE(form.lblCategoria->text().isEmpty());

    testsupport::Digita(form, QStringLiteral("edt_CategoriaEntrada"), QStringLiteral("990501"));
    QTest::keyClick(form.edt_CategoriaEntrada, Qt::Key_Return);
    EXPECT_EQ(grade.model()->rowCount(), 3);
    EXPECT_EQ(form.lblCategoria->text(), "Compra para industrialização");
    EXPECT_TRUE(form.gbOrdemCompra->isVisible());
    EXPECT_FALSE(form.gbBoletimOcorrencia->isVisible());
    EXPECT_FALSE(form.btnVisualizaRegrasImpostos->isVisible());
    EXPECT_TRUE(grade.isColumnHidden(grade.ColumnByField(QStringLiteral("QtdeCxPc"))));
    EXPECT_TRUE(form.lbPreenchimento->isVisible());
    form.edt_Data->setDate(QDate(2026, 7, 10));
    EXPECT_FALSE(form.lbPreenchimento->isVisible());
    EXPECT_TRUE(testsupport::SavePicture(form, QStringLiteral("xml_import"),
                                         QStringLiteral("itens_mapeados_1366x768.png")));

    // A later category of an expense contract: the contract group in place of the orders, its
    // contract search open, the instalment waiting for a contract; the rows stay.
    Sql(QStringLiteral("update xelpa_mat.categoria_nota_entrada set contrato_despesa = 1 "
                       "where sequencial_categoria_entrada = 990502"));
    testsupport::Digita(form, QStringLiteral("edt_CategoriaEntrada"), QStringLiteral("990502"));
    QTest::keyClick(form.edt_CategoriaEntrada, Qt::Key_Return);
    EXPECT_EQ(grade.model()->rowCount(), 3);
    EXPECT_FALSE(form.gbOrdemCompra->isVisible());
    EXPECT_TRUE(form.gbContratoDespesas->isVisible());
    EXPECT_TRUE(form.btnContrato->isEnabled());
    EXPECT_FALSE(form.edtParcela->isEnabled());
    EXPECT_TRUE(form.edtContrato->text().isEmpty());
    EXPECT_TRUE(testsupport::SavePicture(form, QStringLiteral("xml_import"),
                                         QStringLiteral("itens_categoria_contrato_1366x768.png")));

    // An occurrence-report category once the new financial rule has started: the report group with
    // the financial rule, the contract group hidden again.
    Sql(QStringLiteral("update xelpa.config_xelpa set inicio_nova_dev_financeira = '2026-07-01'"));
    Sql(QStringLiteral("update xelpa_mat.categoria_nota_entrada set contrato_despesa = 0, "
                       "solicitar_boletim_ocorrencia = 1 where sequencial_categoria_entrada = 990502"));
    testsupport::Digita(form, QStringLiteral("edt_CategoriaEntrada"), QStringLiteral("990502"));
    QTest::keyClick(form.edt_CategoriaEntrada, Qt::Key_Return);
    EXPECT_TRUE(form.gbBoletimOcorrencia->isVisible());
    EXPECT_TRUE(form.GRB_RegraFinanceira->isVisible());
    EXPECT_FALSE(form.gbContratoDespesas->isVisible());
    EXPECT_FALSE(form.gbOrdemCompra->isVisible());
    EXPECT_EQ(tela.Itens().solicita_boletim_ocorrencia, 1);
    EXPECT_TRUE(testsupport::SavePicture(form, QStringLiteral("xml_import"),
                                         QStringLiteral("itens_categoria_boletim_1366x768.png")));
}

// An NF-e without items maps nothing, and the mapping counts as done; with no row the side groups
// are not set.
TEST_F(Mapeamento, NFeSemItens) {
    Carrega(NFe(QString()));
    imp.SaidaCategoria(kCategoria);
    EXPECT_TRUE(imp.RxMemoryData.IsEmpty());
    EXPECT_EQ(imp.old_Categoria, kCategoria);
    EXPECT_FALSE(imp.grupos.ordemCompra);
    EXPECT_FALSE(imp.colunaReducaoIcmsVisivel.has_value());
}

// The batched lookups bind each parameter as one array text: every element quoted, a quote and a
// backslash escaped, Null unquoted, whole numbers without decimals whatever their type.
TEST(LoteConsultas, ListaDoArray) {
    EXPECT_EQ(ListaPostgres({}), "{}");
    EXPECT_EQ(ListaPostgres({QStringLiteral("A-1"), QStringLiteral("B \"2\""), QStringLiteral("c\\d"),
                             QVariant(), QStringLiteral("")}),
              "{\"A-1\",\"B \\\"2\\\"\",\"c\\\\d\",NULL,\"\"}");
    EXPECT_EQ(ListaPostgres({QVariant(12), QVariant(qint64(-7)), QVariant(100123.0), QVariant(1.5),
                             QVariant::fromValue(core::Decimal::FromString("3.10"))}),
              "{\"12\",\"-7\",\"100123\",\"1.5\",\"3.10\"}");
}

// Statements read beforehand together are each answered; when one of them fails, the others are read
// again alone and answered, and the failed one is left to be read when asked for, inside the system's
// transaction too.
class LoteConsultasBanco : public testsupport::DbTest {};

TEST_F(LoteConsultasBanco, JuntasRespondemCadaUmaEUmaQueFalhaNaoLevaAsOutras) {
    const QString dobro = QStringLiteral("SELECT CAST(:n AS numeric) * 2 AS v");
    const QString inverso = QStringLiteral("SELECT 10 / CAST(:n AS numeric) AS v");
    const QString soma = QStringLiteral("SELECT CAST(:n AS numeric) + 1 AS v");
    for (const bool emTransacao : {false, true}) {
        for (const bool comZero : {false, true}) {
            SCOPED_TRACE(QStringLiteral("transação %1, zero %2").arg(emTransacao).arg(comZero).toStdString());
            std::vector<QVariantMap> conjuntos;
            for (const int n : {comZero ? 0 : 4, 1, 5})
                conjuntos.push_back({{QStringLiteral("n"), n}});
            if (emTransacao)
                Db().StartTransaction();
            LoteConsultasXml lote;
            lote.PrecarregaJuntas({{dobro, conjuntos}, {inverso, conjuntos}, {soma, conjuntos}});
            EXPECT_EQ(Db().InTransaction(), emTransacao);
            for (const QVariantMap& c : conjuntos) {
                const int n = c.value(QStringLiteral("n")).toInt();
                EXPECT_EQ(lote.Valor(dobro, c, QStringLiteral("v")).toInt(), 2 * n);
                EXPECT_EQ(lote.Valor(soma, c, QStringLiteral("v")).toInt(), n + 1);
                const QVariant inv = lote.Valor(inverso, c, QStringLiteral("v"));
                if (comZero)
                    EXPECT_FALSE(inv.isValid()) << "not read beforehand: " << n;
                else
                    EXPECT_DOUBLE_EQ(db::VariantToText(inv).toDouble(), 10.0 / n) << n;
            }
            // Together, the three; after a failure, the first one of the round trip that failed and the
            // two read again alone.
            EXPECT_EQ(lote.Leituras(), 3);
            if (emTransacao)
                Db().Commit();
        }
    }
}
