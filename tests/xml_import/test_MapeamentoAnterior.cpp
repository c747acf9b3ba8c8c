// The older generations' category exit and item grid on the test database: every item of an NF-e (or
// each component of a CT-e) mapped by the remembered mappings, the freight parameter or the entry tax
// rules; the checks of the "para" codes and the rate columns; the product resolution with its units,
// factor and warehouse; a mapping stopped by a refused code going on at the next exit; the saves'
// item checks and the unit-cost refresh; and the two screens driven through their real grids, with a
// picture of each over the public samples.

#include "FonteAnteriorTeste.h"
#include "ItensTeste.h"
#include "SementeAnterior.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/text/Numbers.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/TNumEdit.h"
#include "support/DbFixture.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"
#include "xml_import/older/GradeItensAnterior.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace xml_import;
using namespace xml_import_teste;

namespace {

class MapeamentoAnteriorTest : public testsupport::DbTest {
protected:
    // A test that saves takes a database of its own with no transaction around it: the save refuses
    // to run inside work that no unit of work began.
    void SemTransacao() {
        UseOwnDatabase();
        m_transacao = false;
    }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        if (m_transacao)
            Db().StartTransaction(); // rolled back after each test
        for (const QString& comando : QString::fromUtf8(kSementeAnterior).split(QLatin1Char(';')))
            if (!comando.trimmed().isEmpty())
                Sql(comando);
        fonte.mapeamentoDoBanco = true;
        for (const char* cnpj : {"75277525000178", "34128745000152", "11222333000181"})
            fonte.Parte(cnpj, 990011, "FRIGORIFICO");
        fonte.Parte("79569018000169", 990013, "TRANSPORTADORA");
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.Pending(), 0) << "a message expected did not come";
        DbTest::TearDown();
    }

    ImportadorAnterior& Carrega(Geracao g, const QByteArray& xml, const char* especie = "NFE") {
        m_imp.reset();
        m_linhas = std::make_unique<LinhasImportacaoAnterior>(g);
        m_imp = std::make_unique<ImportadorAnterior>(fonte, anterior, *m_linhas);
        m_imp->CodigoEmpresa = core::Chave(qint64(kEmpresaAnterior));
        m_imp->UfEmpresa = QStringLiteral("PR");
        m_imp->nEspecie = QLatin1String(especie);
        m_imp->ExecutaWS(xml, m_imp->nEspecie);
        m_imp->CarregaDadosNotaFiscal();
        m_imp->dataEntrada = QDate(2026, 7, 10);
        return *m_imp;
    }

    // The fields of row `n` (from 0), as texts.
    QStringList Linha(int n, std::initializer_list<const char*> campos) {
        db::MemDataSet& d = m_imp->RxMemoryData;
        d.SetRecNo(n + 1);
        QStringList r;
        for (const char* c : campos)
            r << d.FieldByName(QLatin1String(c)).AsString();
        return r;
    }
    core::Decimal Valor(int n, const char* campo) {
        m_imp->RxMemoryData.SetRecNo(n + 1);
        return m_imp->RxMemoryData.FieldByName(QLatin1String(campo)).AsBCD();
    }
    // Writes a code into the current row as the grid does (edit, write; the rules run).
    void Escreve(const char* campo, const QString& valor) {
        db::MemDataSet& d = m_imp->RxMemoryData;
        if (d.State() == db::DataSetState::Browse)
            d.Edit();
        d.FieldByName(QLatin1String(campo)).SetAsString(valor);
    }

    // A screen over a document, at the office size, active (the header load runs on showing); the
    // entry date given and the category typed and left as a clerk does.
    void MostraComCategoria(xelpa::TelaImportadorAnterior& tela, const QByteArray& xml, const char* especie,
                            const char* categoria = "990501") {
        ImportadorAnterior& imp = tela.Importador();
        imp.CodigoEmpresa = core::Chave(qint64(kEmpresaAnterior));
        imp.UfEmpresa = QStringLiteral("PR");
        imp.nEspecie = QLatin1String(especie);
        tela.ExecutaWS(xml, imp.nEspecie);
        tela.setWindowState(Qt::WindowNoState);
        tela.resize(1366, 768);
        testsupport::MostraAtiva(tela);
        tela.edt_Data->setDate(QDate(2026, 7, 10));
        testsupport::Digita(tela, QStringLiteral("edt_CategoriaEntrada"), QLatin1String(categoria));
        QTest::keyClick(tela.edt_CategoriaEntrada, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The search dialog answers with the row whose column holds the value.
    void Escolhe(const char* coluna, const QString& escolha) {
        modais.Drive(QStringLiteral("F_PesquisaGlobal5"), [=](QDialog& dlg) {
            db::Query& q = *static_cast<xelpa::TF_PesquisaGlobal5&>(dlg).Query;
            ASSERT_TRUE(q.Locate(QString::fromUtf8(coluna), escolha)) << coluna;
            testsupport::Clica(dlg, QStringLiteral("B_OK"));
        });
    }
    void PartesDasAmostras() {
        fonte.Parte("58716523000119", 990014, "FIMATEC TEXTIL LTDA");
        fonte.Parte("84613439000180", 990015, "DISTRIBUIDORA DO SUL LTDA");
        fonte.Parte("06145774000197", 990016, "INVIOSEG SEGURANCA PRIVADA LTDA");
    }

    FonteTeste fonte;
    FonteAnteriorTeste anterior;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modais;
    std::unique_ptr<LinhasImportacaoAnterior> m_linhas;
    std::unique_ptr<ImportadorAnterior> m_imp;
    bool m_transacao = true;
};

} // namespace

// An NF-e in both generations: the supplier's product by the issuer, its units and factor (3.5 boxes
// of 12 give 42.000), the warehouse, the CFOP, the ICMS, the IPI situation 52 looked up as 052, the
// PIS/COFINS column showing the PIS situation while the COFINS one maps, the document's values.
TEST_F(MapeamentoAnteriorTest, NFeNasDuasGeracoes) {
    for (const Geracao g : {Geracao::Primeira, Geracao::Segunda}) {
        SCOPED_TRACE(g == Geracao::Primeira ? "first generation" : "second generation");
        ImportadorAnterior& imp =
            Carrega(g, NFeDoEmitente(g, "75277525000178", DetAnterior(1, "ab-12 ", "5102", "3.5000", "CX")));
        imp.SaidaCategoria(kCategoriaAnterior);
        ASSERT_EQ(imp.RxMemoryData.RecordCount(), 1);
        EXPECT_TRUE(imp.MapeamentoCompleto());
        EXPECT_EQ(imp.ItensDoDocumento(), 1);
        EXPECT_EQ(imp.RxMemoryData.State(), db::DataSetState::Browse);
        EXPECT_EQ(imp.DescricaoCategoria, "Compra para industrialização");
        EXPECT_EQ(Linha(0, {"ProdutoDe", "ProdutoPara", "DescricaoProdutoPara", "UnidadeMedida",
                            "UnidadeMaterial", "CodigoAlmoxarifado", "AplicacaoDireta", "CfopDe", "CfopPara",
                            "IcmsDe", "IcmsPara", "IpiDe", "IpiPara", "CofinsDe", "CofinsPara"}),
                  QStringList({"ab-12", "990101", "Carne bovina resfriada", "CX",
                               g == Geracao::Primeira ? "KG" : "CX", "990201", "0", "5102", "1102", "000",
                               "020", "52", "03", "01", "50"}));
        EXPECT_EQ(Valor(0, "FatorConversao"), D("12"));
        EXPECT_EQ(Valor(0, "QuantidadeConvertida"), D("42.000"));
        EXPECT_EQ(Valor(0, "AliquotaIcms"), D("12.00"));
        EXPECT_EQ(Valor(0, "ValorIcms"), D("4.20"));
        EXPECT_EQ(Valor(0, "AliquotaPis"), D("0.65"));
        EXPECT_EQ(Valor(0, "ValorCofins"), D("1.05"));
        EXPECT_EQ(Valor(0, "DescontoItem"), D("5.00"));
        if (g == Geracao::Segunda) {
            EXPECT_EQ(Valor(0, "QuantidadeCompra"), D("3.5"));
            EXPECT_EQ(Valor(0, "ProdutoValorLiquido"), D("30.00"));
            EXPECT_EQ(Linha(0, {"id_item", "UnidadeEstoque"}), QStringList({"1", "KG"}));
        }
        // The item's working texts stay as the last item left them.
        EXPECT_EQ(imp.CstCOFINS, "02");
        EXPECT_EQ(imp.CstPIS, "01");
    }
}

// The product is remembered per supplier: the issuer's tax id decides which of two suppliers' links of
// one code is taken; an issuer that is no registered supplier maps no product. A blocked material is
// reported and leaves its row without product; the mapping goes on.
TEST_F(MapeamentoAnteriorTest, ProdutoPorEmitente) {
    const struct {
        const char* cnpj;
        const char* produto;
    } casos[] = {{"75277525000178", "990101"}, {"34128745000152", "990102"}, {"11222333000181", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cnpj);
        ImportadorAnterior& imp =
            Carrega(Geracao::Primeira,
                    NFeDoEmitente(Geracao::Primeira, c.cnpj, DetAnterior(1, "AB-12", "5101", "1", "KG")));
        imp.SaidaCategoria(kCategoriaAnterior);
        EXPECT_EQ(Linha(0, {"ProdutoPara"}), QStringList({QLatin1String(c.produto)}));
    }

    dialogs.Expect(QStringLiteral(" - Material não existe ou está bloqueado!"));
    ImportadorAnterior& imp =
        Carrega(Geracao::Segunda, NFeDoEmitente(Geracao::Segunda, "75277525000178",
                                                DetAnterior(1, "BL-1", "5101", "1", "UN") +
                                                    DetAnterior(2, "CD-34", "5101", "2", "KG")));
    imp.SaidaCategoria(kCategoriaAnterior);
    EXPECT_EQ(dialogs.Messages().last().caption, "Material");
    ASSERT_EQ(imp.RxMemoryData.RecordCount(), 2);
    EXPECT_EQ(Linha(0, {"ProdutoPara", "DescricaoProdutoPara"}), QStringList({"", ""}));
    EXPECT_EQ(Linha(1, {"ProdutoPara", "DescricaoProdutoPara"}), QStringList({"990102", "Carne suína"}));
}

// A CT-e: one row per component (the parameter found whatever the case of its name), one "FRETE" row of
// the whole value without components; a row without parameter has no product, IPI 053 (and its
// mapping) and no PIS/COFINS.
TEST_F(MapeamentoAnteriorTest, CTePorComponente) {
    for (const Geracao g : {Geracao::Primeira, Geracao::Segunda}) {
        SCOPED_TRACE(g == Geracao::Primeira ? "first generation" : "second generation");
        ImportadorAnterior& imp =
            Carrega(g,
                    CTeComComponentes(g, QStringLiteral("<Comp><xNome>Frete Peso</xNome><vComp>100.00"
                                                        "</vComp></Comp><Comp><xNome>Pedagio</xNome>"
                                                        "<vComp>10.00</vComp></Comp>")),
                    "CTE");
        imp.SaidaCategoria(kCategoriaAnterior);
        ASSERT_EQ(imp.RxMemoryData.RecordCount(), 2);
        EXPECT_EQ(Linha(0, {"ProdutoDescricao", "ProdutoQtde", "ProdutoValor", "ProdutoPara",
                            "DescricaoProdutoPara", "UnidadeMedida", "CfopDe", "CfopPara", "IcmsDe",
                            "IcmsPara", "IpiPara", "CofinsPara"}),
                  QStringList({"Frete Peso", "1", "100", "990104", "FRETE PESO", "UN", "5357", "1353", "00",
                               "000", "49", "70"}));
        EXPECT_EQ(Linha(1, {"ProdutoDescricao", "ProdutoQtde", "ProdutoValor", "ProdutoPara", "UnidadeMedida",
                            "IpiDe", "IpiPara", "CofinsDe", "CofinsPara", "IcmsPara"}),
                  QStringList({"Pedagio", "1", "10", "", "", "053", "49", "", "", "000"}));
        for (const char* c :
             {"AliquotaPis", "AliquotaCofins", "BaseCalculoPIS", "ValorCofins", "AliquotaIPI"})
            EXPECT_TRUE(Valor(1, c).IsZero()) << c;
        EXPECT_EQ(Valor(1, "ValorIcms"), D("18.00"));
        if (g == Geracao::Segunda) {
            EXPECT_EQ(Linha(1, {"id_item"}), QStringList({"1"}));
        }

        ImportadorAnterior& frete = Carrega(g, CTeComComponentes(g, QString(), "110.00"), "CTE");
        frete.SaidaCategoria(kCategoriaAnterior);
        ASSERT_EQ(frete.RxMemoryData.RecordCount(), 1);
        EXPECT_EQ(
            Linha(0, {"ProdutoDescricao", "ProdutoQtde", "ProdutoUnitario", "ProdutoValor", "ProdutoPara"}),
            QStringList({"FRETE", "1", "110", "110", ""}));
    }
}

// A CT-e's payables are made again at every exit with a category, in both generations: the carrier's
// automatic instalments of the category (locked: no row added), else the document's invoice again,
// open to edits; a row added by hand goes.
TEST_F(MapeamentoAnteriorTest, TitulosDoCTeRefeitosNaSaidaDaCategoria) {
    for (const Geracao g : {Geracao::Primeira, Geracao::Segunda}) {
        SCOPED_TRACE(g == Geracao::Primeira ? "first generation" : "second generation");
        QByteArray xml = CTeComComponentes(g, QString());
        xml.replace("<infCTeNorm></infCTeNorm>",
                    "<infCTeNorm><cobr><fat><nFat>1</nFat><vOrig>110.00</vOrig></fat></cobr></infCTeNorm>");
        fonte.frete.reset();
        ImportadorAnterior& imp = Carrega(g, xml, "CTE");
        auto titulos = [&imp] {
            QStringList r;
            db::MemDataSet& t = imp.RxMTitulos;
            for (t.First(); !t.Eof(); t.Next())
                r << t.FieldByName(QStringLiteral("Valor")).AsBCD().ToString() + QLatin1Char('@') +
                         t.FieldByName(QStringLiteral("DataVencimento"))
                             .AsDate()
                             .toString(QStringLiteral("dd/MM")) +
                         QLatin1Char('/') + t.FieldByName(QStringLiteral("Aprovado")).AsString();
            return r;
        };
        EXPECT_EQ(titulos(), QStringList{QStringLiteral("110.00@10/03/0")});
        ASSERT_TRUE(imp.sbInserirTituloClick());
        EXPECT_EQ(imp.RxMTitulos.RecordCount(), 2);

        RegrasFrete r;
        r.geraTituloFreteAuto = true;
        r.criterio = QStringLiteral("S");
        r.ultimaParcela = 2;
        r.regras = {{1, D("30"), 10}, {2, D("70"), 20}};
        fonte.frete = r;
        imp.SaidaCategoria(kCategoriaAnterior);
        EXPECT_EQ(titulos(), (QStringList{QStringLiteral("33.00@20/03/1"), QStringLiteral("77.00@30/03/0")}));
        EXPECT_FALSE(imp.permiteEditarTitulos);
        EXPECT_FALSE(imp.sbInserirTituloClick());
        EXPECT_FALSE(imp.sbExcluirTituloClick());

        fonte.frete.reset();
        imp.SaidaCategoria(core::Chave(990502));
        EXPECT_EQ(titulos(), QStringList{QStringLiteral("110.00@10/03/0")});
        EXPECT_TRUE(imp.permiteEditarTitulos);
    }
}

// The payables of a CT-e on the second screen: "Inclui Titulo" adds a row of the issuer due on the
// issue date; a supplier typed into the grid brings its name, an unknown one is refused; the cell's
// search (F3) chooses one; "Exclui Titulo" takes the row away.
TEST_F(MapeamentoAnteriorTest, TitulosEditadosNaTela) {
    PartesDasAmostras();
    fonte.fornecedores = {{990013, QStringLiteral("Transportadora")}, {990014, QStringLiteral("Tecelagem")}};
    xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo tela(nullptr, &fonte, &anterior);
    MostraComCategoria(tela, Fixture("cte-2.00-hom-prot-canc.xml"), "CTE");
    ui::DBGrid& g = *tela.cxGrid2;
    ASSERT_EQ(g.model()->rowCount(), 0); // a dup without its invoice gives none
    ASSERT_TRUE(tela.sbInserirTitulo->isEnabled());
    tela.sbInserirTitulo->click();
    ASSERT_EQ(g.model()->rowCount(), 1);
    auto valor = [&g](const char* campo) {
        return g.Value(0, QLatin1String(campo)).toString();
    };
    EXPECT_EQ(valor("Fornecedor"), "990013");
    EXPECT_EQ(valor("RazaoSocial"), "TRANSPORTADORA");
    EXPECT_EQ(tela.Importador().RxMTitulos.FieldByName(QStringLiteral("DataVencimento")).AsDate(),
              tela.Importador().DataEmissaoLida());
    Digita(g, 0, "Fornecedor", QStringLiteral("990014"));
    EXPECT_EQ(valor("RazaoSocial"), "Tecelagem");
    dialogs.Expect(QStringLiteral(" - Fornecedor não existe!"), [](const ui::Message& m) {
        EXPECT_EQ(m.caption, QStringLiteral("Títulos"));
        return ui::mrOk;
    });
    Digita(g, 0, "Fornecedor", QStringLiteral("990099"));
    tela.Importador().RxMTitulos.Cancel();
    Escolhe("Código", QStringLiteral("990013"));
    F3(g, 0, "Fornecedor");
    tela.Importador().RxMTitulos.Post();
    EXPECT_EQ(valor("RazaoSocial"), "Transportadora");
    tela.sbExcluirTitulo->click();
    EXPECT_EQ(g.model()->rowCount(), 0);
}

// The cost distribution of an item of direct application on the second screen: the group shows on
// the item's row; "Inclui Distribuição Financeira" adds a row for the item; an unknown account or cost
// object is refused with its message, the account's search (F3) chooses one and both are described;
// a row with an account and no value is not posted; "Exclui" takes a row away. The import is then
// saved with its distribution.
class MapeamentoAnteriorGravacaoTest : public MapeamentoAnteriorTest {
protected:
    MapeamentoAnteriorGravacaoTest() { SemTransacao(); }
};

TEST_F(MapeamentoAnteriorGravacaoTest, DistribuicaoNaTela) {
    for (const char* comando :
         {"update xelpa_mat.material set codigo_familia = 99, codigo_grupo = 1 where codigo_material = "
          "990105",
          "insert into xelpa_mat.grupo (codigo_familia, codigo_grupo, codigo_empenho, "
          "permite_todas_contas_consumo) values (99, 1, 3101, 0)",
          "insert into xelpa_ger.grupo_empenho (codigo_grupo_empenho, tipo) values (990951, 'D')",
          "insert into xelpa_ger.empenho (codigo_empenho, descricao, ativo, codigo_grupo_empenho) values "
          "(3101, 'Consumo', 1, 990951)",
          "insert into xelpa_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa) "
          "values (990961, '3101', 'Material de consumo', 990031)",
          "insert into xelpa_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) values (990971, "
          "'Abate', 1)",
          "insert into xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, "
          "codigo_material, codigo_material_fornecedor) values (990607, 990011, 990105, 'SAL-1')",
          "insert into xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf, ativa) values "
          "(10, 10, 'FRIGORIFICO', '75277525000178', 'SC', 1)",
          "update xelpa_mat.fornecedor set id_entidade = 10 where codigo_fornecedor = 990011",
          "insert into xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, "
          "fator_conversao) values (990105, 'KG', 1)"})
        Sql(QString::fromUtf8(comando));
    xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo tela(nullptr, &fonte, &anterior);
    MostraComCategoria(
        tela, NFeDoEmitente(Geracao::Segunda, "75277525000178", DetAnterior(1, "SAL-1", "5102", "3", "KG")),
        "NFE");
    ImportadorAnterior& imp = tela.Importador();
    db::MemDataSet& itens = imp.RxMemoryData;
    itens.First();
    ASSERT_EQ(itens.FieldByName(QStringLiteral("AplicacaoDireta")).AsInteger(), 1);
    EXPECT_TRUE(tela.GBDistribuicao->isVisible());

    db::MemDataSet& d = imp.RxMDistribuicaoCusto;
    ui::DBGrid& g = *tela.cxGrid5;
    tela.BIncluirDistribuicao->click();
    tela.BIncluirDistribuicao->click();
    ASSERT_EQ(g.model()->rowCount(), 2);
    tela.BExcluirDistribuicao->click();
    ASSERT_EQ(g.model()->rowCount(), 1);
    d.First();
    EXPECT_EQ(d.FieldByName(QStringLiteral("ProdutoPara")).AsString(), "990105");
    EXPECT_EQ(d.FieldByName(QStringLiteral("id_item")).AsInteger(), 1);

    auto recusa = [this](const char* texto) {
        dialogs.Expect(QString::fromUtf8(texto), [](const ui::Message& m) {
            EXPECT_EQ(m.caption, QStringLiteral("Distribuição de Custo"));
            return ui::mrOk;
        });
    };
    recusa(" - Conta Contábil não existe!");
    Digita(g, 0, "CodigoContaContabil", QStringLiteral("9999"));
    d.Cancel();
    Escolhe("Conta Contábil", QStringLiteral("3101"));
    F3(g, 0, "CodigoContaContabil");
    EXPECT_EQ(d.FieldByName(QStringLiteral("ContaContabil")).AsString(), "Material de consumo");
    dialogs.Expect(QStringLiteral("É necessário informar o Valor! "), [](const ui::Message& m) {
        EXPECT_EQ(m.type, ui::mtError);
        return ui::mrOk;
    });
    EXPECT_THROW(d.Post(), core::EAbort);
    recusa(" - Objeto de Custo não existe!");
    d.FieldByName(QStringLiteral("CodigoObjetoCusto")).Clear();
    EXPECT_THROW(d.FieldByName(QStringLiteral("CodigoObjetoCusto")).SetAsString(QStringLiteral("990972")),
                 core::EAbort);
    d.FieldByName(QStringLiteral("CodigoObjetoCusto")).SetAsString(QStringLiteral("990971"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("ObjetoCusto")).AsString(), "Abate");
    d.FieldByName(QStringLiteral("Valor")).SetAsBCD(D("30.00"));
    d.Post();

    dialogs.Expect(QStringLiteral("Documento 4321 - Dados Importados com sucesso."));
    tela.B_Grava->click();
    EXPECT_EQ(
        Scalar(QStringLiteral("select concat_ws('|', o.codigo_material, o.codigo_empenho, "
                              "o.codigo_objeto_custo, o.valor) from xelpa_mat.objeto_custo_item_entrada o "
                              "join xelpa_mat.nota_entrada n using (sequencial_nota_entrada) "
                              "where n.codigo_empresa = 990031")),
        "990105|3101|990971|30.00");
}

// A component mapped by its freight parameter carries the ICMS the code credits: the row's value at the
// row's rate, in cents with halves to the even neighbour, so the components add up to the document's
// ICMS; a code without credit carries none. The category's ICMS mapping over the parameter's code
// decides (the last case keeps it).
TEST_F(MapeamentoAnteriorTest, IcmsDoParametroDeFrete) {
    Sql(QStringLiteral(
        "insert into xelpa_mat.parametro_import_xml_cte (id_parametro_import_xml_cte, "
        "sequencial_categoria_entrada, material_descricao_de, codigo_material, unidade_medida, cst_icms, "
        "aliquota_icms, cst_ipi, aliquota_ipi, cst_pis_cofins, aliquota_pis, aliquota_cofins) values "
        "(990802, 990501, 'FRETE VALOR', 990104, 'UN', '090', 0, '49', 0, '70', 0, 0)"));
    const struct {
        const char *cst, *aliquota;
        bool deparaDaCategoria;
        const char *peso, *valor; // the two components' values (one component without the second)
        std::vector<const char*> icms;
    } casos[] = {
        {"000", "12", false, "100.01", "33.33", {"12.00", "4.00"}}, // 133.34 at 12 % = 16.0008
        {"000", "12.5", false, "1.00", nullptr, {"0.12"}},          // 0.125, halves to even
        {"040", "12", false, "100.00", "50.00", {"0", "0"}},
        {"040", "12", true, "100.00", "50.00", {"12.00", "6.00"}}, // the category maps "00" to "000"
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cst) + " at " + c.aliquota + (c.deparaDaCategoria ? " mapped" : ""));
        Sql(QStringLiteral(
                "update xelpa_mat.parametro_import_xml_cte set cst_icms = '%1', aliquota_icms = %2")
                .arg(QLatin1String(c.cst), QLatin1String(c.aliquota)));
        Sql(QStringLiteral("delete from xelpa_mat.depara_situacao_tributaria where codigo_st_de = '00'"));
        if (c.deparaDaCategoria)
            Sql(QStringLiteral(
                "insert into xelpa_mat.depara_situacao_tributaria values (990712, 990501, '00', '000')"));
        QString componentes = QStringLiteral("<Comp><xNome>Frete Peso</xNome><vComp>%1</vComp></Comp>")
                                  .arg(QLatin1String(c.peso));
        if (c.valor)
            componentes += QStringLiteral("<Comp><xNome>Frete Valor</xNome><vComp>%1</vComp></Comp>")
                               .arg(QLatin1String(c.valor));
        for (const Geracao g : {Geracao::Primeira, Geracao::Segunda}) {
            SCOPED_TRACE(g == Geracao::Primeira ? "first generation" : "second generation");
            ImportadorAnterior& imp = Carrega(g, CTeComComponentes(g, componentes), "CTE");
            imp.SaidaCategoria(kCategoriaAnterior);
            ASSERT_EQ(imp.RxMemoryData.RecordCount(), int(c.icms.size()));
            core::Decimal soma, base;
            for (int n = 0; n < int(c.icms.size()); ++n) {
                EXPECT_EQ(Valor(n, "ValorIcms"), D(c.icms[size_t(n)])) << n;
                EXPECT_TRUE(Valor(n, "BaseCalculoIcms").IsZero()) << n;
                soma += Valor(n, "ValorIcms");
                base += Valor(n, "ProdutoValor");
            }
            if (!soma.IsZero()) {
                EXPECT_EQ(soma, core::Decimal::Div(base * D(c.aliquota), core::Decimal(100), 2,
                                                   core::RoundingMode::HalfEven));
            }
        }
    }
}

// The mapping runs once: a later category keeps the rows of the first; category 0 maps nothing; an
// unknown category refuses and leaves the mapping to the next valid one.
TEST_F(MapeamentoAnteriorTest, SaidasDaCategoria) {
    ImportadorAnterior& imp =
        Carrega(Geracao::Segunda, NFeDoEmitente(Geracao::Segunda, "75277525000178",
                                                DetAnterior(1, "AB-12", "5102", "1", "KG")));
    imp.SaidaCategoria(core::Chave(0));
    EXPECT_TRUE(imp.RxMemoryData.IsEmpty());
    dialogs.Expect(QStringLiteral(" - Categoria de entrada não cadastrada"));
    EXPECT_THROW(imp.SaidaCategoria(core::Chave(990599)), core::EAbort);
    EXPECT_EQ(dialogs.Messages().last().caption, ".:: Informação ::.");
    EXPECT_TRUE(imp.RxMemoryData.IsEmpty());
    EXPECT_EQ(imp.old_Categoria.valor(), 0);

    imp.SaidaCategoria(kCategoriaAnterior);
    imp.SaidaCategoria(core::Chave(990502));
    EXPECT_EQ(imp.RxMemoryData.RecordCount(), 1);
    EXPECT_EQ(imp.old_Categoria, kCategoriaAnterior);
    EXPECT_EQ(imp.SeqCategoriaEntrada().valor(), 990502);
    EXPECT_EQ(imp.DescricaoCategoria, "Compra para revenda");
    EXPECT_EQ(Linha(0, {"CfopPara", "IcmsPara"}), QStringList({"1102", "020"}));
}

// A remembered code the grid refuses stops the mapping at its row, the row left in edit; the clerk
// puts the code right and leaves the category again: the mapping goes on after the refused code, the
// rest of the row and the other items mapped. On the batch road the refusal is raised.
TEST_F(MapeamentoAnteriorTest, MapeamentoRetomadoDepoisDaRecusa) {
    const QByteArray xml = NFeDoEmitente(Geracao::Primeira, "75277525000178",
                                         DetAnterior(1, "AB-12", "6353", "1", "KG") +
                                             DetAnterior(2, "CD-34", "5102", "2", "KG"));
    ImportadorAnterior& imp = Carrega(Geracao::Primeira, xml);
    // 2353 is for another state: the issuer is of the company's.
    dialogs.Expect(QStringLiteral("CFOP inválido."));
    EXPECT_THROW(imp.SaidaCategoria(kCategoriaAnterior), core::EAbort);
    EXPECT_EQ(dialogs.Messages().last().caption, "CFOP");
    db::MemDataSet& d = imp.RxMemoryData;
    EXPECT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(d.State(), db::DataSetState::Edit);
    EXPECT_FALSE(imp.MapeamentoCompleto());
    EXPECT_EQ(imp.ItensDoDocumento(), 2);
    EXPECT_TRUE(d.FieldByName(QStringLiteral("CfopPara")).AsString().isEmpty());

    d.FieldByName(QStringLiteral("CfopPara")).SetAsString(QStringLiteral("1102"));
    d.Post();
    imp.SaidaCategoria(core::Chave(990502));
    EXPECT_TRUE(imp.MapeamentoCompleto());
    ASSERT_EQ(d.RecordCount(), 2);
    EXPECT_EQ(Linha(0, {"CfopPara", "IcmsPara", "IpiPara", "CofinsPara"}),
              QStringList({"1102", "020", "03", "50"}));
    EXPECT_EQ(Valor(0, "ValorIcms"), D("4.20"));
    EXPECT_EQ(Linha(1, {"ProdutoPara", "CfopPara"}), QStringList({"990102", "1102"}));
    // Complete: a further exit changes nothing.
    imp.SaidaCategoria(kCategoriaAnterior);
    EXPECT_EQ(d.RecordCount(), 2);

    ImportadorAnterior& lote = Carrega(Geracao::Primeira, xml);
    lote.contexto.lote = true;
    try {
        lote.SaidaCategoria(kCategoriaAnterior);
        ADD_FAILURE() << "a refused code passed";
    } catch (const core::EAbort&) {
        ADD_FAILURE() << "the batch road aborted silently";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "CFOP inválido.");
    }
}

// The CFOP check. The first generation: the entry codes of the parties' states, the CFOP's default
// IPI situation taken. The second: narrowed by the document's CFOP's first digit (5: only 1xxx), its
// own message for another state kind, else the parties' states.
TEST_F(MapeamentoAnteriorTest, ValidacaoDaCfop) {
    ImportadorAnterior& primeira =
        Carrega(Geracao::Primeira,
                NFeDoEmitente(Geracao::Primeira, "75277525000178", DetAnterior(1, "XX", "5101", "1", "KG")));
    primeira.SaidaCategoria(kCategoriaAnterior);
    Escreve("CfopPara", QStringLiteral("1101"));
    EXPECT_EQ(Linha(0, {"CfopPara", "IpiPara"}), QStringList({"1101", "03"}));
    dialogs.Expect(QStringLiteral("CFOP inválido."));
    EXPECT_THROW(Escreve("CfopPara", QStringLiteral("2102")), core::EAbort);
    EXPECT_EQ(Linha(0, {"CfopPara"}), QStringList({"1101"}));
    Escreve("CfopPara", QString()); // an empty code is always taken

    const QString dentro = QStringLiteral("O CFOP informado 2102 está inválido para esta operação! Somente é "
                                          "permitido gravar CFOP de Entrada para "
                                          "utilização Dentro do Estado! Por favor, verifique!");
    const struct {
        const char* de;
        const char* para;
        QString mensagem;
    } casos[] = {
        {"5102", "1102", {}},
        {"5102", "2102", dentro},
        {"5102", "1999", QStringLiteral("CFOP Inválido, ou não cadastrado!")},
        {"1102", "1102", {}}, // the parties' states: both in PR
        {"1102", "2102", QStringLiteral("CFOP Inválido, ou não cadastrado!")},
        {"", "1101", {}},
        {"5102", "", {}},
    };
    ImportadorAnterior& segunda =
        Carrega(Geracao::Segunda,
                NFeDoEmitente(Geracao::Segunda, "75277525000178", DetAnterior(1, "XX", "5101", "1", "KG")));
    segunda.SaidaCategoria(kCategoriaAnterior);
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.de) + " -> " + c.para);
        Escreve("CfopDe", QLatin1String(c.de));
        if (c.mensagem.isEmpty()) {
            Escreve("CfopPara", QLatin1String(c.para));
            EXPECT_EQ(Linha(0, {"CfopPara"}), QStringList({QLatin1String(c.para)}));
        } else {
            dialogs.Expect(c.mensagem);
            EXPECT_THROW(Escreve("CfopPara", QLatin1String(c.para)), core::EAbort);
            EXPECT_EQ(dialogs.Messages().last().type, ui::mtWarning);
        }
        segunda.RxMemoryData.Cancel();
    }
    // The CFOP search follows the same narrowing.
    segunda.RxMemoryData.Edit();
    segunda.RxMemoryData.FieldByName(QStringLiteral("CfopDe")).SetAsString(QStringLiteral("5102"));
    EXPECT_EQ(Oferecidas(*segunda.Pesquisa(GradeItensXml::kCfop)), (QStringList{"1101", "1102", "1353"}));
    EXPECT_TRUE(segunda.Itens().ExisteRegraNFE);
}

// The situation checks and the second generation's rate columns: an NF-e's rates are locked; a CT-e's
// follow the situation (not taxed: 0 and locked; taxed: editable); unknown codes are refused with the
// document prefix; empty ones always pass.
TEST_F(MapeamentoAnteriorTest, SituacoesEAliquotas) {
    ImportadorAnterior& imp =
        Carrega(Geracao::Segunda, CTeComComponentes(Geracao::Segunda, QString()), "CTE");
    imp.SaidaCategoria(kCategoriaAnterior);
    GradeItensAnterior& grade = imp.Itens();
    const struct {
        const char* campo;
        const char* codigo;
        const char* aliquota;
        bool bloqueia;
    } casos[] = {{"IcmsPara", "040", "AliquotaIcms", true},    {"IcmsPara", "000", "AliquotaIcms", false},
                 {"IpiPara", "03", "AliquotaIPI", true},       {"IpiPara", "00", "AliquotaIPI", false},
                 {"CofinsPara", "70", "AliquotaCofins", true}, {"CofinsPara", "50", "AliquotaPis", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.codigo);
        Escreve(c.aliquota, QStringLiteral("7"));
        Escreve(c.campo, QLatin1String(c.codigo));
        EXPECT_EQ(grade.AliquotasSomenteLeitura().count(QLatin1String(c.aliquota)) > 0, c.bloqueia);
        EXPECT_EQ(Valor(0, c.aliquota), c.bloqueia ? D("0") : D("7"));
        imp.RxMemoryData.Post();
    }
    const struct {
        const char* campo;
        const char* mensagem;
        const char* titulo;
    } recusas[] = {{"IcmsPara", " - ICMS inválido.", "ICMS"},
                   {"IpiPara", " - IPI inválido.", "IPI"},
                   {"CofinsPara", " - PIS/Cofins inválido.", "IPI"}};
    for (const auto& r : recusas) {
        dialogs.Expect(QString::fromUtf8(r.mensagem));
        EXPECT_THROW(Escreve(r.campo, QStringLiteral("99")), core::EAbort);
        EXPECT_EQ(dialogs.Messages().last().caption, QLatin1String(r.titulo));
        Escreve(r.campo, QString());
        imp.RxMemoryData.Cancel();
    }
}

// The product resolution: a warehouse outside the company falls back to the company's lowest warehouse
// holding the material, else the material's own; a typed factor gives the converted quantity.
TEST_F(MapeamentoAnteriorTest, AlmoxarifadoEFator) {
    ImportadorAnterior& imp =
        Carrega(Geracao::Primeira,
                NFeDoEmitente(Geracao::Primeira, "75277525000178", DetAnterior(1, "XX", "5101", "10", "KG")));
    imp.SaidaCategoria(kCategoriaAnterior);
    const struct {
        const char* material;
        const char* almoxarifado;
        const char* aplicacao;
    } casos[] = {{"990105", "990203", "1"}, {"990106", "990202", "0"}, {"990101", "990201", "0"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.material);
        Escreve("ProdutoPara", QLatin1String(c.material));
        EXPECT_EQ(Linha(0, {"CodigoAlmoxarifado", "AplicacaoDireta", "UnidadeMaterial"}),
                  QStringList({QLatin1String(c.almoxarifado), QLatin1String(c.aplicacao), "KG"}));
    }
    Escreve("FatorConversao", QStringLiteral("0,3333"));
    EXPECT_EQ(Valor(0, "QuantidadeConvertida"), D("3.333"));
}

// The saves' item checks: the warehouse allowed for the material (message naming both), the unit
// registered.
TEST_F(MapeamentoAnteriorTest, ChecagensDaGravacao) {
    ImportadorAnterior& imp =
        Carrega(Geracao::Segunda,
                NFeDoEmitente(Geracao::Segunda, "75277525000178", DetAnterior(1, "XX", "5101", "1", "KG")));
    GradeItensAnterior& grade = imp.Itens();
    dialogs.Expect(
        QStringLiteral("ATENÇÃO: O almoxarifado 3 não está permitido para o material/produto 1234!") +
        QStringLiteral("\r\nVerifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos."));
    EXPECT_FALSE(grade.validaAlmoxarifadoMaterial(core::Chave(3), core::Chave(1234)));
    EXPECT_TRUE(grade.validaAlmoxarifadoMaterial(core::Chave(990201), core::Chave(990101)));
    grade.validaUnidadeMedida(QStringLiteral("KG"));
    dialogs.Expect(QStringLiteral(" - Unidade de Medida informada não existe! Por Favor verifique!"));
    EXPECT_THROW(grade.validaUnidadeMedida(QStringLiteral("ZZ")), core::EAbort);
    EXPECT_EQ(dialogs.Messages().last().caption, "Nota Entrada");
}

// The second generation with automatic entry taxes and no ICMS rule: the missing rule's whole message
// as a warning, then the rules' error, and the mapping stops; on the batch road the error is raised
// with the rule's message. The buttons of the tax columns do nothing while the rules apply.
TEST_F(MapeamentoAnteriorTest, RegraDeIcmsFaltando) {
    Sql(QStringLiteral("update xelpa.config_xelpa set inicio_imposto_entrada_auto = '2026-01-01'"));
    anterior.inicioImpostos = QDate(2026, 1, 1);
    const QByteArray xml =
        NFeDoEmitente(Geracao::Segunda, "75277525000178", DetAnterior(1, "AB-12", "5102", "1", "KG"));
    const QString aviso =
        QStringLiteral("Não foi encontrado uma Regra de impostos de ICMS para entrada desse produto: ") +
        kCRAnterior + QStringLiteral(" Produto: 990101 - Item 1") + kCRAnterior +
        QStringLiteral(" Categoria: 990501 - Compra para industrialização") + kCRAnterior +
        QStringLiteral(" UF Origem: SC") + kCRAnterior + QStringLiteral(" UF Destino: PR") + kCRAnterior +
        QStringLiteral(" Natureza: 2") + kCRAnterior + QStringLiteral(" Enquadramento: Nulo") + kCRAnterior +
        QStringLiteral(" Data Entrada: 10/07/2026");
    for (const bool lote : {false, true}) {
        SCOPED_TRACE(lote ? "batch road" : "screen");
        ImportadorAnterior& imp = Carrega(Geracao::Segunda, xml);
        imp.contexto.lote = lote;
        bool fechou = false;
        imp.aoFechar = [&fechou] {
            fechou = true;
        };
        imp.ConfiguraImpostoEntradaAutomatico(imp.dataEntrada);
        ASSERT_TRUE(imp.vImpostoEntradaAutomatico);
        if (lote) {
            try {
                imp.SaidaCategoria(kCategoriaAnterior);
                ADD_FAILURE() << "a missing rule passed";
            } catch (const core::EAbort&) {
                ADD_FAILURE() << "the batch road aborted silently";
            } catch (const core::Exception& e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS: ") +
                              kCRAnterior + aviso);
            }
            EXPECT_FALSE(fechou);
            continue;
        }
        dialogs.Expect(aviso);
        dialogs.Expect(QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS: ") +
                       kCRAnterior + QStringLiteral("Operation aborted"));
        EXPECT_THROW(imp.SaidaCategoria(kCategoriaAnterior), core::EAbort);
        ASSERT_EQ(dialogs.Messages().size(), 2);
        EXPECT_EQ(dialogs.Messages().at(0).type, ui::mtWarning);
        EXPECT_EQ(dialogs.Messages().at(1).type, ui::mtError);
        EXPECT_TRUE(fechou);
        // The rules write the tax codes: their buttons and F3 open nothing.
        EXPECT_THROW(imp.Itens().BotaoDaColuna(QStringLiteral("CfopPara")), core::EAbort);
        EXPECT_FALSE(imp.Itens().TeclaF3(QStringLiteral("IcmsPara")));
        EXPECT_FALSE(imp.Itens().ColunasImpostoEditaveis());
    }
}

// The grid's lookups of a mapping: three items of three materials in as many statements as one.
TEST_F(MapeamentoAnteriorTest, LeiturasDoLote) {
    auto leituras = [&](const QString& dets) {
        ImportadorAnterior& imp =
            Carrega(Geracao::Segunda, NFeDoEmitente(Geracao::Segunda, "75277525000178", dets));
        imp.SaidaCategoria(kCategoriaAnterior);
        return imp.Itens().LeiturasDoUltimoLote();
    };
    const int uma = leituras(DetAnterior(1, "AB-12", "5102", "1", "CX"));
    EXPECT_EQ(leituras(DetAnterior(1, "AB-12", "5102", "1", "CX") +
                       DetAnterior(2, "CD-34", "5102", "2", "KG") +
                       DetAnterior(3, "AB-12", "5102", "3", "KG")),
              uma);
}

// The unit-cost refresh after a save that took a credit: every item of the invoice costed again and
// stored (the first generation with the older editor's apportionment); nothing without a credit.
TEST_F(MapeamentoAnteriorTest, CustoMedioDepoisDaGravacao) {
    Sql(QStringLiteral(
        "insert into xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, "
        "sequencial_categoria_entrada, data_entrada, total_produtos, descontos, despesas_acessorias, frete) "
        "values (990901, 990031, 990011, 990501, '2026-07-10', 1000, 100, 0, 0)"));
    Sql(QStringLiteral("insert into xelpa_mat.item_entrada (sequencial_item_entrada, "
                       "sequencial_nota_entrada, codigo_material, "
                       "codigo_almoxarifado, quantidade_und, valor_mercadoria, valor_desconto_item, "
                       "credita_icms, icms, valor_unitario) "
                       "values (990911, 990901, 990101, 990201, 10, 600, 0, 1, 12, 0), "
                       "(990912, 990901, 990102, 990201, 4, 400, 0, 0, 0, 0)"));
    auto unitarios = [&] {
        QStringList r;
        for (auto q = xelpa::AbreConsulta(QStringLiteral("select valor_unitario from xelpa_mat.item_entrada "
                                                         "where sequencial_nota_entrada = 990901 "
                                                         "order by sequencial_item_entrada"));
             !q->Eof(); q->Next())
            r << text::DecimalToStrBR(q->Fields(0).AsBCD());
        return r;
    };
    ImportadorAnterior& imp =
        Carrega(Geracao::Primeira,
                NFeDoEmitente(Geracao::Primeira, "75277525000178", DetAnterior(1, "XX", "5101", "1", "KG")));
    imp.Itens().atualizaDadosCustoMedioUnitario(core::Chave(990901));
    EXPECT_EQ(unitarios(), (QStringList{"0", "0"}));
    imp.geraCustoMedio = true;
    imp.Itens().atualizaDadosCustoMedioUnitario(core::Chave(990901));
    // 600 less its 60% of the 100 discount, less 12% ICMS on 540; 400 less 40.
    EXPECT_EQ(unitarios(), (QStringList{"47,52", "90"}));
}

// The first generation's screen over the public NF-e 2.00 and CT-e 1.04: the category typed maps the
// grid (the remembered CFOP with its default IPI situation, the IPI mapping over it, the PIS/COFINS
// mapping of the COFINS situation); F3 in the CFOP cell opens the search and stores the choice; F3 in
// the supplier's unit does nothing. Pictures of both after the exit.
TEST_F(MapeamentoAnteriorTest, PrimeiraGeracaoNaTela) {
    PartesDasAmostras();
    xelpa::TF_Nota_Entrada_DE_PARA_Produtos tela(nullptr, &fonte, &anterior);
    MostraComCategoria(tela, Fixture("35101158716523000119550010000000011003000000-nfeSigned.xml"), "NFE");
    EXPECT_EQ(tela.lblCategoria->text(), "Compra para industrialização");
    ui::DBGrid& g = *tela.cxGrid1;
    ASSERT_EQ(g.model()->rowCount(), 1);
    ImportadorAnterior& imp = tela.Importador();
    m_imp.reset();
    auto valor = [&](const char* campo) {
        return imp.RxMemoryData.FieldByName(QLatin1String(campo)).AsString();
    };
    EXPECT_EQ(valor("ProdutoPara"), "990101");
    EXPECT_EQ(valor("CfopPara"), "1101");
    EXPECT_EQ(valor("IpiPara"), "03");
    EXPECT_EQ(valor("IcmsPara"), "020");
    EXPECT_EQ(valor("CofinsPara"), "70");
    EXPECT_TRUE(testsupport::SavePicture(tela, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_g1_nfe_mapeado_1366x768.png")));

    Escolhe("Código", QStringLiteral("1102"));
    F3(g, 0, "CfopPara");
    EXPECT_EQ(valor("CfopPara"), "1102");
    EXPECT_EQ(imp.RxMemoryData.State(), db::DataSetState::Browse);
    // The supplier's unit has no search: F3 there does nothing.
    EXPECT_FALSE(imp.Itens().TeclaF3(QStringLiteral("UnidadeMedida")));
    EXPECT_EQ(modais.Opened().count(QStringLiteral("F_PesquisaGlobal5")), 1);
    // A code typed into a "para" cell is checked as a chosen one.
    dialogs.Expect(QStringLiteral("CFOP inválido."));
    Digita(g, 0, "CfopPara", QStringLiteral("2102"));
    imp.RxMemoryData.Cancel();
    EXPECT_EQ(valor("CfopPara"), "1102");

    xelpa::TF_Nota_Entrada_DE_PARA_Produtos cte(nullptr, &fonte, &anterior);
    MostraComCategoria(cte, Fixture("cte-1.04-0008.xml"), "CTE");
    ASSERT_EQ(cte.cxGrid1->model()->rowCount(), 1);
    const db::MemDataSet& d = cte.Importador().RxMemoryData;
    EXPECT_EQ(d.FieldByName(QStringLiteral("ProdutoDescricao")).AsString(), "FRETE");
    EXPECT_EQ(d.FieldByName(QStringLiteral("ProdutoValor")).AsBCD(), D("50635.27"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("CfopPara")).AsString(), "1353");
    EXPECT_EQ(d.FieldByName(QStringLiteral("IpiPara")).AsString(), "49");
    EXPECT_TRUE(testsupport::SavePicture(cte, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_g1_cte_mapeado_1366x768.png")));
}

// The second generation's screen over the public NF-e 3.10 and CT-e 2.00: the notice gone once the
// date and the category are given; a product typed over the second row resolves every row with a
// product again (the first row's name, put wrong, comes back); the product search of the first row.
TEST_F(MapeamentoAnteriorTest, SegundaGeracaoNaTela) {
    PartesDasAmostras();
    xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo tela(nullptr, &fonte, &anterior);
    MostraComCategoria(tela, Fixture("11101284613439000180550010000004881093997017-nfeProt.xml"), "NFE");
    EXPECT_FALSE(tela.lbPreenchimento->isVisible());
    ui::DBGrid& g = *tela.cxGrid1;
    ASSERT_EQ(g.model()->rowCount(), 2);
    db::MemDataSet& d = tela.Importador().RxMemoryData;
    auto linha = [&](int n, const char* campo) {
        return g.Value(n, QLatin1String(campo)).toString();
    };
    EXPECT_EQ(linha(0, "ProdutoPara"), "990102");
    EXPECT_EQ(linha(1, "ProdutoPara"), "");
    EXPECT_EQ(linha(0, "CofinsDe"), "99");
    // Row 1's name put wrong behind the rules' back.
    d.SetRecNo(1);
    d.Edit();
    d.FieldByName(QStringLiteral("DescricaoProdutoPara")).SetAsString(QStringLiteral("outro nome"));
    d.Post();
    Digita(g, 1, "ProdutoPara", QStringLiteral("990106"));
    QCoreApplication::processEvents();
    EXPECT_EQ(linha(1, "DescricaoProdutoPara"), "Tempero");
    EXPECT_EQ(linha(1, "CodigoAlmoxarifado"), "990202");
    EXPECT_EQ(linha(0, "DescricaoProdutoPara"), "Carne suína");
    EXPECT_TRUE(testsupport::SavePicture(tela, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_g2_nfe_mapeado_1366x768.png")));

    Escolhe("Código", QStringLiteral("990101"));
    F3(g, 0, "ProdutoPara");
    EXPECT_EQ(linha(0, "ProdutoPara"), "990101");
    EXPECT_EQ(linha(0, "UnidadeEstoque"), "KG");
    EXPECT_FALSE(tela.GBDistribuicao->isVisible());

    xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo cte(nullptr, &fonte, &anterior);
    MostraComCategoria(cte, Fixture("cte-2.00-hom-prot-canc.xml"), "CTE");
    ASSERT_EQ(cte.cxGrid1->model()->rowCount(), 1);
    EXPECT_EQ(cte.cxGrid1->Value(0, QStringLiteral("ProdutoValor")).toString(), "110");
    EXPECT_EQ(cte.cxGrid1->Value(0, QStringLiteral("IpiDe")).toString(), "053");
    EXPECT_TRUE(testsupport::SavePicture(cte, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_g2_cte_mapeado_1366x768.png")));
}

// The second generation's screen with automatic entry taxes and no rule: the warning, the error, and
// the screen closes.
TEST_F(MapeamentoAnteriorTest, RegraFaltandoFechaTela) {
    anterior.inicioImpostos = QDate(2026, 1, 1);
    xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo tela(nullptr, &fonte, &anterior);
    dialogs.ExpectContaining(QStringLiteral("Não foi encontrado uma Regra de impostos de ICMS"));
    dialogs.ExpectContaining(QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS: "));
    MostraComCategoria(tela, Fixture("cte-2.00-hom-prot-canc.xml"), "CTE");
    QCoreApplication::processEvents();
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(tela.Importador().RxMemoryData.RecordCount(), 1);
}

// Warehouse and direct application by the listed orders: a direct order's item application type
// with the material's warehouse of the company; another order's request (type 2 direct, its
// warehouse).
TEST_F(MapeamentoAnteriorTest, DestinoPelasOrdens) {
    Sql(QStringLiteral(
        "insert into xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_fornecedor, "
        "codigo_empresa, enviada, aprovado, direta, numero_ordem) values "
        "(2026, 1, 990011, 990031, 1, 'S', 1, '2026/1'), (2026, 2, 990011, 990031, 1, 'S', 0, '2026/2')"));
    Sql(QStringLiteral(
        "insert into xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, "
        "codigo_material, quantidade, aprovado, tipo_aplicacao) values (990951, 2026, 1, 990101, 10, 1, "
        "'A'), "
        "(990952, 2026, 2, 990101, 10, 1, null)"));
    Sql(QStringLiteral("insert into xelpa_mat.solicitacao_compra (id_item_compra, tipo, codigo_almoxarifado) "
                       "values (990952, 2, 990203)"));
    ImportadorAnterior& imp =
        Carrega(Geracao::Primeira,
                NFeDoEmitente(Geracao::Primeira, "75277525000178", DetAnterior(1, "XX", "5101", "1", "KG")));
    imp.SaidaCategoria(kCategoriaAnterior);
    const struct {
        const char* ordem;
        const char* almoxarifado;
        const char* aplicacao;
    } casos[] = {{"2026/1", "990201", "1"}, {"2026/2", "990203", "1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ordem);
        imp.Ordens().DefineMemo({QLatin1String(c.ordem)});
        Escreve("ProdutoPara", QStringLiteral("990101"));
        EXPECT_EQ(Linha(0, {"CodigoAlmoxarifado", "AplicacaoDireta"}),
                  QStringList({QLatin1String(c.almoxarifado), QLatin1String(c.aplicacao)}));
        imp.RxMemoryData.Cancel();
    }
}
