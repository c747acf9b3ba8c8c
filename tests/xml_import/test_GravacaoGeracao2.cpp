// The second generation's save without a screen, on a database of its own per test: the rows of one
// material merged (ticked and unticked), the money checks in cents, a CT-e's bases, freight cities and
// parameters, the complement and return categories, the ICMS the entry tax rules compute, the referenced
// documents, the payables' order and approval, the XML and what follows the commit; every failure
// leaving nothing and raising "Importação não realizada!".

#include "FonteAnteriorTeste.h"
#include "GravacaoTeste.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"
#include "xml_import/older/GravacaoGeracao2.h"
#include "xml_import/older/ImportadorAnterior.h"
#include "xml_import/older/OrdensCompraAnterior.h"

#include <libpq-fe.h>

using namespace xml_import;
using namespace xml_import_teste;

namespace {

constexpr core::Chave kCompra{990501}, kComplemento{990502}, kDevolucao{990503}, kRelaciona{990504};

const char* const kSemente = R"(
INSERT INTO xelpa_fis.empresa (codigo_empresa, uf, razao_social) VALUES (990031, 'PR', 'Frigorifico Teste');
INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf, ativa) VALUES
  (990001, 990001, 'FRIGORIFICO DO ESTADO', '75277525000178', 'PR', 1),
  (990002, 990002, 'TRANSPORTADORA', '79569018000169', 'PR', 1);
INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade) VALUES
  (990011, 'FRIGORIFICO DO ESTADO', '75277525000178', 'PR', 990001),
  (990013, 'TRANSPORTADORA', '79569018000169', 'PR', 990002);
INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, operacao) VALUES
  (1102, 'Compra para comercialização', 'DE', 'E'), (1353, 'Aquisição de transporte', 'DE', 'E'),
  (1101, 'Compra para industrialização', 'DE', 'E') ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao)
  VALUES ('000', 'Tributada', 1), ('040', 'Isenta', 2) ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, operacao, codigo_tipo_tributacao)
  VALUES ('00', 'Entrada com crédito', 'E', 1), ('03', 'Entrada não tributada', 'E', 2) ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao,
  codigo_tipo_tributacao) VALUES ('50', 'Crédito', 'E', 1), ('70', 'Sem crédito', 'E', 2) ON CONFLICT DO NOTHING;
INSERT INTO xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES
  ('KG', 'Quilograma'), ('CX', 'Caixa'), ('UN', 'Unidade') ON CONFLICT DO NOTHING;
INSERT INTO xelpa_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES
  (990201, 'Central', 990031), (990203, 'Depósito 3', 990031);
INSERT INTO xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao, codigo_almoxarifado,
  aplicacao_direta) VALUES (990101, 'Carne bovina resfriada', 'KG', 'D', 990201, 0),
  (990104, 'Frete sobre compras', 'UN', 'D', 990201, 0), (990105, 'Sal grosso', 'KG', 'D', 990201, 1);
INSERT INTO xelpa_mat.estoque (codigo_almoxarifado, codigo_material) VALUES (990201, 990101), (990203, 990101),
  (990201, 990104), (990201, 990105);
INSERT INTO xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao) VALUES
  (990101, 'CX', 12), (990101, 'KG', 1), (990105, 'KG', 1);
INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, ativa, nota_complemento,
  devolucao, relacionar_documentos) VALUES (990501, 'Compra', 1, 0, 0, 0), (990502, 'Complemento', 1, 1, 0, 0),
  (990503, 'Devolução', 1, 0, 1, 0), (990504, 'Frete com documentos', 1, 0, 0, 1);
INSERT INTO xelpa_fis.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) VALUES
  (990155, '55', 'NF-e'), (990157, '57', 'CT-e');
INSERT INTO xelpa_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge) VALUES
  (990801, 'Origem', 'PR', 4108403), (990802, 'Destino', 'SC', 4203501);
INSERT INTO xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material,
  codigo_material_fornecedor) VALUES (990601, 990011, 990101, 'AB-12'), (990602, 990011, 990105, 'SAL');
INSERT INTO xelpa_mat.depara_natureza_operacao SELECT 990700 + row_number() OVER (), c.sequencial_categoria_entrada,
  x.de, x.para FROM xelpa_mat.categoria_nota_entrada c, (VALUES (5102, 1102), (5357, 1353)) x(de, para)
 WHERE c.sequencial_categoria_entrada BETWEEN 990501 AND 990504;
INSERT INTO xelpa_mat.depara_situacao_tributaria SELECT 990710 + row_number() OVER (), c.sequencial_categoria_entrada,
  x.de, x.para FROM xelpa_mat.categoria_nota_entrada c, (VALUES ('000', '000'), ('00', '000')) x(de, para)
 WHERE c.sequencial_categoria_entrada BETWEEN 990501 AND 990504;
INSERT INTO xelpa_mat.depara_situacao_tributaria_ipi SELECT 990720 + row_number() OVER (),
  c.sequencial_categoria_entrada, '052', '00' FROM xelpa_mat.categoria_nota_entrada c
 WHERE c.sequencial_categoria_entrada BETWEEN 990501 AND 990504;
INSERT INTO xelpa_mat.depara_st_pis_cofins SELECT 990730 + row_number() OVER (), c.sequencial_categoria_entrada,
  '02', '50' FROM xelpa_mat.categoria_nota_entrada c WHERE c.sequencial_categoria_entrada BETWEEN 990501 AND 990504;
INSERT INTO xelpa_mat.parametro_import_xml_cte (id_parametro_import_xml_cte, sequencial_categoria_entrada,
  material_descricao_de, codigo_material, unidade_medida, cst_icms, aliquota_icms, cst_ipi, aliquota_ipi,
  cst_pis_cofins, aliquota_pis, aliquota_cofins) SELECT 990800 + row_number() OVER (), c.sequencial_categoria_entrada,
  'FRETE', 990104, 'UN', '000', 12, '00', 10, '50', 1.65, 7.6 FROM xelpa_mat.categoria_nota_entrada c
 WHERE c.sequencial_categoria_entrada BETWEEN 990501 AND 990504)";

// An NF-e 3.10 item of the supplier's code: 3.5 boxes, 35.00 less 5.00, ICMS 12% of 35.00.
QString Det(int n, const char* codigo) {
    return QStringLiteral(
               "<det nItem=\"%1\"><prod><cProd>%2</cProd><xProd>Item "
               "%1</xProd><CFOP>5102</CFOP><uCom>CX</uCom>"
               "<qCom>3.5000</qCom><vUnCom>10.00</vUnCom><vProd>35.00</vProd><vDesc>5.00</vDesc></"
               "prod><imposto>"
               "<ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>35.00</vBC><pICMS>12.00</pICMS><vICMS>4.20</"
               "vICMS>"
               "</ICMS00></ICMS><IPI><IPINT><CST>52</CST></IPINT></IPI><PIS><PISAliq><CST>02</"
               "CST><vBC>35.00</vBC>"
               "<pPIS>0.65</pPIS><vPIS>0.23</vPIS></PISAliq></PIS><COFINS><COFINSAliq><CST>02</"
               "CST><vBC>35.00</vBC>"
               "<pCOFINS>3.00</pCOFINS><vCOFINS>1.05</vCOFINS></COFINSAliq></COFINS></imposto></det>")
        .arg(n)
        .arg(QLatin1String(codigo));
}

QByteArray NFe(const QString& dets) {
    return NFeAnterior(QStringLiteral("3.10"), QStringLiteral("<dhEmi>2026-12-01T10:00:00-03:00</dhEmi>"),
                       QStringLiteral("<CNPJ>75277525000178</CNPJ>"), dets);
}

class GravacaoGeracao2Test : public testsupport::DbTest {
protected:
    GravacaoGeracao2Test() { UseOwnDatabase(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        for (const QString& c : QString::fromUtf8(kSemente).split(QStringLiteral(";\n")))
            if (!c.trimmed().isEmpty())
                Sql(c);
        fonte.mapeamentoDoBanco = true;
        for (const auto& [cnpj, fornecedor, entidade] :
             {std::tuple{"75277525000178", 990011.0, 990001.0}, {"79569018000169", 990013.0, 990002.0}}) {
            ParteXml p;
            p.codigoFornecedor = core::Chave(qint64(fornecedor));
            p.idEntidade = core::Chave(qint64(entidade));
            p.nome = QStringLiteral("PARTE");
            p.uf = QStringLiteral("PR");
            fonte.partes[QLatin1String(cnpj)] = p;
            // The payables' suppliers typed into their rows.
            fonte.fornecedores[fornecedor] = QStringLiteral("PARTE");
        }
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.Pending(), 0) << "a message expected did not come";
        DbTest::TearDown();
    }

    // The document bound, loaded and mapped by the category, on the batch road (nothing shown).
    ImportadorAnterior& Carrega(const QByteArray& xml, core::Chave categoria = kCompra,
                                const char* especie = "NFE") {
        imp.reset();
        linhas = std::make_unique<LinhasImportacaoAnterior>(Geracao::Segunda);
        imp = std::make_unique<ImportadorAnterior>(fonte, anterior, *linhas);
        imp->contexto.lote = true;
        imp->CodigoEmpresa = core::Chave(qint64(kEmpresa));
        imp->UfEmpresa = QStringLiteral("PR");
        imp->nEspecie = QLatin1String(especie);
        imp->ExecutaWS(xml, imp->nEspecie);
        imp->CarregaDadosNotaFiscal();
        imp->dataEntrada = QDate::currentDate();
        imp->SaidaCategoria(categoria);
        return *imp;
    }
    // Row `n` (from 1) changed behind the grid's rules, as a clerk's edits leave it.
    void Muda(int n, const QVariantMap& campos) {
        db::MemDataSet& d = imp->RxMemoryData;
        const bool confere = imp->Confere;
        imp->Confere = false;
        d.SetRecNo(n);
        d.Edit();
        for (auto it = campos.begin(); it != campos.end(); ++it)
            d.FieldByName(it.key()).SetValue(it.value());
        d.Post();
        imp->Confere = confere;
    }
    void Titulo(const char* valor, const QDate& vencimento, int aprovado = 0) {
        db::MemDataSet& t = imp->RxMTitulos;
        t.Append();
        t.FieldByName(QStringLiteral("Fornecedor")).SetAsFloat(990011);
        t.FieldByName(QStringLiteral("Valor")).SetAsBCD(D(valor));
        t.FieldByName(QStringLiteral("DataVencimento")).SetAsDateTime(QDateTime(vencimento, QTime()));
        t.FieldByName(QStringLiteral("Aprovado")).SetAsInteger(aprovado);
        t.Post();
    }
    TelaGravacao Tela(core::Chave categoria = kCompra) const {
        TelaGravacao t;
        t.dataEntrada = t.dataEmissao = QDate::currentDate();
        t.categoria = categoria;
        return t;
    }
    ResultadoGravacao Grava(core::Chave categoria = kCompra) {
        GravacaoGeracao2 g(*imp);
        g.moverXML = [this] {
            ++movidos;
        };
        return g.B_GravaClick(Tela(categoria));
    }
    // The columns of the import's items, one text per item ("a|b|c").
    QStringList Itens(const char* colunas) {
        QStringList r;
        for (auto q = xelpa::AbreConsulta(
                 QStringLiteral(
                     "SELECT concat_ws('|', %1) FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada IN "
                     "(SELECT sequencial_nota_entrada FROM xelpa_mat.nota_entrada WHERE codigo_empresa = "
                     "990031) ORDER BY codigo_material")
                     .arg(QLatin1String(colunas)));
             !q->Eof(); q->Next())
            r << q->Fields(0).AsString();
        return r;
    }
    int Linhas(const char* tabela) {
        return Conta(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(tabela)));
    }

    FonteTeste fonte;
    FonteAnteriorTeste anterior;
    ui::ScriptedDialogs dialogs;
    std::unique_ptr<LinhasImportacaoAnterior> linhas;
    std::unique_ptr<ImportadorAnterior> imp;
    int movidos = 0;
};

} // namespace

// Two rows of one material: unticked, quantities (and converted ones), values, bases, taxes, discounts,
// expenses and freight add up, and the second row's NF-e rates, warehouse, units and codes stand; a
// ticked second row gives its own quantity but adds its value, and its empty units keep the first's.
// The converted quantity follows the quantity, so QUANTIDADE, QUANTIDADE_UND and VALOR_UNITARIO agree.
TEST_F(GravacaoGeracao2Test, LinhasDeUmMaterial) {
    // QUANTIDADE, QUANTIDADE_UND, QUANTIDADE_CONVERSAO, units, warehouse, VALOR_TOTAL, the unit cost
    // (refreshed after the commit) times the quantity, VALOR_UNITARIO_ITEM, CFOP, the ICMS situation
    // twice, ICMS rate, base and value, expenses, freight, discount; then the CFOP remembered.
    const struct {
        bool marcada;
        const char* esperado;
        const char* cfopLembrado;
    } casos[] = {
        {false, "60|60|5|CX|KG|990203|40|33.24|10.0000000000|1101|000|000|18|45|13.2|2|3|10", "1101"},
        {true, "18|18|1.5|CX|KG|990201|40|33.24|33.3333333333|1102|000|000|18|45|13.2|2|3|10", "1102"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marcada ? "ticked" : "unticked");
        Carrega(NFe(Det(1, "AB-12") + Det(2, "AB-12")));
        ASSERT_TRUE(imp->MapeamentoCompleto());
        Muda(1, {{QStringLiteral("CfopPara"), QStringLiteral("1102")},
                 {QStringLiteral("DespesasAcessorias"), QVariant::fromValue(D("2.00"))},
                 {QStringLiteral("ValorFrete"), QVariant::fromValue(D("1.00"))}});
        Muda(2, {{QStringLiteral("ProdutoQtde"), QVariant::fromValue(D("1.5"))},
                 {QStringLiteral("QuantidadeConvertida"), QVariant::fromValue(D("18"))},
                 {QStringLiteral("ProdutoValor"), QVariant::fromValue(D("15.00"))},
                 {QStringLiteral("ProdutoValorLiquido"), QVariant::fromValue(D("10.00"))},
                 {QStringLiteral("AliquotaIcms"), QVariant::fromValue(D("18"))},
                 {QStringLiteral("ValorIcms"), QVariant::fromValue(D("9.00"))},
                 {QStringLiteral("BaseCalculoIcms"), QVariant::fromValue(D("10.00"))},
                 {QStringLiteral("ValorFrete"), QVariant::fromValue(D("2.00"))},
                 {QStringLiteral("CfopPara"), QStringLiteral("1101")},
                 {QStringLiteral("CodigoAlmoxarifado"), c.marcada ? QVariant() : QVariant(990203)},
                 {QStringLiteral("UnidadeMedida"), c.marcada ? QString() : QStringLiteral("CX")},
                 {QStringLiteral("UnidadeMaterial"), c.marcada ? QString() : QStringLiteral("CX")},
                 {QStringLiteral("UnidadeEstoque"), c.marcada ? QString() : QStringLiteral("KG")},
                 {QStringLiteral("AgruparMaterial"), c.marcada ? QStringLiteral("True") : QString()}});
        Grava();
        EXPECT_EQ(
            Itens("quantidade::float8, quantidade_und::float8, quantidade_conversao::float8, "
                  "codigo_unidade_medida, unidade_entrada, codigo_almoxarifado, valor_total::float8, "
                  "round(valor_unitario * quantidade, 2), valor_unitario_item, codigo_natureza_operacao, "
                  "codigo_situacao_tributaria, situacao_tributaria_icms, aliquota_icms_nfe::float8, "
                  "base_calculo_icms::float8, valor_icms_nfe::float8, despesas_acessorias::float8, "
                  "valor_frete::float8, valor_desconto_item::float8"),
            QStringList{QLatin1String(c.esperado)});
        EXPECT_EQ(Scalar(QStringLiteral(
                      "SELECT codigo_natureza_operacao_para FROM xelpa_mat.depara_natureza_operacao "
                      "WHERE sequencial_categoria_entrada = 990501 AND "
                      "codigo_natureza_operacao_de = 5102")),
                  QLatin1String(c.cfopLembrado));
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
    }
}

// Money compared in cents: the payables against the document's total, a material of direct
// application's distribution against its items (60.60 + 39.40 pass against 100.00; 60.40 + 39.40 and
// 60.40 + 39.00 are refused, as 100.60 against 101.40 is, where whole units would have let it pass).
TEST_F(GravacaoGeracao2Test, TotaisEmCentavos) {
    const struct {
        bool titulos;
        const char* total; // the document's, or the item's net value
        std::vector<const char*> partes;
        const char* recusa; // empty: it passes
    } casos[] = {
        {true, "100.00", {"60.60", "39.40"}, ""},
        {true, "100.00", {"60.40", "39.40"}, " - Valor dos Títulos não confere com os itens da nota."},
        {true, "101.40", {"100.60"}, " - Valor dos Títulos não confere com os itens da nota."},
        {false, "100.00", {"60.60", "39.40"}, ""},
        {false,
         "100.00",
         {"60.40", "39.40"},
         "Importação não realizada!\r\rValor da Distribuição Financeira não confere com os itens da nota. "
         "Item:990101"},
        {false,
         "100.00",
         {"60.40", "39.00"},
         "Importação não realizada!\r\rValor da Distribuição Financeira não confere com os itens da nota. "
         "Item:990101"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.titulos ? "payables " : "distribution ") + c.partes.front());
        ImportadorAnterior& i = Carrega(NFe(Det(1, "AB-12") + Det(2, "SAL")));
        // The beef of direct application in warehouse 3, the salt in stock in the central one; the
        // beef's distribution rows are made without warehouse.
        Muda(2, {{QStringLiteral("AplicacaoDireta"), 0}});
        Muda(1, {{QStringLiteral("AplicacaoDireta"), c.titulos ? 0 : 1},
                 {QStringLiteral("CodigoAlmoxarifado"), 990203},
                 {QStringLiteral("ProdutoValorLiquido"), QVariant::fromValue(D(c.total))}});
        ASSERT_EQ(i.RxMemoryData.FieldByName(QStringLiteral("ProdutoPara")).AsString(), "990101");
        if (c.titulos) {
            CabecalhoXml cabecalho = i.Cabecalho();
            cabecalho.valorTotal = D(c.total);
            i.DefineCabecalho(cabecalho);
            for (const char* p : c.partes)
                Titulo(p, QDate::currentDate().addDays(30));
        } else {
            for (const char* p : c.partes) {
                db::MemDataSet& d = i.RxMDistribuicaoCusto;
                d.Append();
                d.FieldByName(QStringLiteral("ProdutoPara")).SetAsString(QStringLiteral("990101"));
                d.FieldByName(QStringLiteral("Valor")).SetAsBCD(D(p));
                d.Post();
            }
        }
        const QString recusa = xml_import_teste::Recusa([&] { Grava(); });
        EXPECT_EQ(S(recusa),
                  S(QString::fromUtf8(c.recusa).isEmpty() ? QString() : QString::fromUtf8(c.recusa)));
        EXPECT_EQ(Linhas("xelpa_mat.nota_entrada"), *c.recusa ? 0 : 1);
        if (!*c.recusa && !c.titulos) {
            EXPECT_EQ(Scalar(QStringLiteral(
                          "SELECT string_agg(valor::text || '@' || codigo_almoxarifado, ' ' ORDER BY "
                          "valor DESC) FROM xelpa_mat.objeto_custo_item_entrada")),
                      "60.60@990203 39.40@990203")
                << "a row without warehouse takes its own item's, not the last one of the merge";
        }
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
    }
}

// A CT-e: each component an item; its ICMS base is the document's total, its IPI base too when the IPI
// is credited (else 0); no products total, the service value; the freight's cities; each component's
// description remembered for the category where it has none yet.
TEST_F(GravacaoGeracao2Test, CteBasesCidadesEParametros) {
    const QByteArray cte = CTeAnterior(QStringLiteral("2.00"),
                                       QStringLiteral("<CFOP>5357</CFOP><toma03><toma>0</toma></toma03>"))
                               .replace("<Comp><xNome>FRETE</xNome><vComp>150.00</vComp></Comp>",
                                        "<Comp><xNome>FRETE</xNome><vComp>140.00</vComp></Comp>"
                                        "<Comp><xNome>Pedagio</xNome><vComp>10.00</vComp></Comp>");
    const struct {
        const char* ipi;
        const char* esperado; // IPI credit and base, ICMS base
    } casos[] = {{"00", "1|150|150"}, {"03", "0|0|150"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ipi);
        ImportadorAnterior& i = Carrega(cte, kCompra, "CTE");
        ASSERT_TRUE(i.MapeamentoCompleto());
        ASSERT_EQ(i.RxMemoryData.RecordCount(), 2);
        // The toll is the freight's material too, typed by the clerk.
        i.RxMemoryData.First();
        for (int n = 1; n <= 2; ++n)
            Muda(n, {{QStringLiteral("ProdutoPara"), QStringLiteral("990104")},
                     {QStringLiteral("IpiPara"), QLatin1String(c.ipi)},
                     {QStringLiteral("CfopPara"), QStringLiteral("1353")},
                     {QStringLiteral("IcmsPara"), QStringLiteral("000")},
                     {QStringLiteral("CofinsPara"), QStringLiteral("50")},
                     {QStringLiteral("UnidadeMaterial"), QStringLiteral("UN")},
                     {QStringLiteral("QuantidadeConvertida"), QVariant::fromValue(D("1"))},
                     {QStringLiteral("CodigoAlmoxarifado"), 990201}});
        Grava();
        EXPECT_EQ(Itens("credita_ipi, base_calculo_ipi::float8, base_calculo_icms::float8"),
                  QStringList{QLatin1String(c.esperado)});
        EXPECT_EQ(Scalar(QStringLiteral(
                      "SELECT concat_ws('|', especie, total_produtos::float8, valor_servico::float8, "
                      "origem_frete, destino_frete) FROM xelpa_mat.nota_entrada")),
                  "CTe|0|150|990801|990802");
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
    }
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT string_agg(material_descricao_de || '@' || codigo_material, ' ' ORDER BY 1) "
                  "FROM xelpa_mat.parametro_import_xml_cte WHERE sequencial_categoria_entrada = "
                  "990501")),
              "FRETE@990104 PEDAGIO@990104");
}

// The category's rules on quantities and parties, and a failure inside the unit: a complement takes an
// item without quantity (its unit value the whole value); any other category refuses it; a return
// whose issuer is no client is refused before any item is written; a second import of the key is
// refused by the database; each failure "Importação não realizada!" with its text, nothing written.
TEST_F(GravacaoGeracao2Test, CategoriasEFalhas) {
    const QString semQuantidade =
        QStringLiteral("Importação não realizada!\r\rAtenção! Existem itens sem quantidade "
                       "informada!\r\nPara gravar o item é "
                       "necessário que a quantidade esteja preenchida! Por Favor Verifique os itens!");
    const struct {
        core::Chave categoria;
        bool zerada;
        const char* recusa;
        // VALOR_UNITARIO (the value over the converted quantity, no credit to refresh it: ICMS 040, IPI
        // 03, PIS/COFINS 70), VALOR_UNITARIO_ITEM (the value over the document's quantity).
        const char* item;
    } casos[] = {
        {kComplemento, true, "", "35|0"},
        {kCompra, true, "<semQuantidade>", ""},
        {kCompra, false, "", "0.8333333333|10"},
        {kDevolucao, false,
         "Importação não realizada!\r\r - Atenção! Para notas de devolução a entidade cadastrada deve ser um "
         "Cliente.",
         ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.categoria.valor());
        Carrega(NFe(Det(1, "AB-12")), c.categoria);
        QVariantMap m{{QStringLiteral("IcmsPara"), QStringLiteral("040")},
                      {QStringLiteral("IpiPara"), QStringLiteral("03")},
                      {QStringLiteral("CofinsPara"), QStringLiteral("70")}};
        if (c.zerada) {
            m.insert(QStringLiteral("ProdutoQtde"), QVariant::fromValue(D("0")));
            m.insert(QStringLiteral("QuantidadeConvertida"), QVariant::fromValue(D("0")));
        }
        Muda(1, m);
        const QString esperado =
            QLatin1String(c.recusa) == u"<semQuantidade>" ? semQuantidade : QString::fromUtf8(c.recusa);
        EXPECT_EQ(S(xml_import_teste::Recusa([&] { Grava(c.categoria); })), S(esperado));
        EXPECT_EQ(Itens("valor_unitario::float8, valor_unitario_item::float8"),
                  *c.item ? QStringList{QLatin1String(c.item)} : QStringList());
        if (esperado.isEmpty()) {
            // The same key again: the database refuses it inside the unit; the first invoice stays.
            const int materiais = Linhas("xelpa_mat.material_fornecedor");
            Carrega(NFe(Det(1, "AB-12")), c.categoria);
            Muda(1, m);
            EXPECT_TRUE(
                xml_import_teste::Recusa([&] { Grava(c.categoria); })
                    .startsWith(QStringLiteral("Importação não realizada!\r\rUma nota de entrada com esta "
                                               "chave de acesso já existe cadastrada no sistema")));
            EXPECT_EQ(Linhas("xelpa_mat.nota_entrada"), 1);
            EXPECT_EQ(Linhas("xelpa_mat.material_fornecedor"), materiais);
        } else {
            EXPECT_EQ(Linhas("xelpa_mat.nota_entrada"), 0);
        }
        EXPECT_EQ(movidos, esperado.isEmpty() ? 1 : 0) << "the file moves only after a commit";
        movidos = 0;
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
    }
}

// Without the entry tax rules every computed value of the item (ICMS, IPI, ISS, PIS and COFINS) is
// released for typing; with them none is (below). A user without the right to insert inbound invoices
// is refused before anything is written.
TEST_F(GravacaoGeracao2Test, LiberadosSemRegrasEDireitoDeInclusao) {
    const QVariantMap codigos{{QStringLiteral("IcmsPara"), QStringLiteral("040")},
                              {QStringLiteral("IpiPara"), QStringLiteral("03")},
                              {QStringLiteral("CofinsPara"), QStringLiteral("70")}};
    Sql(QStringLiteral("select xelpa_pkg_xelpa.grava_permissao(1, 0, 0)"));
    Carrega(NFe(Det(1, "AB-12")));
    Muda(1, codigos);
    EXPECT_EQ(S(xml_import_teste::Recusa([&] { Grava(); })),
              S(QStringLiteral(" - Operação não realizada! O usuário não tem permissão para incluir notas de "
                               "entrada.")));
    EXPECT_EQ(Linhas("xelpa_mat.nota_entrada"), 0);

    Sql(QStringLiteral("select xelpa_pkg_xelpa.grava_permissao(0, 0, 0)"));
    Carrega(NFe(Det(1, "AB-12")));
    Muda(1, codigos);
    Grava();
    EXPECT_EQ(Itens("liberado_valor_icms_nfe, liberado_valor_ipi_nfe, liberado_valor_iss, "
                    "liberado_valor_pis_nfe, liberado_valor_cofins_nfe"),
              QStringList{QStringLiteral("1|1|1|1|1")});
}

// With the entry tax rules on, the ICMS the save computes for an item (value less discount, expenses,
// freight and IPI in the base, at the item's rate) reaches the item, with the rules' ids; the values
// are not released for typing.
TEST_F(GravacaoGeracao2Test, RegrasAutomaticasCalculamIcms) {
    ImportadorAnterior& i = Carrega(NFe(Det(1, "AB-12")));
    i.vImpostoEntradaAutomatico = true;
    Muda(1, {{QStringLiteral("BaseCalculoIcms"), QVariant::fromValue(D("0"))},
             {QStringLiteral("ValorIcms"), QVariant::fromValue(D("0"))},
             {QStringLiteral("ValorFrete"), QVariant::fromValue(D("4.00"))},
             {QStringLiteral("ValorIPI"), QVariant::fromValue(D("1.00"))},
             {QStringLiteral("id_parametro_imp_ent_ICMS"), 71},
             {QStringLiteral("id_parametro_imp_ent_IPI"), 72},
             {QStringLiteral("id_parametro_imp_ent_PISCOFINS"), 73}});
    Grava();
    // (35.00 - 5.00 + 4.00 + 1.00) at 12%.
    EXPECT_EQ(Itens("base_calculo_icms::float8, valor_icms_nfe::float8, id_parametro_imp_ent_icms, "
                    "id_parametro_imp_ent_ipi, id_parametro_imp_ent_piscofins, liberado_valor_icms_nfe, "
                    "liberado_valor_pis_nfe"),
              QStringList{QStringLiteral("35|4.2|71|72|73|0|0")});
}

// What completes the import: the payables in due-date order numbered "document-position" (10 Feb before
// 10 Mar), the approved one approved, charged at the company's default collection place when the user
// has none; the referenced documents of a category that relates them (the company's outbound key "S",
// an unknown key "I" with its key, a producer's invoice of 1500.00 "R", another total "I" with its
// series, number and date, a model 55 without key a bare row); the whole XML in the same unit; then,
// after the commit, the file moved, the outcome told and the invoice opened.
TEST_F(GravacaoGeracao2Test, Completamento) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.parametros (codigo_empresa, codigo_empresa_local_tit_pagar) VALUES "
        "(990031, 990032)"));
    Sql(QStringLiteral("INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, tipo_documento, sequencial_nota, "
                       "chave_acesso, codigo_empresa) VALUES (990901, 1, 990902, "
                       "'41160384613439000180550010000000011000000012', 990031)"));
    Sql(QStringLiteral("INSERT INTO xelpa_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, especie, serie, "
                       "numero_nota_fiscal_produtor, data_emissao, valor_total) VALUES "
                       "(990911, 'NFP', '1', 77, '2026-11-20', 1500.00)"));
    ImportadorAnterior& i = Carrega(NFe(Det(1, "AB-12")), kRelaciona);
    CabecalhoXml cabecalho = i.Cabecalho();
    cabecalho.valorTotal = D("100.00");
    i.DefineCabecalho(cabecalho);
    const QDate hoje = QDate::currentDate();
    Titulo("40.00", hoje.addMonths(3));
    Titulo("60.00", hoje.addMonths(2), 1);
    db::MemDataSet& r = i.RxMemoryDocRelacionados;
    r.EmptyTable();
    const struct {
        const char *chave, *mod, *especie, *valor;
    } referencias[] = {{"41160384613439000180550010000000011000000012", "55", "", "0"},
                       {"41160399999999000191550010000000021000000020", "55", "", "0"},
                       {"", "04", "NFP", "1500.00"},
                       {"", "04", "NFP", "1400.00"},
                       {"", "55", "", "0"}};
    for (const auto& ref : referencias) {
        r.Append();
        r.FieldByName(QStringLiteral("chaveacesso")).SetAsString(QLatin1String(ref.chave));
        r.FieldByName(QStringLiteral("Mod")).SetAsString(QLatin1String(ref.mod));
        r.FieldByName(QStringLiteral("especie")).SetAsString(QLatin1String(ref.especie));
        r.FieldByName(QStringLiteral("serie")).SetAsString(QStringLiteral("1"));
        r.FieldByName(QStringLiteral("Nota")).SetAsInteger(77);
        r.FieldByName(QStringLiteral("DataEmissao")).SetAsString(QStringLiteral("20/11/2026"));
        r.FieldByName(QStringLiteral("Valor")).SetAsString(QLatin1String(ref.valor));
        r.Post();
    }

    GravacaoGeracao2 g(i);
    QStringList passos;
    g.moverXML = [&] {
        passos << QStringLiteral("moved");
    };
    g.abreNota = [&](const ResultadoGravacao& res) {
        // From another session: the import is committed when the invoice opens.
        PGconn* c = PQconnectdb(testsupport::TestConnInfo().toUtf8().constData());
        PGresult* q = PQexec(c, QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE "
                                               "sequencial_nota_entrada = %1")
                                    .arg(res.nota.valor())
                                    .toUtf8()
                                    .constData());
        passos << QStringLiteral("open ") +
                      QString::fromUtf8(PQresultStatus(q) == PGRES_TUPLES_OK ? PQgetvalue(q, 0, 0) : "?");
        PQclear(q);
        PQfinish(c);
    };
    i.contexto.lote = false;
    dialogs.Expect(QStringLiteral("Documento 4321 - Dados Importados com sucesso."));
    const ResultadoGravacao res = g.B_GravaClick(Tela(kRelaciona));
    EXPECT_EQ(passos, (QStringList{"moved", "open 1"}));
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT string_agg(concat_ws('|', numero_titulo, valor::float8, "
                              "situacao_aprovacao, codigo_empresa_local), ' ' ORDER BY data_vencimento) "
                              "FROM xelpa_fin.titulo_pagar WHERE sequencial_nota_entrada = %1")
                   .arg(res.nota.valor())),
        "4321-1|60|A|990032 4321-2|40|990032");
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "SELECT string_agg(concat_ws('|', tipo, modelo, chave_acesso, nota_saida_relacionada, "
            "id_nota_fiscal_produtor, numero_documento, serie, to_char(data_emissao, 'DD/MM/YYYY')), ' ' "
            "ORDER BY id_nota_entrada_documentos) FROM xelpa_mat.nota_entrada_documentos")),
        "S|NFE|41160384613439000180550010000000011000000012|990902 "
        "I|41160399999999000191550010000000021000000020 R|NFP|990911 I|NFP|77|1|20/11/2026 ");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT arquivo_xml FROM xelpa_mat.nota_entrada")),
              QString::fromUtf8(NFe(Det(1, "AB-12"))));
}
