// The older generations on the test database: the purchase orders of an import (the orders offered,
// the list, the ordered items, direct orders, the second generation's merge and its cost
// distribution from the orders), the field searches, the company's own NF-e of a referenced key, and
// the screens' divergence report and rule viewer.

#include "FonteAnteriorTeste.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/GrupoFornecedor.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/db/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "xml_import/older/OrdensCompraAnterior.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"

#include <QToolButton>

using namespace xml_import;
using namespace xml_import_teste;

namespace {

class OrdensAnterioresTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Db().StartTransaction(); // rolled back after each test
        Sql(QStringLiteral(
            "insert into xelpa_fin.indice (codigo_indice, descricao) values (990001, 'Real')"));
        Sql(QStringLiteral("insert into xelpa_mat.grupo (codigo_familia, codigo_grupo, codigo_empenho, "
                           "permite_todas_contas_consumo) values (990001, 990001, 990301, 0)"));
        Sql(QStringLiteral("insert into xelpa_mat.material (codigo_material, nome, situacao, codigo_familia, "
                           "codigo_grupo) values (990101, 'CARNE BOVINA', 'D', 990001, 990001), "
                           "(990102, 'SAL GROSSO', 'D', 990001, 990001)"));
        // The issuer, another branch of its head office, the head office, an unrelated supplier.
        Sql(QStringLiteral(
            "insert into xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz, uf) "
            "values (990201, 'Emissor', '84613439000180', '84.613.439/0001-01', 'RS'), "
            "(990202, 'Filial', '84613439000260', '84613439000101', 'SC'), "
            "(990203, 'Matriz', '84613439000101', null, 'RS'), "
            "(990204, 'Outro', '11222333000181', null, 'RS')"));
        Sql(QStringLiteral("insert into xelpa_fis.empresa (codigo_empresa, uf) values (990031, 'RS')"));
        // The commitments the orders charge, in the company's chart.
        Sql(QStringLiteral("insert into xelpa_fis.conta_contabil (codigo_conta_contabil, conta, descricao, "
                           "codigo_empresa) values (990951, '990301', 'Manutenção', 990031), "
                           "(990952, '990302', 'Consumo', 990031), (990953, '990303', 'Obras', 990031)"));
        // year 2026, number, supplier, company, sent, approved, written off, direct.
        const char* ordens[] = {
            "(2026, 1, 990201, 990031, 1, 'S', null, 1)",
            "(2026, 2, 990202, 990031, 1, 'S', null, 0)",
            "(2026, 3, 990203, 990031, 1, 'S', null, 0)",
            "(2026, 4, 990201, 990031, 1, 'S', null, 0)",
            "(2026, 5, 990201, 990031, 0, 'S', null, 0)",
            "(2026, 6, 990201, 990031, 1, 'N', null, 0)",
            "(2026, 7, 990201, 990031, 1, 'S', '2026-07-01', 0)",
            "(2026, 8, 990204, 990031, 1, 'S', null, 0)",
            "(2026, 9, 990201, 990032, 1, 'S', null, 0)",
            "(2026, 10, 990201, 990031, 1, 'S', null, 0)",
        };
        for (const char* o : ordens)
            Sql(QStringLiteral("insert into xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, "
                               "codigo_fornecedor, codigo_empresa, enviada, aprovado, data_baixa, direta, "
                               "numero_ordem, codigo_indice, valor_total, data_emissao) select v.a, v.n, "
                               "v.f, v.e, v.en, v.ap, "
                               "v.b::timestamp, v.d, v.a || '/' || v.n, 990001, 50, timestamp '2026-07-01' "
                               "from (values ") +
                QLatin1String(o) + QStringLiteral(") v(a, n, f, e, en, ap, b, d)"));
        // One open item each; order 4 wholly received, order 10's item not approved; order 1 has two.
        Sql(QStringLiteral(
            "insert into xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, "
            "codigo_material, quantidade, quantidade_recebida, valor_unitario, valor_total, aprovado, "
            "codigo_unidade_medida) select 990500 + n, 2026, n, 990101, 10, case when n = 4 then 10 else 2 "
            "end, 5, "
            "case when n = 2 then 60 else 30 end, case when n = 10 then 0 else 1 end, 'KG' "
            "from generate_series(1, 10) n"));
        Sql(QStringLiteral(
            "insert into xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, "
            "codigo_material, quantidade, quantidade_recebida, valor_unitario, valor_total, aprovado, "
            "codigo_unidade_medida) values (990520, 2026, 1, 990102, 4, 0, 5, 20, 1, 'KG')"));
    }

    ImportadorAnterior& Importador(Geracao g) {
        m_imp.reset();
        m_linhas = std::make_unique<LinhasImportacaoAnterior>(g);
        m_imp = std::make_unique<ImportadorAnterior>(fonte, anterior, *m_linhas);
        m_imp->CodigoEmpresa = core::Chave(990031);
        m_imp->CNPJEmitente = QStringLiteral("84613439000180");
        return *m_imp;
    }

    FonteTeste fonte;
    FonteAnteriorTeste anterior;
    std::unique_ptr<LinhasImportacaoAnterior> m_linhas;
    std::unique_ptr<ImportadorAnterior> m_imp;
};

QStringList Coluna(db::DataSet& ds, const char* campo) {
    QStringList r;
    for (ds.First(); !ds.Eof(); ds.Next())
        r << ds.FieldByName(QString::fromUtf8(campo)).AsString();
    return r;
}

} // namespace

// The open orders of the issuer's supplier group are offered; received, unsent, unapproved,
// written-off, another supplier's or company's are not. The same order twice gives two lines, read
// once by the ordered items; direct orders; clearing the list.
TEST_F(OrdensAnterioresTest, OrdensOferecidasEListadas) {
    ImportadorAnterior& imp = Importador(Geracao::Primeira);
    OrdensCompraAnterior& ordens = imp.Ordens();
    QStringList oferecidas;
    QStringList valores;
    ordens.escolhe = [&](const PesquisaXml& p) -> QVariant {
        EXPECT_EQ(p.campoPadrao, 2);
        auto q = xelpa::AbreConsulta(p.sql, p.valores);
        oferecidas = Coluna(*q, "Documento");
        valores = Coluna(*q, "Vr.Pendente");
        return QStringLiteral("2026/1");
    };
    int resolvidas = 0;
    ordens.resolveProdutos = [&](bool todas) {
        EXPECT_FALSE(todas); // the first generation: the current row
        ++resolvidas;
    };
    ASSERT_TRUE(ordens.B_OrdemCompraClick(QDate(2026, 7, 10)));
    EXPECT_EQ(oferecidas, QStringList({"2026/1", "2026/2", "2026/3"}));
    EXPECT_EQ(valores, QStringList({"60,00", "40,00", "40,00"})); // (10 - 2) x 5 for each item
    ASSERT_TRUE(ordens.B_OrdemCompraClick(QDate(2026, 7, 10)));
    EXPECT_EQ(ordens.Memo_OrdemCompra(), QStringList({"2026/1", "2026/1"}));
    EXPECT_EQ(resolvidas, 2);
    EXPECT_EQ(Coluna(ordens.qryItensCompra(), "CODIGO_MATERIAL"), QStringList({"990101", "990102"}));
    EXPECT_EQ(ordens.qryItensCompra().FieldByName(QStringLiteral("VALOR_TOTAL")).DisplayFormat.Text(),
              "###,###,##0.00");
    ordens.verificaOrdemCompraDireta();
    EXPECT_EQ(imp.Ordens().ordemCompraDireta, 1);

    ordens.escolhe = [](const PesquisaXml&) {
        return QVariant();
    }; // cancelled: nothing changes
    EXPECT_FALSE(ordens.B_OrdemCompraClick(QDate(2026, 7, 10)));
    EXPECT_EQ(ordens.Memo_OrdemCompra().size(), 2);

    ordens.B_LimpaOCClick();
    EXPECT_TRUE(ordens.Memo_OrdemCompra().isEmpty());
    EXPECT_TRUE(ordens.qryItensCompra().IsEmpty());
    ordens.verificaOrdemCompraDireta();
    EXPECT_EQ(imp.Ordens().ordemCompraDireta, 0);
}

// The one supplier-group rule of the importers' order searches, their advance list and the invoice
// editor's orders: tax ids compared without their marks, an empty tax id or head office matching
// nothing.
TEST_F(OrdensAnterioresTest, GrupoDoFornecedor) {
    Sql(QStringLiteral(
        "insert into xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz, uf) "
        "values (990205, 'Sem matriz A', '55.666.777/0001-01', '', 'RS'), "
        "(990206, 'Sem matriz B', '55666777000282', '', 'RS')"));
    const struct {
        const char* cnpj;
        QStringList grupo;
    } casos[] = {
        {"84613439000180", {"990201", "990202", "990203"}},     // a branch: its head office's group
        {"84.613.439/0001-01", {"990201", "990202", "990203"}}, // the head office, written with marks
        {"84613439000260", {"990201", "990202", "990203"}},
        {"11222333000181", {"990204"}}, // no head office
        {"55666777000101", {"990205"}}, // an empty head office is no group
        {"", {}},
    };
    const QString sql = QStringLiteral("select f.codigo_fornecedor from xelpa_mat.fornecedor f where %1 "
                                       "and f.codigo_fornecedor between 990200 and 990299 order by 1")
                            .arg(xelpa::CondicaoFornecedorDoGrupo(QStringLiteral("f.codigo_fornecedor"),
                                                                  QStringLiteral("FORNECEDOR")));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cnpj);
        auto q = xelpa::AbreConsulta(sql, {{QStringLiteral("FORNECEDOR"), QString::fromLatin1(c.cnpj)}});
        EXPECT_EQ(Coluna(*q, "CODIGO_FORNECEDOR"), c.grupo);
    }
}

// The second generation merges the listed lines with the orders its items name (each once), drops
// what names no order, and resolves every row again.
TEST_F(OrdensAnterioresTest, OrdensDosItens) {
    ImportadorAnterior& imp = Importador(Geracao::Segunda);
    OrdensCompraAnterior& ordens = imp.Ordens();
    EXPECT_EQ(ordens.retornaNumeroOrdem(QStringLiteral("2026/3")), "2026/3");
    EXPECT_EQ(ordens.retornaNumeroOrdem(QStringLiteral("2026/999")), "");
    EXPECT_EQ(ordens.retornaNumeroOrdem(QStringLiteral("pedido 7")), "");
    ordens.carregaOrdensCompraItens(); // the items name no order: nothing
    EXPECT_TRUE(ordens.Memo_OrdemCompra().isEmpty());

    ordens.DefineMemo({QStringLiteral("2026/2"), QStringLiteral("  ")});
    for (const char* pedido : {"2026/1", "2026/3", "2026/1", "060110-1030", "2026/999"}) {
        imp.RxMemoryOrdemCompra.Append();
        imp.RxMemoryOrdemCompra.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))
            .SetAsString(QLatin1String(pedido));
        imp.RxMemoryOrdemCompra.Post();
    }
    bool todas = false;
    ordens.resolveProdutos = [&](bool t) {
        todas = t;
    };
    ordens.carregaOrdensCompraItens();
    EXPECT_EQ(ordens.Memo_OrdemCompra(), QStringList({"2026/1", "2026/2", "2026/3"}));
    EXPECT_TRUE(todas);
}

// The cost distribution from the orders: each commitment and cost object its share of the item's
// value, discount, expenses and freight, rounded once each; a product with rows keeps them; a direct
// order's own split; nothing again while the distribution has rows.
TEST_F(OrdensAnterioresTest, DistribuicaoDasOrdens) {
    Sql(QStringLiteral("insert into xelpa_ger.empenho (codigo_empenho, descricao, ativo) values "
                       "(990301, 'Manutencao', 1), (990302, 'Consumo', 1), (990303, 'Obras', 1)"));
    Sql(QStringLiteral("insert into xelpa_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) values "
                       "(990401, 'Linha 1', 1)"));
    Sql(QStringLiteral("insert into xelpa_mat.solicitacao_compra (id_item_compra, codigo_empenho, "
                       "codigo_objeto_custo) values (990501, 990301, 990401), (990502, 990302, null)"));
    Sql(QStringLiteral("insert into xelpa_mat.item_compra_custo (id_item_compra, codigo_empenho, "
                       "codigo_objeto_custo, valor) values (990501, 990303, 990401, 30)"));
    ImportadorAnterior& imp = Importador(Geracao::Segunda);
    OrdensCompraAnterior& ordens = imp.Ordens();
    ordens.DefineMemo({QStringLiteral("2026/1"), QStringLiteral("2026/2")});
    db::MemDataSet& itens = imp.RxMemoryData;
    itens.Append();
    itens.FieldByName(QStringLiteral("id_item")).SetAsInteger(1);
    itens.FieldByName(QStringLiteral("ProdutoPara")).SetAsString(QStringLiteral("990101"));
    itens.FieldByName(QStringLiteral("CodigoAlmoxarifado")).SetAsInteger(5);
    itens.FieldByName(QStringLiteral("AplicacaoDireta")).SetAsInteger(1);
    itens.FieldByName(QStringLiteral("ProdutoValor")).SetAsBCD(D("100.00"));
    itens.FieldByName(QStringLiteral("DescontoItem")).SetAsBCD(D("10.00"));
    itens.FieldByName(QStringLiteral("DespesasAcessorias")).SetAsBCD(D("3.00"));
    itens.FieldByName(QStringLiteral("ValorFrete")).SetAsBCD(D("0.00"));
    itens.Post();

    db::MemDataSet& d = imp.RxMDistribuicaoCusto;
    auto linhas = [&d] {
        QStringList r;
        for (d.First(); !d.Eof(); d.Next()) {
            QStringList c;
            for (const char* f : {"CodigoContaContabil", "ContaContabil", "CodigoObjetoCusto", "ObjetoCusto",
                                  "ProdutoPara", "CodigoAlmoxarifado", "id_item"})
                c << d.FieldByName(QLatin1String(f)).AsString();
            c << d.FieldByName(QStringLiteral("Valor"))
                     .AsBCD()
                     .Rescale(2, core::RoundingMode::HalfEven)
                     .ToString();
            r << c.join(u'|');
        }
        return r;
    };
    // 30 of 90 and 60 of 90: 33.33 - 3.33 + 1.00 and 66.67 - 6.67 + 2.00.
    const QStringList regular = {"990301|Manutencao|990401|Linha 1|990101|5|1|31.00",
                                 "990302|Consumo|||990101|5|1|62.00"};
    ordens.geraDistribuicaoCustoItem(core::Chave(990101));
    EXPECT_EQ(linhas(), regular);
    ordens.geraDistribuicaoCustoItem(core::Chave(990101)); // the product has rows: they stay
    EXPECT_EQ(linhas(), regular);
    ordens.geraDistribuicaoCustoOrdens(); // the distribution has rows: nothing
    EXPECT_EQ(linhas(), regular);

    d.EmptyTable();
    ordens.verificaOrdemCompraDireta(); // 2026/1 is direct
    EXPECT_EQ(imp.Ordens().ordemCompraDireta, 1);
    ordens.geraDistribuicaoCustoOrdens();
    EXPECT_EQ(linhas(), QStringList({"990303|Obras|990401|Linha 1|990101|5|1|93.00"}));
}

// Every field search runs on the database with its values bound; the product search lists the
// ordered products first; the entry CFOPs follow the parties' states; the accounts of the product's
// group; the cost objects of the user.
TEST_F(OrdensAnterioresTest, PesquisasDosCampos) {
    Sql(QStringLiteral(
        "insert into xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, "
        "operacao) values (1990, 'Compra no estado', 'DE', 'E'), (2990, 'Compra fora', 'FE', 'E') "
        "on conflict (codigo_natureza_operacao) do update set tipo_natureza = excluded.tipo_natureza, "
        "operacao = excluded.operacao"));
    Sql(QStringLiteral(
        "insert into xelpa_ger.grupo_empenho (codigo_grupo_empenho, tipo) values (990601, 'D')"));
    Sql(QStringLiteral(
        "insert into xelpa_ger.empenho (codigo_empenho, descricao, ativo, codigo_grupo_empenho) values "
        "(990301, 'Manutencao', 1, 990601), (990302, 'Consumo', 1, 990601)"));
    Sql(QStringLiteral("insert into xelpa_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) values "
                       "(990401, 'Linha 1', 1), (990402, 'Linha 2', 1), (990403, 'Inativo', 0)"));
    Sql(QStringLiteral("insert into xelpa_rh.funcionario (codigo_funcionario, nome, username) "
                       "select 990701, 'Clerk', upper(session_user)"));
    Sql(QStringLiteral(
        "insert into xelpa_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario) "
        "values (990401, 990701), (990402, 990701), (990403, 990701)"));
    ImportadorAnterior& imp = Importador(Geracao::Segunda);
    imp.Ordens().DefineMemo({QStringLiteral("2026/2")});
    imp.RxMemoryData.Append();
    imp.RxMemoryData.FieldByName(QStringLiteral("ProdutoPara")).SetAsString(QStringLiteral("990101"));
    imp.RxMemoryData.Post();
    imp.RxMDistribuicaoCusto.Append();
    imp.RxMDistribuicaoCusto.FieldByName(QStringLiteral("CodigoContaContabil")).SetAsInteger(990301);
    imp.RxMDistribuicaoCusto.FieldByName(QStringLiteral("Valor")).SetAsBCD(D("1.00"));
    imp.RxMDistribuicaoCusto.Post();
    for (int i = 0; i <= 9; ++i) {
        const std::optional<PesquisaXml> p = imp.Pesquisa(i);
        ASSERT_TRUE(p) << i;
        auto q = xelpa::AbreConsulta(p->sql, p->valores);
        if (i == 0) {
            q->First();
            EXPECT_EQ(q->Fields(0).AsString(), "990101");
            EXPECT_EQ(q->Fields(1).AsString(), "2026/2");
        }
        if (i == 1) {
            const QStringList cfops = Coluna(*q, "Código");
            EXPECT_TRUE(cfops.contains("1990"));
            EXPECT_FALSE(cfops.contains("2990"));
        }
        if (i == 8) {
            EXPECT_EQ(Coluna(*q, "Conta Contábil"), QStringList({"990301"}));
        }
        if (i == 9) {
            EXPECT_EQ(Coluna(*q, "Código"), QStringList({"990401", "990402"}));
        }
    }
    EXPECT_FALSE(imp.Pesquisa(10));
    LinhasImportacaoAnterior linhasPrimeira(Geracao::Primeira);
    ImportadorAnterior primeira(fonte, anterior, linhasPrimeira);
    EXPECT_FALSE(primeira.Pesquisa(8)); // the first generation has no distribution

    // A cancelled search gives the empty text.
    imp.escolhe = [](const PesquisaXml&) {
        return QVariant();
    };
    EXPECT_EQ(imp.pesquisaCampo(2), "");
}

// The company's own NF-e of a transported key; another company's is not found.
TEST_F(OrdensAnterioresTest, NfePropriaDaChave) {
    Sql(QStringLiteral(
        "insert into xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, chave_acesso, serie, "
        "numero_documento, data_emissao) values (990801, 990031, "
        "'41160304428897000100550010000001201354745483', '1', 120, '2016-03-05')"));
    FonteSqlAnterior sql;
    const std::optional<NfePropria> n =
        sql.NfeDaEmpresa(QStringLiteral("41160304428897000100550010000001201354745483"), core::Chave(990031));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->dataEmissao, "05/03/2016");
    EXPECT_EQ(n->serie, "1");
    EXPECT_EQ(n->numeroDocumento.toLongLong(), 120);
    EXPECT_FALSE(sql.NfeDaEmpresa(QStringLiteral("41160304428897000100550010000001201354745483"),
                                  core::Chave(990032)));
}

// Both screens preview the day's divergences of the import company from their hidden button; the
// second's rules button does nothing on an empty grid and shows the current item's rules.
TEST_F(OrdensAnterioresTest, DivergenciasERegrasDasTelas) {
    Sql(QStringLiteral(
        "insert into xelpa_mat.divergencias_sefaz (codigo_retorno_sefaz, descricao_sefaz) values "
        "('9901', 'Rejeicao de teste')"));
    Sql(QStringLiteral(
        "insert into xelpa_mat.divergencia_xml (data_importacao, usuario_importacao, chave_nfe, "
        "codigo_empresa, codigo_retorno_sefaz) values (localtimestamp(0), 'CLERK', 'hoje', 990031, '9901'), "
        "(localtimestamp(0) - interval '1 day', 'CLERK', 'ontem', 990031, '9901')"));
    xelpa::TF_Nota_Entrada_DE_PARA_Produtos primeira(nullptr, &fonte, &anterior);
    xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo segunda(nullptr, &fonte, &anterior);
    ui::ScriptedModals modais;
    int vistos = 0;
    for (xelpa::TelaImportadorAnterior* tela : {static_cast<xelpa::TelaImportadorAnterior*>(&primeira),
                                                static_cast<xelpa::TelaImportadorAnterior*>(&segunda)}) {
        tela->Importador().CodigoEmpresa = core::Chave(990031);
        EXPECT_FALSE(tela->B_Novo->isVisibleTo(tela));
        modais.Drive(QStringLiteral("F_Preview"), [&](QDialog& d) {
            ++vistos;
            d.reject();
        });
        tela->B_NovoClick();
    }
    EXPECT_EQ(vistos, 2);

    segunda.btnVisualizaRegrasImpostosClick(); // empty grid: no window
    db::MemDataSet& itens = segunda.Importador().RxMemoryData;
    itens.Append();
    itens.FieldByName(QStringLiteral("id_parametro_imp_ent_ICMS")).SetAsInteger(990901);
    itens.Post();
    bool regras = false;
    modais.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto"), [&](QDialog& d) {
        auto& visor = static_cast<invoice_items::TF_Nota_Entrada_Detalhe_Item_RegrasImposto&>(d);
        EXPECT_EQ(visor.vID_ParametroICMS.valor(), 990901);
        EXPECT_EQ(visor.vID_ParametroIPI.valor(), 0);
        regras = true;
        d.reject();
    });
    segunda.btnVisualizaRegrasImpostosClick();
    EXPECT_TRUE(regras);
}
