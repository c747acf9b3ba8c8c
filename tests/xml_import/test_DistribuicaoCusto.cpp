// The cost distribution of an import over the test database: the rows made from the listed orders
// (each of the item's values shared on its own, halves to even), the editing rules of a row, the
// rows shown for the current item, the Multi CT-e row, the freight rows, the account and cost
// object searches, and how the referenced documents of a CT-e are shown.

#include "OrdensTeste.h"
#include "platform/core/Exception.h"

using namespace xml_import_teste;

namespace {

class DistribuicaoCusto : public ImportacaoComOrdens {
protected:
    // The rows as "account/cost object=value", in their order, whatever the filter.
    static QStringList Linhas(ImportadorXml& imp) {
        db::MemDataSet& c = imp.RxMDistribuicaoCusto;
        const bool filtrado = c.Filtered();
        c.SetFiltered(false);
        QStringList r;
        for (c.First(); !c.Eof(); c.Next())
            r << QStringLiteral("%1/%2=%3")
                     .arg(c.FieldByName(QStringLiteral("CodigoContaContabil")).AsString(),
                          c.FieldByName(QStringLiteral("CodigoObjetoCusto")).AsString(),
                          c.FieldByName(QStringLiteral("Valor")).AsBCD().ToString());
        c.SetFiltered(filtrado);
        return r;
    }
    // The header load under category 6 of the values (frete, obter_conta_doc_referenciado,
    // empenho_frete, objeto_custo_frete).
    void CarregaComCategoria(ImportadorXml& imp, const char* valores) {
        Sql(QStringLiteral(
            "delete from xelpa_mat.categoria_nota_entrada where sequencial_categoria_entrada = 6"));
        Sql(QStringLiteral(
                "insert into xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, frete, "
                "obter_conta_doc_referenciado, empenho_frete, objeto_custo_frete) values (6, %1)")
                .arg(QLatin1String(valores)));
        Carrega(imp);
        imp.FSeqCategoriaEntrada = core::Chave(6);
    }
    // The item row of the supplier's code gets the values and direct application (as the mapping
    // would leave it).
    static void Valores(ImportadorXml& imp, const char* de, const char* material,
                        std::initializer_list<std::pair<const char*, const char*>> valores) {
        db::MemDataSet& d = imp.RxMemoryData;
        ASSERT_TRUE(d.Locate(QStringLiteral("ProdutoDe"), QLatin1String(de))) << de;
        d.Edit();
        imp.Confere = false;
        Campo(imp, "ProdutoPara").SetAsString(QLatin1String(material));
        for (const auto& [campo, valor] : valores)
            Campo(imp, campo).SetAsBCD(D(valor));
        Campo(imp, "AplicacaoDireta").SetAsInteger(1);
        d.Post();
        imp.Confere = true;
    }
};

} // namespace

// The rows from the orders: one per account and cost object of the orders' lines of the material,
// each of the item's six values shared on its own in cents (halves to even), not adjusted to the
// total; direct orders by their cost lines. No rows when some were entered by hand, for a material
// on none of the orders, or without orders.
TEST_F(DistribuicaoCusto, LinhasDasOrdens) {
    const struct {
        const char* caso;
        const char* ordem;
        const char* material;
        std::initializer_list<std::pair<const char*, const char*>> valores;
        QStringList linhas;
    } casos[] = {
        {"requisitions of 100 and 200: 1/3 and 2/3",
         "2026/1",
         "990105",
         {{"ProdutoValor", "100.00"}},
         {"4101/7001=33.33", "4102/=66.67"}},
        {"direct order's cost lines 300 and 100",
         "2026/2",
         "990105",
         {{"ProdutoValor", "1000.00"}},
         {"4101/7001=750.00", "4102/=250.00"}},
        {"halves: each value shared on its own",
         "2026/1",
         "990107",
         {{"ProdutoValor", "10.05"}, {"ValorFrete", "0.05"}, {"DescontoItem", "0.01"}, {"ValorIPI", "0.05"}},
         // 5.025 -> 5.02, 0.005 -> 0.00, 0.025 -> 0.02 twice: 5.06 each, 10.12 of an item of 10.14
         {"4101/7001=5.06", "4102/7002=5.06"}},
        {"a material on none of the orders", "2026/1", "990103", {{"ProdutoValor", "10.00"}}, {}},
        {"no order listed", nullptr, "990105", {{"ProdutoValor", "10.00"}}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        LinhasImportacaoXml linhas;
        ImportadorXml imp(fonte, linhas);
        CarregaComOrdem(imp, c.ordem);
        EscreveItens(imp, {{"A-1", "6102", "000", "1", "UN"}, {"B-2", "6102", "000", "1", "KG"}});
        Valores(imp, "A-1", c.material, c.valores);
        imp.Distribuicao().geraDistribuicaoOrdemCompra();
        EXPECT_EQ(Linhas(imp), c.linhas);
        // Rows of the first item's id, material and warehouse; the row of the other item (no direct
        // application) made none.
        db::MemDataSet& r = imp.RxMDistribuicaoCusto;
        for (r.First(); !r.Eof(); r.Next()) {
            EXPECT_EQ(r.FieldByName(QStringLiteral("ProdutoPara")).AsString(), QLatin1String(c.material));
            EXPECT_EQ(r.FieldByName(QStringLiteral("id_item")).AsInteger(), 1);
        }
        if (!c.linhas.isEmpty()) {
            r.First();
            EXPECT_EQ(r.FieldByName(QStringLiteral("ContaContabil")).AsString(), "Material de consumo");
            EXPECT_EQ(r.FieldByName(QStringLiteral("ObjetoCusto")).AsString(), "Abate");
        }
    }

    // Rows entered by hand: none taken from the orders.
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    ASSERT_TRUE(imp.Ordens().AdicionaOrdem(QStringLiteral("2026/1")));
    EscreveItens(imp, {{"A-1", "6102", "000", "1", "UN"}});
    Valores(imp, "A-1", "990105", {{"ProdutoValor", "100.00"}});
    ASSERT_TRUE(imp.Distribuicao().BIncluirDistribuicaoClick());
    imp.Distribuicao().geraDistribuicaoOrdemCompra();
    EXPECT_EQ(Linhas(imp), (QStringList{"/=0"}));
}

// A material of direct application applied with orders listed takes its rows from them once; a
// material that has rows keeps them.
TEST_F(DistribuicaoCusto, MaterialAplicadoTomaLinhasDasOrdens) {
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    ASSERT_TRUE(imp.Ordens().AdicionaOrdem(QStringLiteral("2026/1")));
    EscreveItens(imp, {{"A-1", "6102", "000", "5", "LT"}, {"B-2", "6102", "000", "10", "LT"}});
    Escolhe(imp, QStringLiteral("990105"));
    ASSERT_TRUE(imp.RxMemoryData.Locate(QStringLiteral("ProdutoDe"), QStringLiteral("A-1")));
    ASSERT_TRUE(imp.Itens().BotaoDaColuna(QStringLiteral("ProdutoPara")));
    EXPECT_EQ(Campo(imp, "AplicacaoDireta").AsInteger(), 1);
    EXPECT_TRUE(imp.Itens().DistribuicaoVisivel());
    // 5 x 10.50 = 52.50 in 1/3 and 2/3.
    EXPECT_EQ(Linhas(imp), (QStringList{"4101/7001=17.50", "4102/=35.00"}));
    ASSERT_TRUE(imp.RxMemoryData.Locate(QStringLiteral("ProdutoDe"), QStringLiteral("B-2")));
    ASSERT_TRUE(imp.Itens().BotaoDaColuna(QStringLiteral("ProdutoPara")));
    imp.Ordens().aplicaMaterialItens();
    EXPECT_EQ(Linhas(imp), (QStringList{"4101/7001=17.50", "4102/=35.00"}));
    // Two items of the material show the same rows.
    EXPECT_EQ(imp.RxMDistribuicaoCusto.RecordCount(), 2);
    ASSERT_TRUE(imp.RxMemoryData.Locate(QStringLiteral("ProdutoDe"), QStringLiteral("A-1")));
    EXPECT_EQ(imp.RxMDistribuicaoCusto.RecordCount(), 2);
}

// A row's account and cost object must exist for the company (its own chart or its head office's);
// a row with an account needs a value, one without may be worth nothing. A refusal keeps what the
// row had.
TEST_F(DistribuicaoCusto, RegrasDaLinha) {
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    EscreveItens(imp, {{"A-1", "6102", "000", "1", "UN"}, {"B-2", "6102", "000", "1", "KG"}});
    Valores(imp, "A-1", "990105", {{"ProdutoValor", "100.00"}});
    DistribuicaoCustoXml& dist = imp.Distribuicao();
    db::MemDataSet& c = imp.RxMDistribuicaoCusto;
    auto campo = [&c](const char* n) -> db::Field& {
        return c.FieldByName(QLatin1String(n));
    };
    ASSERT_TRUE(dist.BIncluirDistribuicaoClick());
    EXPECT_EQ(c.State(), db::DataSetState::Browse);
    EXPECT_EQ(campo("ProdutoPara").AsString(), "990105");
    EXPECT_TRUE(campo("Valor").AsBCD().IsZero());

    const struct {
        const char* campo;
        const char* codigo;
        const char* recusa; // nullptr: taken
        const char* descricao;
        const char* descricaoCampo;
    } casos[] = {
        {"CodigoContaContabil", "4101", nullptr, "Consumo (plano)", "ContaContabil"},
        {"CodigoContaContabil", "4102", nullptr, "Manutenção (plano da matriz)", "ContaContabil"},
        {"CodigoContaContabil", "4199", "Conta Contábil não existe!", "Manutenção (plano da matriz)",
         "ContaContabil"},
        {"CodigoObjetoCusto", "7002", nullptr, "Desossa", "ObjetoCusto"},
        {"CodigoObjetoCusto", "7999", "Objeto de Custo não existe!", "Desossa", "ObjetoCusto"},
        {"CodigoObjetoCusto", "A1", "Objeto de Custo não existe!", "Desossa", "ObjetoCusto"},
    };
    c.Edit();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.codigo);
        const QString antes = campo(k.campo).AsString();
        if (k.recusa) {
            try {
                campo(k.campo).SetAsString(QLatin1String(k.codigo));
                ADD_FAILURE() << "taken";
            } catch (const core::Exception& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(k.recusa));
            }
            EXPECT_EQ(campo(k.campo).AsString(), antes);
        } else {
            campo(k.campo).SetAsString(QLatin1String(k.codigo));
        }
        EXPECT_EQ(campo(k.descricaoCampo).AsString(), QString::fromUtf8(k.descricao));
    }
    // An account and no value: refused, the row still in edit.
    try {
        c.Post();
        ADD_FAILURE() << "posted without value";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "É necessário informar o Valor! ");
    }
    EXPECT_EQ(c.State(), db::DataSetState::Edit);
    campo("Valor").SetAsBCD(D("40.00"));
    c.Post();
    // No account: a row of 0 is taken; an account cleared takes its description with it.
    ASSERT_TRUE(dist.BIncluirDistribuicaoClick());
    c.Edit();
    campo("CodigoContaContabil").SetAsString(QStringLiteral("4101"));
    campo("CodigoContaContabil").Clear();
    EXPECT_TRUE(campo("ContaContabil").IsNull());
    c.Post();
    EXPECT_EQ(Linhas(imp), (QStringList{"4102/7002=40.00", "/=0"}));
    ASSERT_TRUE(dist.BExcluirDistribuicaoClick());
    EXPECT_EQ(Linhas(imp), (QStringList{"4102/7002=40.00"}));

    // The save's copy checks its cost objects too.
    db::MemDataSet& aux = imp.RxMDistribuicaoCustoAux;
    aux.Append();
    EXPECT_THROW(aux.FieldByName(QStringLiteral("CodigoObjetoCusto")).SetAsString(QStringLiteral("7999")),
                 core::Exception);
    aux.FieldByName(QStringLiteral("CodigoObjetoCusto")).SetAsString(QStringLiteral("7001"));
    aux.Cancel();

    // The item grid moved to an item that is not of direct application: the distribution hides.
    ASSERT_TRUE(imp.RxMemoryData.Locate(QStringLiteral("ProdutoDe"), QStringLiteral("B-2")));
    EXPECT_FALSE(imp.Itens().DistribuicaoVisivel());
    ASSERT_TRUE(imp.RxMemoryData.Locate(QStringLiteral("ProdutoDe"), QStringLiteral("A-1")));
    EXPECT_TRUE(imp.Itens().DistribuicaoVisivel());
    EXPECT_EQ(c.RecordCount(), 1);
}

// The Multi CT-e row: on the batch road only, the first item's gross value with the batch's account
// and cost object; a freight category then adds nothing on top of it.
TEST_F(DistribuicaoCusto, LinhaDoMultiCte) {
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    CarregaComCategoria(imp, "1, 0, 4104, null");
    EscreveItens(imp, {{"FRETE", "5353", "000", "1", "UN"}});
    Valores(imp, "FRETE", "990105", {{"ProdutoValor", "1234.565"}, {"ProdutoValorLiquido", "1000.00"}});
    DistribuicaoCustoXml& dist = imp.Distribuicao();
    dist.MultiCte_CONTA = core::Chave(4104);
    dist.MultiCte_OBJETO_CUSTO = core::Chave(7003);
    dist.MultiCte_DESCR_CONTA_CONTABIL_MC = QStringLiteral("Fretes sobre compras");
    dist.MultiCte_DESCR_OBJETO_CUSTO_MC = QStringLiteral("Expedição");
    dist.geraDistribuicaoMultiCte();
    EXPECT_TRUE(Linhas(imp).isEmpty()) << "not on the screen road";
    imp.contexto.lote = true;
    dist.geraDistribuicaoOrdemCompra();
    dist.geraDistribuicaoMultiCte();
    dist.geraDistribuicaoFrete();
    EXPECT_EQ(Linhas(imp), (QStringList{"4104/7003=1234.56"}));
    EXPECT_EQ(imp.RxMDistribuicaoCusto.FieldByName(QStringLiteral("ContaContabil")).AsString(),
              "Fretes sobre compras");
    EXPECT_EQ(imp.RxMDistribuicaoCusto.FieldByName(QStringLiteral("ObjetoCusto")).AsString(), "Expedição");
}

// Freight rows: the items' net value on the category's freight account, or on the stock accounts of
// the referenced inbound invoice's items in their shares of it; a reference that is not an inbound
// invoice adds nothing, nor does a category that is no freight one. The net values 100.005 and
// 200.00 make 300.00 (halves to even).
TEST_F(DistribuicaoCusto, LinhasDeFrete) {
    Sql(QStringLiteral(
        "insert into xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, valor_total, "
        "situacao) values (990401, 990031, 300, 'F'), (990402, 990032, 300, 'F')"));
    Sql(QStringLiteral(
        "insert into xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
        "codigo_material, "
        "valor_total) values (1, 990401, 990101, 100), (2, 990401, 990103, 200), (3, 990402, 990101, 300)"));
    const struct {
        const char* caso;
        const char* categoria; // frete, obter_conta_doc_referenciado, empenho_frete, objeto_custo_frete
        const char* tipoDoc;
        double nota;
        QStringList linhas;
    } casos[] = {
        {"the category's account", "1, 0, 4104, 7001", "Entrada", 990401, {"4104/7001=300.00"}},
        {"no account configured", "1, 0, null, null", "Entrada", 990401, {"/=300.00"}},
        {"the referenced invoice's stock accounts",
         "1, 1, 4104, 7003",
         "Entrada",
         990401,
         {"1301/7003=100.00", "1302/7003=200.00"}},
        {"an invoice of another company", "1, 1, 4104, null", "Entrada", 990402, {}},
        {"an outbound invoice", "1, 1, 4104, null", "Saida", 990401, {}},
        {"not found", "1, 1, 4104, null", "Não Encon.", 0, {}},
        {"no freight category", "0, 0, 4104, null", "Entrada", 990401, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        LinhasImportacaoXml linhas;
        ImportadorXml imp(fonte, linhas);
        CarregaComCategoria(imp, c.categoria);
        imp.RxMemoryDocRelacionados.Append();
        imp.RxMemoryDocRelacionados.FieldByName(QStringLiteral("tipo_doc"))
            .SetAsString(QString::fromUtf8(c.tipoDoc));
        imp.RxMemoryDocRelacionados.FieldByName(QStringLiteral("sequencial_nota")).SetAsFloat(c.nota);
        imp.RxMemoryDocRelacionados.Post();
        EscreveItens(imp, {{"A-1", "5353", "000", "1", "UN"}, {"B-2", "5353", "000", "1", "UN"}});
        Valores(imp, "A-1", "990105", {{"ProdutoValor", "999.99"}, {"ProdutoValorLiquido", "100.005"}});
        Valores(imp, "B-2", "990107", {{"ProdutoValor", "999.99"}, {"ProdutoValorLiquido", "200.00"}});
        imp.Distribuicao().geraDistribuicaoFrete();
        EXPECT_EQ(Linhas(imp), c.linhas);
    }
}

// Freight with an account and nothing to split: refused, no row left.
TEST_F(DistribuicaoCusto, FreteSemValor) {
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    CarregaComCategoria(imp, "1, 0, 4104, null");
    EscreveItens(imp, {{"A-1", "5353", "000", "0", "UN"}});
    try {
        imp.Distribuicao().geraDistribuicaoFrete();
        ADD_FAILURE() << "a freight row of 0 taken";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "É necessário informar o Valor! ");
    }
    EXPECT_TRUE(Linhas(imp).isEmpty());
    EXPECT_EQ(imp.RxMDistribuicaoCusto.State(), db::DataSetState::Browse);
}

// The account search: the group's own account, else the accounts listed for the group, or every
// account when the group allows them all; active ones of direct or indirect groups only. The cost
// object search: the user's active cost objects; those of the row's account when it lists several.
TEST_F(DistribuicaoCusto, PesquisasDeContaEObjeto) {
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    EscreveItens(imp, {{"A-1", "6102", "000", "1", "UN"}});
    const struct {
        const char* material;
        QStringList contas;
    } casos[] = {
        {"990101", {"4101"}},                         // the group's own
        {"990103", {"4102"}},                         // listed: 4103 is of a revenue group
        {"990105", {"4101", "4102", "4104", "4199"}}, // every active one of a D/I group
    };
    for (const auto& c : casos) {
        Valores(imp, "A-1", c.material, {});
        EXPECT_EQ(Oferecidas(*imp.Itens().Pesquisa(GradeItensXml::kContaContabil)), c.contas) << c.material;
    }
    db::MemDataSet& d = imp.RxMDistribuicaoCusto;
    EXPECT_EQ(Oferecidas(*imp.Itens().Pesquisa(GradeItensXml::kObjetoCusto)), (QStringList{"7001", "7002"}));
    ASSERT_TRUE(imp.Distribuicao().BIncluirDistribuicaoClick());
    d.Edit();
    d.FieldByName(QStringLiteral("CodigoContaContabil")).SetAsString(QStringLiteral("4101"));
    // 4101 lists 7001 and 7003; of the user's, only 7001.
    EXPECT_EQ(Oferecidas(*imp.Itens().Pesquisa(GradeItensXml::kObjetoCusto)), (QStringList{"7001"}));
    d.FieldByName(QStringLiteral("CodigoContaContabil")).SetAsString(QStringLiteral("4102"));
    EXPECT_EQ(Oferecidas(*imp.Itens().Pesquisa(GradeItensXml::kObjetoCusto)), (QStringList{"7001", "7002"}));
    // The buttons store the choice in the row.
    Escolhe(imp, QStringLiteral("4104"));
    EXPECT_TRUE(imp.Distribuicao().BotaoContaContabil());
    EXPECT_EQ(d.FieldByName(QStringLiteral("ContaContabil")).AsString(), "Fretes (plano)");
    Escolhe(imp, QStringLiteral("7002"));
    EXPECT_TRUE(imp.Distribuicao().BotaoObjetoCusto());
    EXPECT_EQ(d.FieldByName(QStringLiteral("ObjetoCusto")).AsString(), "Desossa");
    Escolhe(imp, QVariant());
    EXPECT_FALSE(imp.Distribuicao().BotaoObjetoCusto());
    d.Cancel();
}

// A referenced document of a CT-e: red when not found or an inbound invoice not closed, blue when an
// outbound invoice is not authorised, with the warning that says which.
TEST(DocumentosReferenciados, Avisos) {
    const QString naoEncontrado = QStringLiteral("Documento Referenciado não encontrado");
    const QString naoFechado = QStringLiteral(
        "Documento referenciado não encontrado em Notas Entrada ou a Nota de Entrada não está fechada");
    using A = AvisoDocumentoReferenciado;
    const struct {
        int naoEncontrada;
        const char* tipo;
        const char* situacao;
        std::optional<QColor> cor;
        A::Painel painel;
        QString texto;
    } casos[] = {
        {1, "Não Encon.", "", QColor(Qt::red), A::NaoEncontrado, naoEncontrado},
        {1, "Entrada", "F", QColor(Qt::red), A::NaoEncontrado, naoFechado},
        {0, "Entrada", "A", QColor(Qt::red), A::NaoEncontrado, naoFechado},
        {0, "Entrada", "F", std::nullopt, A::Nenhum, {}},
        {0, "Saida", "C", QColor(Qt::blue), A::SaidaNaoAutorizada, {}},
        {0, "Saida", "I", std::nullopt, A::Nenhum, {}},
    };
    for (const auto& c : casos) {
        const A a = AvisoDoDocumento(c.naoEncontrada, QString::fromUtf8(c.tipo), QLatin1String(c.situacao));
        EXPECT_EQ(a.cor, c.cor) << c.tipo << c.situacao;
        EXPECT_EQ(a.painel, c.painel) << c.tipo << c.situacao;
        EXPECT_EQ(a.texto, c.texto) << c.tipo << c.situacao;
    }
}
