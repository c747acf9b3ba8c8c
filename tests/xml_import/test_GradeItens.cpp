// The importer's item grid over the test database: the CFOPs an item may take, the ICMS base
// reduction, the conversion factor, the material completing its row, the situation codes and their
// rates, through the rules alone and through the real grid (typing, F3, Enter, Esc, the search
// dialog); the payables grid's typed amounts and locked advance rows; a picture of each band.

#include "ItensTeste.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace xml_import_teste;
using xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;

namespace {

constexpr double kEmpresa = 990031;
const char* const kNFe = "42220575277525000178550030000292481295366801-procNFe.xml";

class GradeItens : public ImportacaoNoBanco {
protected:
    QString Semente() const override {
        return QStringLiteral(R"(
insert into xelpa_fis.empresa (codigo_empresa, uf) values (990031, 'PR');
insert into xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, operacao) values
  (1101, 'Compra para industrialização', 'DE', 'E'), (1102, 'Compra para comercialização', 'DE', 'E'),
  (2101, 'Compra para industrialização', 'FE', 'E'), (2102, 'Compra para comercialização', 'FE', 'E'),
  (3101, 'Compra do exterior', 'EX', 'E'), (5102, 'Venda de mercadoria', 'DE', 'S');
insert into xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf) values
  (990011, 'Frigorifico da Amostra', '75277525000178', 'SC'), (990012, 'Outro Fornecedor', '11222333000181', 'PR');
insert into xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao) values
  ('000', 'Tributada integralmente', 1), ('020', 'Com redução de base de cálculo', 1), ('040', 'Isenta', 2),
  ('070', 'Com redução e ST', 1);
insert into xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, operacao, codigo_tipo_tributacao) values
  ('00', 'Entrada com recuperação de crédito', 'E', 1), ('03', 'Entrada não tributada', 'E', 2),
  ('50', 'Saída tributada', 'S', 1);
insert into xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao,
  codigo_tipo_tributacao, aliq_pis_nao_cumulativo, aliq_cofins_nao_cumulativo) values
  ('50', 'Crédito vinculado à receita tributada', 'E', 1, 1.65, 7.6), ('70', 'Sem crédito', 'E', 2, null, null);
insert into xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) values
  ('KG', 'Quilograma'), ('CX', 'Caixa'), ('UN', 'Unidade');
insert into xelpa_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values
  (990201, 'Almoxarifado central', 990031), (990202, 'De outra empresa', 990032), (990203, 'Câmara fria', 990031);
insert into xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao, codigo_almoxarifado,
  aplicacao_direta) values (990101, 'Carne bovina resfriada', 'KG', 'D', 990201, 0),
  (990102, 'Material bloqueado', 'UN', 'B', 990201, 0), (990103, 'Embalagem', 'UN', 'D', 990202, 1);
insert into xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao) values
  (990101, 'CX', 12), (990101, 'KG', 1), (990103, 'UN', 1);
insert into xelpa_mat.estoque (codigo_almoxarifado, codigo_material, ativo) values
  (990201, 990101, 1), (990203, 990103, 1), (990202, 990103, 1);
)");
    }

    void Itens(xml_import::ImportadorXml& imp, std::initializer_list<ItemTeste> itens) {
        EscreveItens(imp, itens);
    }

    void Carrega(xml_import::ImportadorXml& imp) {
        imp.CodigoEmpresa = core::Chave(qint64(kEmpresa));
        imp.nEspecie = QStringLiteral("NFE");
        imp.ExecutaWS(Fixture(kNFe), imp.nEspecie);
        imp.CarregaDadosNotaFiscal();
    }

    static void Mostra(TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& form, const QByteArray& xml,
                       const char* especie) {
        MostraTela(form, xml, especie, kEmpresa);
    }
};

} // namespace

// The CFOPs an item may take: an NF-e item's own CFOP narrows them to its direction; otherwise the
// parties' states choose the nature type, and an interstate category with the company's state
// listed lifts it. A CFOP typed outside them is refused with the save's direction message when its
// direction does not suit the document, else as unknown.
TEST_F(GradeItens, CfopsOferecidos) {
    const struct {
        const char* caso;
        const char* cfopDe;
        const char* ufFornecedor;
        bool cte;
        bool interestadual;
        bool excecao;
        QStringList oferecidas;
        const char* direcao; // the direction 5102 is refused for; nullptr: refused as unknown
    } casos[] = {
        {"6102: entries from another state",
         "6102",
         "SC",
         false,
         false,
         false,
         {"2101", "2102"},
         "Fora do Estado"},
        {"5102: entries inside the state",
         "5102",
         "SC",
         false,
         false,
         false,
         {"1101", "1102"},
         "Dentro do Estado"},
        {"7102: entries from abroad", "7102", "SC", false, false, false, {"3101"}, "em Exportação"},
        {"1102, other state: FE", "1102", "SC", false, false, false, {"2101", "2102"}, nullptr},
        {"1102, same state: DE", "1102", "PR", false, false, false, {"1101", "1102"}, nullptr},
        {"interstate exception lifts the type",
         "1102",
         "SC",
         false,
         true,
         true,
         {"1101", "1102", "2101", "2102", "3101"},
         nullptr},
        {"interstate category without the state",
         "1102",
         "SC",
         false,
         true,
         false,
         {"2101", "2102"},
         nullptr},
        {"a CT-e has no rule by its own CFOP",
         "6102",
         "PR",
         true,
         false,
         false,
         {"1101", "1102"},
         "Fora do Estado"},
    };
    xml_import::LinhasImportacaoXml linhas;
    xml_import::ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    xml_import::GradeItensXml& g = imp.Itens();
    imp.FSeqCategoriaEntrada = core::Chave(5);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Sql(QStringLiteral("update xelpa_mat.fornecedor set uf = '%1' where codigo_fornecedor = 990011")
                .arg(QLatin1String(c.ufFornecedor)));
        Sql(QStringLiteral("delete from xelpa_mat.categoria_excecao_uf_cfop"));
        if (c.excecao)
            Sql(QStringLiteral("insert into xelpa_mat.categoria_excecao_uf_cfop values ('PR', 5)"));
        imp.vTipoDocumentoXML = c.cte ? QStringLiteral("CTe") : QStringLiteral("NFe");
        g.vPermiteTrasporteInterestadual = c.interestadual;
        imp.RxMemoryData.EmptyTable();
        Itens(imp, {{"A-1", c.cfopDe, "000", "1", "KG"}});
        const std::optional<xml_import::PesquisaXml> p = g.Pesquisa(xml_import::GradeItensXml::kCfop);
        ASSERT_TRUE(p);
        EXPECT_EQ(Oferecidas(*p), c.oferecidas);
        EXPECT_EQ(g.ExisteRegraNFE, !c.cte && QByteArray("567").contains(c.cfopDe[0]));

        // The CFOP typed must be one of them.
        imp.RxMemoryData.Edit();
        imp.RxMemoryData.FieldByName(QStringLiteral("CfopPara")).SetAsString(c.oferecidas.first());
        dialogs.Expect(
            c.direcao ? QStringLiteral(" - O CFOP informado 5102 está inválido para esta operação! Somente "
                                       "é permitido gravar CFOP de Entrada para utilização ") +
                            QString::fromUtf8(c.direcao) + QStringLiteral("! Por favor, verifique!")
                      : QStringLiteral("CFOP Inválido, ou não cadastrado!"));
        EXPECT_THROW(
            imp.RxMemoryData.FieldByName(QStringLiteral("CfopPara")).SetAsString(QStringLiteral("5102")),
            core::EAbort);
        EXPECT_EQ(imp.RxMemoryData.FieldByName(QStringLiteral("CfopPara")).AsString(), c.oferecidas.first());
        imp.RxMemoryData.Cancel();
    }
}

// A base reduction needs an ICMS situation, and one of 020 or 070; the batch raises the same texts.
TEST_F(GradeItens, ReducaoPedeIcms020Ou070) {
    const QString semIcms =
        QStringLiteral("Para informar uma % Redução é necessário informar o ICMS. Por Favor, Verifique!");
    const QString outroIcms =
        QStringLiteral("Não é possível informar o % Redução para o ICMS Informado. Por Favor, Verifique!");
    const struct {
        const char* icms;
        QString mensagem; // empty: accepted
    } casos[] = {{"", semIcms}, {"000", outroIcms}, {"040", outroIcms}, {"020", {}}, {"070", {}}};
    xml_import::LinhasImportacaoXml linhas;
    xml_import::ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    imp.contexto.lote = true;
    for (const auto& c : casos) {
        imp.RxMemoryData.EmptyTable();
        Itens(imp, {{"A-1", "6102", c.icms, "1", "KG"}});
        imp.RxMemoryData.Edit();
        db::Field& reducao = imp.RxMemoryData.FieldByName(QStringLiteral("ReducaoIcms"));
        if (c.mensagem.isEmpty()) {
            reducao.SetText(QStringLiteral("33,33"));
            EXPECT_EQ(reducao.AsBCD(), D("33.33")) << c.icms;
        } else {
            try {
                reducao.SetText(QStringLiteral("33,33"));
                ADD_FAILURE() << "accepted with " << c.icms;
            } catch (const core::Exception& e) {
                EXPECT_EQ(e.Message(), c.mensagem) << c.icms;
            }
            EXPECT_TRUE(reducao.IsNull());
        }
        imp.RxMemoryData.Cancel();
    }
}

// The stock quantity: factor × quantity, three decimals, halves to the even neighbour.
TEST_F(GradeItens, QuantidadeConvertida) {
    const struct {
        const char* qtde;
        const char* fator;
        const char* convertida;
    } casos[] = {
        {"3.5", "12", "42.000"},  {"10", "0.3333", "3.333"}, {"1", "0.0025", "0.002"},
        {"1", "0.0035", "0.004"}, {"2.5", "1", "2.500"},
    };
    xml_import::LinhasImportacaoXml linhas;
    xml_import::ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    for (const auto& c : casos) {
        imp.RxMemoryData.EmptyTable();
        Itens(imp, {{"A-1", "6102", "000", c.qtde, "CX"}});
        imp.RxMemoryData.Edit();
        imp.RxMemoryData.FieldByName(QStringLiteral("FatorConversao")).SetAsBCD(D(c.fator));
        EXPECT_EQ(imp.RxMemoryData.FieldByName(QStringLiteral("QuantidadeConvertida")).AsBCD().ToString(),
                  QLatin1String(c.convertida))
            << c.qtde << " x " << c.fator;
        EXPECT_EQ(imp.RxMemoryData.FieldByName(QStringLiteral("QuantidadeCompra")).AsBCD(), D(c.qtde));
        imp.RxMemoryData.Post();
    }
}

// Situation codes: unknown ones refused with their texts; on a CT-e an untaxed situation zeroes its
// rate and locks it, a taxed one opens it; on an NF-e the rates are the document's. PIS/COFINS
// bring their rates and a base.
TEST_F(GradeItens, SituacoesEAliquotas) {
    xml_import::LinhasImportacaoXml linhas;
    xml_import::ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    xml_import::GradeItensXml& g = imp.Itens();
    Itens(imp, {{"A-1", "6102", "000", "2", "KG"}});
    db::MemDataSet& d = imp.RxMemoryData;
    auto campo = [&](const char* n) -> db::Field& {
        return d.FieldByName(QLatin1String(n));
    };
    d.Edit();
    const struct {
        const char* campo;
        const char* codigo;
        const char* mensagem;
    } recusas[] = {{"IcmsPara", "099", "ICMS inválido."},
                   {"IpiPara", "50", "IPI inválido."}, // an exit situation
                   {"CofinsPara", "99", "PIS/Cofins inválido."}};
    for (const auto& r : recusas) {
        dialogs.Expect(QString::fromUtf8(r.mensagem));
        EXPECT_THROW(campo(r.campo).SetAsString(QLatin1String(r.codigo)), core::EAbort) << r.campo;
    }

    imp.vTipoDocumentoXML = QStringLiteral("CTe");
    campo("AliquotaIcms").SetAsBCD(D("12"));
    campo("IcmsPara").SetAsString(QStringLiteral("040"));
    EXPECT_TRUE(campo("AliquotaIcms").AsBCD().IsZero());
    EXPECT_EQ(g.AliquotasSomenteLeitura().count(QStringLiteral("AliquotaIcms")), 1u);
    campo("IcmsPara").SetAsString(QStringLiteral("000"));
    EXPECT_EQ(g.AliquotasSomenteLeitura().count(QStringLiteral("AliquotaIcms")), 0u);
    campo("IpiPara").SetAsString(QStringLiteral("03"));
    EXPECT_EQ(g.AliquotasSomenteLeitura().count(QStringLiteral("AliquotaIPI")), 1u);
    campo("IpiPara").SetAsString(QStringLiteral("00"));
    EXPECT_EQ(g.AliquotasSomenteLeitura().count(QStringLiteral("AliquotaIPI")), 0u);

    campo("CofinsPara").SetAsString(QStringLiteral("50"));
    EXPECT_EQ(campo("AliquotaPis").AsBCD(), D("1.65"));
    EXPECT_EQ(campo("AliquotaCofins").AsBCD(), D("7.6"));
    EXPECT_EQ(campo("BaseCalculoPIS").AsBCD(), D("21.00"));
    EXPECT_EQ(campo("BaseCalculoCofins").AsBCD(), D("21.00"));
    EXPECT_EQ(g.AliquotasSomenteLeitura().count(QStringLiteral("AliquotaPis")), 0u);
    campo("CofinsPara").SetAsString(QStringLiteral("70"));
    EXPECT_TRUE(campo("AliquotaPis").AsBCD().IsZero());
    EXPECT_EQ(g.AliquotasSomenteLeitura().count(QStringLiteral("AliquotaCofins")), 1u);
    g.permiteAlterarAliqPISCOFINS = true;
    campo("CofinsPara").SetAsString(QStringLiteral("70"));
    EXPECT_EQ(g.AliquotasSomenteLeitura().count(QStringLiteral("AliquotaCofins")), 0u);

    imp.vTipoDocumentoXML = QStringLiteral("NFe");
    campo("IcmsPara").SetAsString(QStringLiteral("020"));
    EXPECT_EQ(g.AliquotasSomenteLeitura().count(QStringLiteral("AliquotaIcms")), 1u);

    dialogs.Expect(QStringLiteral("Unidade de Medida não cadastrada para este material!"));
    campo("ProdutoPara").SetAsString(QStringLiteral("990101"));
    EXPECT_THROW(campo("UnidadeMaterial").SetAsString(QStringLiteral("UN")), core::EAbort);
    d.Cancel();
}

// Through the real grid: F3 on the material completes the row from the chosen material (its name,
// units, factor, stock quantity and the company's warehouse); F3 on the CFOP offers what the item's
// own CFOP allows and stores the choice; the ICMS button stores its situation; a typed reduction
// without ICMS 020/070 is refused with focus back on the ICMS; Esc drops what was typed; F3 on a
// column without a search does nothing.
TEST_F(GradeItens, GradeDigitadaComoUsuario) {
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo form(nullptr, &fonte);
    Mostra(form, Fixture(kNFe), "NFE");
    xml_import::ImportadorXml& imp = form.Importador();
    Itens(imp, {{"A-1", "6102", "", "3.5", "CX"}, {"B-2", "5102", "000", "10", "KG"}});
    ui::DBGrid& g = *form.cxGrid1DBBandedTableView1;
    db::MemDataSet& d = imp.RxMemoryData;
    auto valor = [&](const char* campo) {
        return d.FieldByName(QLatin1String(campo)).AsString();
    };

    // The grid shows the items in material order: a row is found by the supplier's code.
    auto linha = [&](const char* de) {
        EXPECT_TRUE(d.Locate(QStringLiteral("ProdutoDe"), QLatin1String(de))) << de;
        return d.CurrentRow();
    };
    auto escolhe = [&](const char* coluna, const QString& escolha, QStringList* oferecidas = nullptr) {
        modais.Drive(QStringLiteral("F_PesquisaGlobal5"), [=](QDialog& dlg) {
            auto& p = static_cast<xelpa::TF_PesquisaGlobal5&>(dlg);
            db::Query& q = *p.Query;
            if (oferecidas)
                for (q.First(); !q.Eof(); q.Next())
                    *oferecidas << q.FieldByName(QString::fromUtf8(coluna)).AsString();
            ASSERT_TRUE(q.Locate(QString::fromUtf8(coluna), escolha)) << coluna;
            testsupport::Clica(dlg, QStringLiteral("B_OK"));
        });
    };

    escolhe("Código Material", QStringLiteral("990101"));
    F3(g, linha("A-1"), "ProdutoPara");
    EXPECT_EQ(valor("ProdutoPara"), "990101");
    EXPECT_EQ(valor("DescricaoProdutoPara"), "Carne bovina resfriada");
    EXPECT_EQ(valor("UnidadeEstoque"), "KG");
    EXPECT_EQ(valor("UnidadeMaterial"), "CX");
    EXPECT_EQ(d.FieldByName(QStringLiteral("FatorConversao")).AsBCD(), D("12"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("QuantidadeConvertida")).AsBCD(), D("42.000"));
    EXPECT_EQ(valor("CodigoAlmoxarifado"), "990201");
    EXPECT_EQ(d.State(), db::DataSetState::Browse);

    QStringList cfops;
    escolhe("Código", QStringLiteral("2102"), &cfops);
    F3(g, linha("A-1"), "CfopPara");
    EXPECT_EQ(cfops, (QStringList{"2101", "2102"}));
    EXPECT_EQ(valor("CfopPara"), "2102");

    // The ICMS button at the end of the cell editor.
    g.setCurrentIndex(g.model()->index(linha("A-1"), g.ColumnByField(QStringLiteral("IcmsPara"))));
    QTest::keyClick(&g, Qt::Key_F2);
    QWidget* editor = g.indexWidget(g.currentIndex());
    ASSERT_NE(editor, nullptr);
    escolhe("Código", QStringLiteral("040"));
    editor->findChild<QAction*>(QStringLiteral("BotaoPesquisa"))->trigger();
    EXPECT_EQ(valor("IcmsPara"), "040");

    // A reduction on ICMS 040: refused, the focus back on the ICMS column.
    dialogs.Expect(
        QStringLiteral("Não é possível informar o % Redução para o ICMS Informado. Por Favor, Verifique!"));
    Digita(g, linha("A-1"), "ReducaoIcms", QStringLiteral("10"));
    QCoreApplication::processEvents();
    EXPECT_EQ(g.Column(g.currentIndex().column()).fieldName, "IcmsPara");
    EXPECT_TRUE(d.FieldByName(QStringLiteral("ReducaoIcms")).IsNull());
    d.Cancel();

    // The second row's ICMS 000: the reduction asks for 020 or 070; with 020 it is taken.
    Digita(g, linha("B-2"), "IcmsPara", QStringLiteral("020"));
    Digita(g, linha("B-2"), "ReducaoIcms", QStringLiteral("33,33"));
    d.Post();
    EXPECT_EQ(d.FieldByName(QStringLiteral("ReducaoIcms")).AsBCD(), D("33.33"));

    // Esc drops what was typed.
    Digita(g, linha("B-2"), "CfopPara", QStringLiteral("1102"), Qt::Key_Escape);
    EXPECT_TRUE(valor("CfopPara").isEmpty());
    // A CFOP the item's direction does not allow: the save's direction message.
    dialogs.Expect(
        QStringLiteral(" - O CFOP informado 2102 está inválido para esta operação! Somente é permitido "
                       "gravar CFOP de Entrada para utilização Dentro do Estado! Por favor, verifique!"));
    Digita(g, linha("B-2"), "CfopPara", QStringLiteral("2102"));
    d.Cancel();
    EXPECT_TRUE(valor("CfopPara").isEmpty());

    // No search behind the supplier's unit: F3 opens nothing.
    F3(g, linha("B-2"), "UnidadeMedida");
    QTest::keyClick(g.indexWidget(g.currentIndex()), Qt::Key_Escape);
    EXPECT_EQ(modais.Opened().count(QStringLiteral("F_PesquisaGlobal5")), 3);

    // A blocked material is refused and leaves the row without material.
    dialogs.ExpectContaining(QStringLiteral("Material não existe ou está bloqueado!"));
    Digita(g, linha("B-2"), "ProdutoPara", QStringLiteral("990102"));
    d.Cancel();
    EXPECT_TRUE(valor("ProdutoPara").isEmpty());
}

// The payables grid of a CT-e: amounts typed are read as numbers whatever the separator; an advance
// row is painted blue and opens no editor.
TEST_F(GradeItens, TitulosDigitados) {
    fonte.Parte("28796029000140", 990012, "TRANSPORTADORA DA AMOSTRA");
    fonte.abertos = {{501, "AD-1", "10.00", true}};
    fonte.fornecedores = {{990012, QStringLiteral("TRANSPORTADORA DA AMOSTRA")}};
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo form(nullptr, &fonte);
    dialogs.ExpectContaining(QStringLiteral("Foi localizado um título de adiantamento"), ui::mrYes);
    Mostra(form, Fixture("cte-3.00-hom-com-prot.xml"), "CTE");
    xml_import::ImportadorXml& imp = form.Importador();
    ui::DBGrid& g = *form.cxGrid2DBTableView1;
    db::DataSet& t = imp.RxMTitulos;
    const int antes = t.RecordCount();

    form.sbInserirTitulo->click();
    ASSERT_EQ(t.RecordCount(), antes + 1);
    const int linha = t.CurrentRow();
    EXPECT_EQ(g.Column(g.currentIndex().column()).fieldName, "Fornecedor");
    for (const auto& [digitado, valor] :
         {std::pair{"100.25", "100.25"}, {"1.234,56", "1234.56"}, {"7,5", "7.5"}}) {
        Digita(g, linha, "Valor", QLatin1String(digitado));
        t.Post();
        EXPECT_EQ(t.FieldByName(QStringLiteral("Valor")).AsBCD(), D(valor)) << digitado;
    }

    // The advance row: blue, and no editor opens on it.
    ASSERT_TRUE(t.Locate(QStringLiteral("Adiantamento"), 1));
    const int adiantamento = t.CurrentRow();
    EXPECT_EQ(g.model()->index(adiantamento, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    g.setFocus();
    g.setCurrentIndex(g.model()->index(adiantamento, g.ColumnByField(QStringLiteral("Valor"))));
    QTest::keyClicks(&g, QStringLiteral("5"));
    EXPECT_EQ(g.indexWidget(g.currentIndex()), nullptr);
    EXPECT_EQ(t.State(), db::DataSetState::Browse);

    // The category exit makes the rows again: the advance stays, the manual row goes.
    form.edt_CategoriaEntrada->setText(QStringLiteral("5"));
    emit form.edt_CategoriaEntrada->editingFinished();
    EXPECT_TRUE(t.Locate(QStringLiteral("Adiantamento"), 1));
    EXPECT_FALSE(t.Locate(QStringLiteral("NumeroDuplicata"), QStringLiteral("0")));
    EXPECT_TRUE(form.sbInserirTitulo->isEnabled());
    EXPECT_TRUE(testsupport::SavePicture(form, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_titulos_cte_1366x768.png")));
}

// F3 in a lookup cell of a CT-e's row is the cell button's key, as on an NF-e: the material chosen
// completes the row, and every other lookup column shown opens its search (closed without a choice,
// the cell keeps its value).
TEST_F(GradeItens, F3NaLinhaDeUmCTe) {
    fonte.Parte("28796029000140", 990012, "TRANSPORTADORA DA AMOSTRA");
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo form(nullptr, &fonte);
    Mostra(form, Fixture("cte-3.00-hom-com-prot.xml"), "CTE");
    xml_import::ImportadorXml& imp = form.Importador();
    ASSERT_EQ(imp.vTipoDocumentoXML, "CTe");
    // The freight row, as the category's freight parameter writes it.
    Itens(imp, {{"FRETE", "6353", "000", "1", "UN"}});
    db::MemDataSet& d = imp.RxMemoryData;
    const int linha = d.CurrentRow();
    ui::DBGrid& g = *form.cxGrid1DBBandedTableView1;
    const auto pesquisas = [&] {
        return modais.Opened().count(QStringLiteral("F_PesquisaGlobal5"));
    };

    modais.Drive(QStringLiteral("F_PesquisaGlobal5"), [](QDialog& dlg) {
        auto& p = static_cast<xelpa::TF_PesquisaGlobal5&>(dlg);
        ASSERT_TRUE(p.Query->Locate(QStringLiteral("Código Material"), QStringLiteral("990101")));
        testsupport::Clica(dlg, QStringLiteral("B_OK"));
    });
    F3(g, linha, "ProdutoPara");
    EXPECT_EQ(pesquisas(), 1);
    EXPECT_EQ(d.FieldByName(QStringLiteral("ProdutoPara")).AsString(), "990101");
    EXPECT_EQ(d.FieldByName(QStringLiteral("DescricaoProdutoPara")).AsString(), "Carne bovina resfriada");

    QStringList abertas;
    for (int c = 0; c < g.ColumnCount(); ++c) {
        const QString campo = g.Column(c).fieldName;
        if (campo == QLatin1String("ProdutoPara") || !xml_import::GradeItensXml::TemBotao(campo) ||
            g.isColumnHidden(c))
            continue;
        SCOPED_TRACE(campo.toStdString());
        const QString antes = d.FieldByName(campo).AsString();
        const qsizetype n = pesquisas();
        modais.Drive(QStringLiteral("F_PesquisaGlobal5"), [](QDialog& dlg) { dlg.reject(); });
        F3(g, linha, campo.toLatin1().constData());
        EXPECT_EQ(pesquisas(), n + 1);
        EXPECT_EQ(d.FieldByName(campo).AsString(), antes);
        abertas << campo;
    }
    for (const char* campo : {"CfopPara", "IcmsPara", "IpiPara", "CofinsPara"})
        EXPECT_TRUE(abertas.contains(QLatin1String(campo))) << campo;
}

// A picture of each band of the item grid, scrolled to it, over two mapped items.
TEST_F(GradeItens, FotosDasBandas) {
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo form(nullptr, &fonte);
    Mostra(form, Fixture(kNFe), "NFE");
    xml_import::ImportadorXml& imp = form.Importador();
    Itens(imp, {{"A-1", "6102", "020", "3.5", "CX"}, {"B-2", "6102", "000", "1250.125", "KG"}});
    db::MemDataSet& d = imp.RxMemoryData;
    // The items are kept in material order: each is found by the supplier's code.
    for (const char* de : {"A-1", "B-2"}) {
        ASSERT_TRUE(d.Locate(QStringLiteral("ProdutoDe"), QLatin1String(de)));
        d.Edit();
        d.FieldByName(QStringLiteral("ProdutoPara")).SetAsString(QStringLiteral("990101"));
        d.FieldByName(QStringLiteral("CfopPara")).SetAsString(QStringLiteral("2102"));
        d.FieldByName(QStringLiteral("AliquotaIcms")).SetAsBCD(D("12"));
        d.FieldByName(QStringLiteral("FORMATO_ICMS_ST_RETIDO")).SetAsInteger(de[0] == 'A' ? 1 : 2);
        d.FieldByName(QStringLiteral("BASE_CALCULO_ICMS_ST_RETIDO")).SetAsBCD(D("1234.5"));
        d.FieldByName(QStringLiteral("ALIQUOTA_ICMS_ST_RETIDO")).SetAsBCD(D("18"));
        d.FieldByName(QStringLiteral("VALOR_ICMS_ST_RETIDO")).SetAsBCD(D("222.21"));
        d.FieldByName(QStringLiteral("IpiPara")).SetAsString(QStringLiteral("00"));
        d.FieldByName(QStringLiteral("AliquotaIPI")).SetAsBCD(D("5"));
        d.FieldByName(QStringLiteral("CofinsPara")).SetAsString(QStringLiteral("50"));
        d.Post();
    }
    ui::DBGrid& g = *form.cxGrid1DBBandedTableView1;
    for (int banda = 0; banda < int(g.Bands().size()); ++banda) {
        int primeira = 0;
        while (primeira < g.ColumnCount() && g.Column(primeira).band != banda)
            ++primeira;
        ASSERT_LT(primeira, g.ColumnCount());
        int ultima = primeira;
        while (ultima + 1 < g.ColumnCount() && g.Column(ultima + 1).band == banda)
            ++ultima;
        QString nome = g.Bands()[banda].caption.toLower();
        nome.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
        // The grid scrolls by whole columns: the band's first column to the left edge, and for a band
        // wider than the grid a second picture with its last column in sight.
        g.horizontalScrollBar()->setValue(primeira);
        EXPECT_TRUE(
            testsupport::SavePicture(form, QStringLiteral("xml_import"),
                                     QStringLiteral("itens_banda_%1_%2_1366x768.png").arg(banda).arg(nome)));
        if (g.columnViewportPosition(ultima) + g.columnWidth(ultima) > g.viewport()->width()) {
            g.scrollTo(g.model()->index(0, ultima));
            EXPECT_TRUE(testsupport::SavePicture(
                form, QStringLiteral("xml_import"),
                QStringLiteral("itens_banda_%1_%2_fim_1366x768.png").arg(banda).arg(nome)));
        }
    }
}
