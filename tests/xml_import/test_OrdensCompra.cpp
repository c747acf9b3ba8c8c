// The purchase orders of an import over the test database: the orders the search offers, adding and
// removing them with their text list and its refresh after the mapping, the warehouse and direct
// application each material takes by the order rules (on its own change and when every row is
// applied again), a material refused during the walk, and the item grid's searches and checks that
// read the orders (materials, shipment invoices, the retained-ST format).

#include "OrdensTeste.h"
#include "platform/core/Exception.h"

#include <QRegularExpression>

using namespace xml_import_teste;

namespace {

class OrdensCompra : public ImportacaoComOrdens {};

QStringList Linhas(ImportadorXml& imp) {
    return imp.Ordens().Memo_OrdemCompra();
}

} // namespace

// Only the orders still to be received from the issuer or a related supplier, sent, approved, open,
// of the company; valued by the order's index on the entry date. The search answers with the
// order's "year/number".
TEST_F(OrdensCompra, PesquisaOfereceOrdensRecebiveis) {
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    const PesquisaXml p = imp.Ordens().PesquisaOrdens(QDate(2026, 7, 15));
    EXPECT_EQ(p.resultado, 1);
    EXPECT_FALSE(p.porPalavra);
    EXPECT_EQ(p.largura, 750);
    auto q = xelpa::AbreConsulta(p.sql, p.valores);
    QStringList ordens;
    for (; !q->Eof(); q->Next())
        ordens << q->FieldByName(QStringLiteral("Ordem Compra")).AsString();
    // 3 received, 4 not sent, 5 of another company, 6 of a stranger, 7 closed, 8 without an approved
    // item, 9 not approved; 2 is of the issuer's branch.
    EXPECT_EQ(ordens, (QStringList{"2026/1", "2026/2"}));
    q->First();
    auto digitos = [&](const char* coluna) {
        return q->FieldByName(QString::fromUtf8(coluna))
            .AsString()
            .remove(QRegularExpression(QStringLiteral("\\D")));
    };
    EXPECT_EQ(q->FieldByName(QStringLiteral("Documento")).AsString(), "OC-0001");
    EXPECT_EQ(q->FieldByName(QStringLiteral("Processo Compra")).AsString(), "2026/10");
    EXPECT_EQ(q->FieldByName(QStringLiteral("Índice")).AsString(), "Dólar");
    EXPECT_EQ(digitos("Valor"), "200000");        // 1000.00 at 2
    EXPECT_EQ(digitos("Vr.Pendente"), "132000");  // (6 x 10 + 100 + 200 + 300) at 2
    EXPECT_EQ(digitos("Valor Índice"), "100000"); // unconverted
    EXPECT_EQ(q->FieldByName(QStringLiteral("Atraso")).AsInteger(),
              QDate(2026, 6, 20).daysTo(QDate::currentDate()));
    q->Next();
    EXPECT_EQ(digitos("Valor"), "100000"); // no index: 1
    EXPECT_TRUE(q->FieldByName(QStringLiteral("Processo Compra")).AsString().isEmpty());
}

// Nothing chosen: nothing added, nothing applied. The same order twice is listed twice and gives two
// lines; the refresh after the mapping keeps each text once, the orders' document numbers with
// them. Removing asks first; the last order gone, no line is left and the items keep what they had.
TEST_F(OrdensCompra, ListaELinhasDasOrdens) {
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    EscreveItens(imp, {{"A-1", "6102", "000", "2", "LT"}});
    Material(imp, "A-1", "990105");
    EXPECT_EQ(Campo(imp, "CodigoAlmoxarifado").AsString(), "990201");
    db::MemDataSet& o = imp.RxMemoryOrdemCompra;

    Escolhe(imp, QVariant());
    EXPECT_FALSE(imp.Ordens().b_add_ordemClick(QDate(2026, 7, 15)));
    ASSERT_EQ(pedidas.size(), 1u);
    EXPECT_EQ(pedidas[0].valores.value(QStringLiteral("data")).toDate(), QDate(2026, 7, 15));
    EXPECT_TRUE(o.IsEmpty());
    EXPECT_TRUE(Linhas(imp).isEmpty());

    // Its document number is not its "year/number": the order is found by the key the search gave.
    Escolhe(imp, QStringLiteral("2026/1"));
    EXPECT_TRUE(imp.Ordens().b_add_ordemClick(QDate(2026, 7, 15)));
    EXPECT_TRUE(imp.Ordens().b_add_ordemClick(QDate(2026, 7, 15)));
    Escolhe(imp, QStringLiteral("2026/2"));
    EXPECT_TRUE(imp.Ordens().b_add_ordemClick(QDate(2026, 7, 15)));
    ASSERT_EQ(o.RecordCount(), 3);
    EXPECT_EQ(Linhas(imp), (QStringList{"2026/1", "2026/1", "2026/2"}));
    o.First();
    EXPECT_EQ(o.FieldByName(QStringLiteral("CODIGO_EMPENHO")).AsString(), "4101");
    // The quotation's payment condition, cut at 40 characters; without a quotation, the order's plan.
    EXPECT_EQ(o.FieldByName(QStringLiteral("PRAZO_PAGAMENTO")).AsString(),
              "28 dias fora a semana com desconto de do");
    o.Last();
    EXPECT_EQ(o.FieldByName(QStringLiteral("PRAZO_PAGAMENTO")).AsString(), "30/60");
    // The order applied the material again: its requisition is of direct application, in the cold room.
    EXPECT_EQ(Campo(imp, "AplicacaoDireta").AsInteger(), 1);
    EXPECT_EQ(Campo(imp, "CodigoAlmoxarifado").AsString(), "990203");

    // A chosen order that no longer exists adds nothing, and the materials are applied again.
    Escolhe(imp, QStringLiteral("2026/99"));
    EXPECT_TRUE(imp.Ordens().b_add_ordemClick({}));
    EXPECT_EQ(o.RecordCount(), 3);

    imp.Ordens().atualizaOrdensCompra();
    EXPECT_EQ(Linhas(imp), (QStringList{"2026/1", "2026/2", "OC-0001"}));
    EXPECT_EQ(o.RecordCount(), 3);

    dialogs.Expect(QStringLiteral("Confirma exclusão do registro selecionado?"), ui::mrNo);
    EXPECT_FALSE(imp.Ordens().b_exclui_ordemClick());
    EXPECT_EQ(o.RecordCount(), 3);
    imp.contexto.lote = true; // the batch answers No without asking
    EXPECT_FALSE(imp.Ordens().b_exclui_ordemClick());
    imp.contexto.lote = false;
    for (int i = 0; i < 3; ++i) {
        dialogs.Expect(QStringLiteral("Confirma exclusão do registro selecionado?"), ui::mrYes);
        EXPECT_TRUE(imp.Ordens().b_exclui_ordemClick());
    }
    EXPECT_TRUE(o.IsEmpty());
    EXPECT_TRUE(Linhas(imp).isEmpty());
    EXPECT_FALSE(imp.Ordens().TemOrdens());
    EXPECT_EQ(Campo(imp, "AplicacaoDireta").AsInteger(), 1);
    EXPECT_EQ(Campo(imp, "CodigoAlmoxarifado").AsString(), "990203");
    // Nothing to remove: nothing asked.
    EXPECT_FALSE(imp.Ordens().b_exclui_ordemClick());
}

// With the current row without material, an added order changes no item.
TEST_F(OrdensCompra, LinhaAtualSemMaterialNaoAplica) {
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    EscreveItens(imp, {{"A-1", "6102", "000", "2", "LT"}, {"B-2", "6102", "000", "1", "UN"}});
    Material(imp, "A-1", "990105");
    ASSERT_TRUE(imp.RxMemoryData.Locate(QStringLiteral("ProdutoDe"), QStringLiteral("B-2")));
    Escolhe(imp, QStringLiteral("2026/1"));
    EXPECT_TRUE(imp.Ordens().b_add_ordemClick({}));
    ASSERT_TRUE(imp.RxMemoryData.Locate(QStringLiteral("ProdutoDe"), QStringLiteral("A-1")));
    EXPECT_EQ(Campo(imp, "AplicacaoDireta").AsInteger(), 0);
    EXPECT_EQ(Campo(imp, "CodigoAlmoxarifado").AsString(), "990201");
}

// The warehouse and direct application by the orders listed, as the material's change gives them
// and as the walk over every row gives them again.
TEST_F(OrdensCompra, AlmoxarifadoEAplicacaoPelasOrdens) {
    const struct {
        const char* caso;
        const char* ordem; // nullptr: none listed
        const char* material;
        const char* unidade;
        const char* almoxarifado; // "" Null; "=" the row keeps what it had
        int aplicacao;
    } casos[] = {
        {"no order: the company's warehouse of the material", nullptr, "990101", "KG", "990201", 0},
        {"no order: the company's warehouse with stock", nullptr, "990103", "UN", "990203", 1},
        {"no order: no stock, the material's own", nullptr, "990104", "UN", "990202", 0},
        {"order: the requisition's kind and warehouse", "2026/1", "990105", "LT", "990203", 1},
        {"order: an item without requisition", "2026/1", "990101", "KG", "990201", 0},
        {"order: a material on none of them", "2026/1", "990103", "UN", "990202", 1},
        {"direct order: 'A' and the company's warehouse", "2026/2", "990105", "LT", "990201", 1},
        {"direct order: 'E', warehouse of another company kept", "2026/2", "990103", "UN", "=", 0},
        {"direct order: a material on none of them", "2026/2", "990101", "KG", "=", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        LinhasImportacaoXml linhas;
        ImportadorXml imp(fonte, linhas);
        CarregaComOrdem(imp, c.ordem);
        EscreveItens(imp, {{"A-1", "6102", "000", "3", c.unidade}});
        db::MemDataSet& d = imp.RxMemoryData;
        d.Edit();
        Campo(imp, "CodigoAlmoxarifado").SetAsInteger(990299);
        Campo(imp, "ProdutoPara").SetAsString(QLatin1String(c.material));
        d.Post();
        const QString esperado = QLatin1String(c.almoxarifado) == QLatin1String("=")
                                     ? QStringLiteral("990299")
                                     : QLatin1String(c.almoxarifado);
        EXPECT_EQ(Campo(imp, "CodigoAlmoxarifado").AsString(), esperado) << "on the material's change";
        EXPECT_EQ(Campo(imp, "AplicacaoDireta").AsInteger(), c.aplicacao) << "on the material's change";
        EXPECT_EQ(imp.Ordens().ordemCompraDireta, QByteArray(c.ordem ? c.ordem : "") == "2026/2" ? 1 : 0);

        d.Edit();
        Campo(imp, "CodigoAlmoxarifado").SetAsInteger(990299);
        Campo(imp, "AplicacaoDireta").SetAsInteger(7);
        Campo(imp, "DescricaoProdutoPara").SetAsString(QStringLiteral("?"));
        d.Post();
        imp.Ordens().aplicaMaterialItens();
        EXPECT_EQ(Campo(imp, "CodigoAlmoxarifado").AsString(), esperado) << "applied again";
        EXPECT_EQ(Campo(imp, "AplicacaoDireta").AsInteger(), c.aplicacao) << "applied again";
        EXPECT_NE(Campo(imp, "DescricaoProdutoPara").AsString(), "?");
        EXPECT_EQ(d.State(), db::DataSetState::Browse);
    }
}

// The walk over every row: a material blocked meanwhile is emptied on its row with a message and the
// others are applied; with an occurrence report required, a material not on its items is refused;
// on the batch road the walk stops at the first.
TEST_F(OrdensCompra, MaterialRecusadoNaVolta) {
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    EscreveItens(imp, {{"A-1", "6102", "000", "3", "KG"}, {"B-2", "6102", "000", "1", "UN"}});
    Material(imp, "A-1", "990101");
    Material(imp, "B-2", "990104");
    Sql(QStringLiteral("update xelpa_mat.material set situacao = 'B' where codigo_material = 990101"));
    Sql(QStringLiteral(
        "update xelpa_mat.material set codigo_almoxarifado = 990203 where codigo_material = 990104"));
    dialogs.Expect(QStringLiteral("Material não existe ou está bloqueado!"));
    imp.Ordens().aplicaMaterialItens();
    db::MemDataSet& d = imp.RxMemoryData;
    ASSERT_TRUE(d.Locate(QStringLiteral("ProdutoDe"), QStringLiteral("A-1")));
    EXPECT_TRUE(Campo(imp, "ProdutoPara").AsString().isEmpty());
    EXPECT_TRUE(Campo(imp, "DescricaoProdutoPara").AsString().isEmpty());
    ASSERT_TRUE(d.Locate(QStringLiteral("ProdutoDe"), QStringLiteral("B-2")));
    EXPECT_EQ(Campo(imp, "CodigoAlmoxarifado").AsString(), "990203");

    // The occurrence report's items hold another material.
    Sql(QStringLiteral(
        "insert into xelpa_ven.produto (sequencial_produto, codigo_material) values (990901, 990103)"));
    Sql(QStringLiteral("insert into xelpa_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev, "
                       "sequencial_produto) values (77, 990901)"));
    imp.RxMemoryBO.Append();
    imp.RxMemoryBO.FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).SetAsInteger(77);
    imp.RxMemoryBO.Post();
    imp.Itens().solicita_boletim_ocorrencia = 1;
    imp.contexto.lote = true;
    try {
        imp.Ordens().aplicaMaterialItens();
        ADD_FAILURE() << "a material off the report was taken";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "Material não existe ou está bloqueado!");
    }
    EXPECT_EQ(Campo(imp, "ProdutoPara").AsString(), "990104");
    // The material search offers only the report's materials.
    EXPECT_EQ(Oferecidas(*imp.Itens().Pesquisa(GradeItensXml::kMaterial)), (QStringList{"990103"}));
}

// The material search with orders listed: their items first, by order, then every active material
// without order; each search statement carries the orders as bound values.
TEST_F(OrdensCompra, PesquisaDeMateriaisPelasOrdens) {
    LinhasImportacaoXml trabalho;
    ImportadorXml imp(fonte, trabalho);
    Carrega(imp);
    EscreveItens(imp, {{"A-1", "6102", "000", "1", "UN"}});
    ASSERT_TRUE(imp.Ordens().AdicionaOrdem(QStringLiteral("2026/2")));
    const std::optional<PesquisaXml> p = imp.Itens().Pesquisa(GradeItensXml::kMaterial);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->campoPadrao, 2);
    EXPECT_FALSE(p->sql.contains(QLatin1String("2026/2")));
    auto q = xelpa::AbreConsulta(p->sql, p->valores);
    QStringList linhas;
    for (; !q->Eof(); q->Next())
        linhas << q->Fields(0).AsString() + u' ' + q->Fields(1).AsString();
    EXPECT_EQ(linhas, (QStringList{"990103 2026/2", "990105 2026/2", "990101 ", "990103 ", "990104 ",
                                   "990105 ", "990107 "}));
}

// The shipment invoices: authorised ones of a storage-shipment category, to the supplier's entity,
// carrying the row's material; the typed number must be one of them.
TEST_F(OrdensCompra, NotaRemessa) {
    const QString notas = QStringLiteral(R"(
insert into xelpa_ven.categoria_pedido (sequencial_categoria_pedido, descricao, remessa_armazenagem) values
  (1, 'Remessa para armazenagem', 1), (2, 'Venda', 0);
insert into xelpa_ven.produto (sequencial_produto, codigo_material) values (990901, 990101), (990902, 990103);
insert into xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, data_saida, codigo_empresa, codigo_cliente,
  situacao, sequencial_categoria_pedido) values
  (990951, 5001, '2026-05-02', 990031, 990601, 'I', 1), (990952, 5002, '2026-05-01', 990031, 990601, 'I', 1),
  (990953, 5003, '2026-05-03', 990031, 990601, 'C', 1), (990954, 5004, '2026-05-04', 990031, 990601, 'I', 2),
  (990955, 5005, '2026-05-05', 990031, 990602, 'I', 1), (990956, 5006, '2026-05-06', 990031, 990601, 'I', 1);
insert into xelpa_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto) values
  (1, 990951, 990901), (2, 990951, 990901), (3, 990952, 990901), (4, 990953, 990901), (5, 990954, 990901),
  (6, 990955, 990901), (7, 990956, 990902))");
    for (const QString& comando : notas.split(QLatin1Char(';')))
        Sql(comando);
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    EscreveItens(imp, {{"A-1", "5905", "000", "3", "KG"}});
    Material(imp, "A-1", "990101");
    EXPECT_EQ(Oferecidas(*imp.Itens().Pesquisa(GradeItensXml::kNotaRemessa)), (QStringList{"5002", "5001"}));
    db::MemDataSet& d = imp.RxMemoryData;
    d.Edit();
    Campo(imp, "NotaRemessa").SetAsInteger(5001);
    EXPECT_EQ(Campo(imp, "SequencialNotaSaida").AsString(), "990951");
    for (const int outra : {5003, 5004, 5005, 5006}) {
        dialogs.Expect(QStringLiteral("Nota Remessa inválido ou não localizada."));
        EXPECT_THROW(Campo(imp, "NotaRemessa").SetAsInteger(outra), core::EAbort) << outra;
        EXPECT_EQ(Campo(imp, "NotaRemessa").AsInteger(), 5001) << outra;
        EXPECT_TRUE(Campo(imp, "SequencialNotaSaida").IsNull()) << outra;
    }
    Campo(imp, "NotaRemessa").SetAsInteger(5002);
    EXPECT_EQ(Campo(imp, "SequencialNotaSaida").AsString(), "990952");
    Campo(imp, "NotaRemessa").Clear();
    EXPECT_TRUE(Campo(imp, "SequencialNotaSaida").IsNull());
    // The column's button stores the chosen invoice and posts the row.
    Escolhe(imp, QStringLiteral("5001"));
    EXPECT_TRUE(imp.Itens().BotaoDaColuna(QStringLiteral("NotaRemessa")));
    EXPECT_EQ(d.State(), db::DataSetState::Browse);
    EXPECT_EQ(Campo(imp, "SequencialNotaSaida").AsString(), "990951");
}

// The retained-ST format shows its description; the code keeps the id.
TEST_F(OrdensCompra, FormatoDoIcmsStRetido) {
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    Carrega(imp);
    EscreveItens(imp, {{"A-1", "6102", "000", "1", "KG"}});
    db::Field& f = Campo(imp, "FORMATO_ICMS_ST_RETIDO");
    EXPECT_TRUE(f.DisplayText().isEmpty());
    imp.RxMemoryData.Edit();
    f.SetAsInteger(2);
    EXPECT_EQ(f.DisplayText(), "ICMS/ST Apurado no Momento da Entrada no Estabelecimento");
    EXPECT_EQ(f.Text(), "2");
    f.SetAsInteger(1);
    EXPECT_EQ(f.DisplayText(), "ICMS Retido por ST");
    imp.RxMemoryData.Post();
}

// The purchase quantity: the unit's purchase factor times the quantity; the stock unit counts 1 and
// a unit the material does not convert gives nothing.
TEST_F(OrdensCompra, QuantidadeDeCompra) {
    LinhasImportacaoXml linhas;
    ImportadorXml imp(fonte, linhas);
    for (const auto& [unidade, quantidade] : {std::pair{"CX", "42.0"}, {"KG", "3.5"}, {"LT", "0"}})
        EXPECT_EQ(imp.Ordens().retornaQtd(990101, D("3.5"), QLatin1String(unidade)), D(quantidade))
            << unidade;
}
