// The import road on the test database from the document to the save: an NF-e bound and loaded, the
// category's first exit mapping its item through the remembered mappings, a purchase order listed
// and its rules applied to the mapped material, then the save's checks and its unit of work.

#include "GravacaoTeste.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/newest/OrdensCompraXml.h"

using namespace xml_import_teste;

namespace {

// One item of the sample's issuer, remembered under its code "AB-12", without an IPI group.
const QByteArray kNFe = QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe versao="4.00" Id="NFe42220575277525000178550030000292481295366801">
<ide><mod>55</mod><serie>3</serie><nNF>29248</nNF><dhEmi>2026-07-03T09:00:00-03:00</dhEmi></ide>
<emit><CNPJ>75277525000178</CNPJ><xNome>Frigorifico da Amostra</xNome></emit><dest><CNPJ>44555666000181</CNPJ></dest>
<det nItem="1"><prod><cProd>AB-12</cProd><xProd>Carne resfriada</xProd><CFOP>5102</CFOP><uCom>KG</uCom>
<qCom>10.0000</qCom><vUnCom>10.00</vUnCom><vProd>100.00</vProd></prod>
<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00></ICMS>
<PIS><PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>0.65</pPIS><vPIS>0.65</vPIS></PISAliq></PIS>
<COFINS><COFINSAliq><CST>02</CST><vBC>100.00</vBC><pCOFINS>3.00</pCOFINS><vCOFINS>3.00</vCOFINS></COFINSAliq></COFINS></imposto></det>
<total><ICMSTot><vProd>100.00</vProd><vNF>100.00</vNF></ICMSTot></total></infNFe></NFe></nfeProc>)");

// The save's database with what the mapping and the orders read: the category's remembered
// mappings, the supplier's product, the entry CFOP and situations, an open order of the issuer whose
// requisition stocks the material in a warehouse of the company.
class ImportacaoCompleta : public GravacaoTest {
protected:
    void SetUp() override {
        GravacaoTest::SetUp();
        if (IsSkipped())
            return;
        Comandos(QStringLiteral(R"(
INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, operacao) VALUES
  (1102, 'Compra para comercialização', 'DE', 'E');
INSERT INTO xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, operacao, codigo_tipo_tributacao)
  VALUES ('03', 'Entrada não tributada', 'E', 2) ON CONFLICT DO NOTHING;
INSERT INTO xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material,
  codigo_material_fornecedor) VALUES (990601, 990011, 990101, 'AB-12');
INSERT INTO xelpa_mat.depara_natureza_operacao VALUES (990701, 990101, 5102, 1102);
INSERT INTO xelpa_mat.depara_situacao_tributaria VALUES (990711, 990101, '000', '000');
INSERT INTO xelpa_mat.depara_situacao_tributaria_ipi VALUES (990721, 990101, '049', '03');
INSERT INTO xelpa_mat.depara_st_pis_cofins VALUES (990731, 990101, '02', '50');
INSERT INTO xelpa_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES
  (990203, 'Câmara fria', 990031);
INSERT INTO xelpa_mat.estoque (codigo_almoxarifado, codigo_material, ativo) VALUES (990203, 990101, 1);
INSERT INTO xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, codigo_fornecedor,
  codigo_empresa, data_emissao, enviada, aprovado, direta, valor_total) VALUES
  (2026, 1, 'OC-0001', 990011, 990031, '2026-06-01', 1, 'S', 0, 100);
INSERT INTO xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,
  quantidade, quantidade_recebida, valor_unitario, valor_total, aprovado) VALUES
  (990801, 2026, 1, 990101, 10, 0, 10, 100, 1);
INSERT INTO xelpa_mat.solicitacao_compra (id_item_compra, tipo, codigo_almoxarifado) VALUES (990801, 1, 990203))"));
        fonte.mapeamentoDoBanco = true;
    }

    // The header load of the one-item NF-e, the entry date today.
    ImportadorXml& CarregaNFe() {
        ImportadorXml& i = Carrega(true, false, kNFe);
        i.DataEntrada = QDate::currentDate();
        return i;
    }

    // The item row's mapping and material rules, as texts.
    static QString Linha(ImportadorXml& i) {
        db::MemDataSet& d = i.RxMemoryData;
        QStringList r;
        for (const char* c : {"ProdutoPara", "DescricaoProdutoPara", "CfopPara", "IcmsPara", "IpiPara",
                              "CofinsPara", "AplicacaoDireta", "CodigoAlmoxarifado"})
            r << d.FieldByName(QLatin1String(c)).AsString();
        return r.join(QLatin1Char('|'));
    }
};

} // namespace

// The clerk's road: the category maps the item to the supplier's remembered material, which is of
// direct application and so asks for a cost distribution the save does not find; the order picked
// in the search stocks the material in its requisition's warehouse instead, and the save then
// passes its checks and writes the invoice.
TEST_F(ImportacaoCompleta, DoDocumentoAGravacaoComUmaOrdem) {
    ImportadorXml& i = CarregaNFe();
    i.SaidaCategoria(kCategoria);
    ASSERT_EQ(i.RxMemoryData.RecordCount(), 1);
    EXPECT_EQ(S(Linha(i)), "990101|Carne bovina resfriada|1102|000|03|50|1|990203");
    EXPECT_TRUE(i.grupos.ordemCompra);
    EXPECT_EQ(i.Itens().solicita_boletim_ocorrencia, 0);

    GravacaoImportacaoXml gravacao(i);
    EXPECT_EQ(S(Recusa([&] { gravacao.B_GravaClick(Tela()); })),
              "Erro ao importar nota 29248 -  - Valor da Distribuição Financeira 0,00 não confere com os "
              "itens da nota. Item:990101 = 100,00");
    EXPECT_EQ(Notas(), 0);

    // The order search answers with the order's "year/number"; the order's rules apply at once.
    i.Itens().escolhe = [](const PesquisaXml&) {
        return QVariant(QStringLiteral("2026/1"));
    };
    ASSERT_TRUE(i.Ordens().b_add_ordemClick(QDate::currentDate()));
    EXPECT_EQ(i.Ordens().Memo_OrdemCompra(), QStringList{QStringLiteral("2026/1")});
    EXPECT_EQ(S(Linha(i)), "990101|Carne bovina resfriada|1102|000|03|50|0|990203");

    dialogs.Expect(QStringLiteral("Documento 29248 - Dados Importados com sucesso."));
    const ResultadoGravacao r = gravacao.B_GravaClick(Tela());
    EXPECT_GT(r.nota.valor(), 0);
    EXPECT_FALSE(r.inconsistencias) << S(r.motivo);
    EXPECT_EQ(Notas(), 1);
    EXPECT_EQ(S(Coluna("concat_ws('|', codigo_fornecedor, sequencial_categoria_entrada, valor_total)")),
              "990011|990101|100.00");
}

// An order listed before the first exit applies its rules over the mapped material (after the
// remembered mappings); the exit then empties the category's side data, the order list among them,
// and the row keeps what the order gave it.
TEST_F(ImportacaoCompleta, OrdemListadaAntesDaPrimeiraSaida) {
    ImportadorXml& i = CarregaNFe();
    ASSERT_TRUE(i.Ordens().AdicionaOrdem(QStringLiteral("2026/1")));
    i.SaidaCategoria(kCategoria);
    EXPECT_EQ(S(Linha(i)), "990101|Carne bovina resfriada|1102|000|03|50|0|990203");
    EXPECT_TRUE(i.RxMemoryOrdemCompra.IsEmpty());
    EXPECT_TRUE(i.Ordens().Memo_OrdemCompra().isEmpty());
}
