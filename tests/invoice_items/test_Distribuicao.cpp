// The financial distribution of an item: the balance, a new row's value, the checks before a row
// is written, the unlink of trip expenses, the apportionment table and the trip-expense save.
#include "ItemPatrimonioDb.h"
#include "invoice_items/DistribuicaoItemEntrada.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "support/Decimals.h"

#include <gtest/gtest.h>

using namespace invoice_items;
using core::Decimal;
using testsupport::D;

namespace {

// Each test seeds its rows by plain SQL and then calls the distribution functions on the same
// database, comparing what they return or leave in the tables. The rows belong to invoice 900001
// and material 900001, and the item is worth 200 until a test changes it. The query helpers work
// in pairs: a Cria function builds the dataset and its Abre partner loads it for the open item, so
// an item must be read after the seed that changes it.
class DistribuicaoTest : public invoice_items_test::ItemPatrimonioDb {
protected:
    // Writes a distribution row straight into the table, past all the checks, so a test can set up
    // sums the checks would refuse. The value is text pasted in without quotes and reaches the
    // database as a numeric literal, keeping "120.50" exact. The last two arguments are filled in
    // by a single arg call, so neither can be mistaken for a marker of the other.
    void Linha(int id, const char* valor, int almoxarifado = 1, const char* empenho = "501") {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, "
                "sequencial_nota_entrada, codigo_material, codigo_almoxarifado, codigo_empenho, valor) "
                "VALUES (%1, 900001, 900001, %2, %3, %4)")
                .arg(id)
                .arg(almoxarifado)
                .arg(QLatin1String(empenho), QLatin1String(valor)));
    }
    // Commitments 501 (the account of company 1), 502 (an account with a child account), 503 (an
    // account of company 2, of which company 1 is no branch) and 504 (company 3, of which company 1
    // is a branch), all active financial commitments of a group of type "D".
    void PlanoDeContas() {
        // Nothing here links a commitment to an account by key: they share the number (501 and
        // '501') and the group 81. Account 7599 exists only to make 7502 a parent. The filial row
        // makes company 1 a branch of company 3 and says nothing of company 2. Cost object 62
        // exists but is listed for no account, while 61 is listed for 7501, which gives the tests
        // one permitted and one refused object.
        Varias(QStringLiteral(
            "INSERT INTO xelpa_ger.grupo_empenho VALUES (81, 'D');"
            "INSERT INTO xelpa_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, "
            "codigo_grupo_empenho) VALUES (501, 'MANUTENCAO', 1, '1', 81), (502, 'SINTETICA', 1, '1', 81), "
            "(503, 'OUTRA EMPRESA', 1, '1', 81), (504, 'MATRIZ', 1, '1', 81);"
            "INSERT INTO xelpa_fis.conta_contabil (codigo_conta_contabil, conta, codigo_empresa, "
            "codigo_grupo_empenho, "
            "possui_centro_custo, codigo_conta_contabil_pai) VALUES (7501, '501', 1, 81, 1, NULL), "
            "(7502, '502', 1, 81, 1, NULL), (7599, '502.1', 1, 81, 1, 7502), (7503, '503', 2, 81, 1, NULL), "
            "(7504, '504', 3, 81, 0, NULL);"
            "INSERT INTO xelpa_fis.filial (codigo_empresa, codigo_empresa_filial) VALUES (3, 1);"
            "INSERT INTO xelpa_ger.objeto_custo VALUES (61, 'OFICINA', 1), (62, 'FROTA', 1);"
            "INSERT INTO xelpa_fis.conta_contabil_objeto_custo VALUES (7501, 61)"));
    }
    // Hands over the item's distribution rows, already open. The query is created with no owner,
    // so the unique_ptr alone frees it.
    std::unique_ptr<db::Query> Linhas(db::DataSet& item) {
        std::unique_ptr<db::Query> q(CriaObjetoCustoEmpenho(nullptr));
        AbreObjetoCustoEmpenho(*q, item);
        return q;
    }
};

// Follows one item through the balance query and then through a new row, which must start with the
// amount that query found.
TEST_F(DistribuicaoTest, BalanceFollowsTheItemsValueDiscountAndRows) {
    struct Caso {
        const char* nome;
        const char* preparo; // statements run before the balance is read
        const char* aDistribuir;
        const char* distribuido;
        // True only when the balance is used up by rows. A balance of zero with nothing
        // distributed, as in the last case, does not count as used up.
        bool semSaldo;
    };
    // The expected balance is the item's value plus freight, less discount and rows. Two rows of
    // 120 and 80 use up 200; freight of 10 gives 210; an invoice discount of 20 gives 180. Once
    // another item has a discount of its own, here 5, the invoice discount no longer lowers this
    // item and the balance stays at 200. A row in warehouse 2 still lowers the balance to 150,
    // unlike in the check of a single row tested further down.
    const Caso casos[] = {
        {"nothing distributed", "", "200", "0", false},
        {"part distributed", "ROWS 1", "150", "50", false},
        {"all distributed", "ROWS 2", "0", "200", true},
        {"freight counts", "UPDATE xelpa_mat.item_entrada SET valor_frete = 10", "210", "0", false},
        {"invoice discount, share of the item", "UPDATE xelpa_mat.nota_entrada SET descontos = 20", "180",
         "0", false},
        {"invoice discount already carried by another item's discount",
         "UPDATE xelpa_mat.nota_entrada SET descontos = 20;"
         "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
         "codigo_material, "
         "codigo_almoxarifado, valor_total, valor_desconto_item) VALUES (900102, 900001, 900002, 1, 0, 5)",
         "200", "0", false},
        {"rows of another warehouse count", "ROWS 3", "150", "50", false},
        {"nothing left and nothing distributed", "UPDATE xelpa_mat.item_entrada SET valor_total = 0", "0",
         "0", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case changes the same invoice and item, so each runs in its own transaction,
        // undone at the end of the loop. Without that, the freight of one case would raise the
        // balance of the next.
        Db().StartTransaction();
        const QString preparo = QLatin1String(c.preparo);
        // The "ROWS n" texts are markers for rows to insert, not SQL. Any other text, the empty
        // one included, goes to the database as it is.
        if (preparo == u"ROWS 1")
            Linha(1, "50");
        else if (preparo == u"ROWS 2")
            Linha(1, "120"), Linha(2, "80");
        else if (preparo == u"ROWS 3")
            Linha(1, "50", 2);
        else
            Varias(preparo);
        // Read after the preparation, because the balance is worked out for this dataset and an
        // earlier read would hold the old total, freight or discount.
        auto item = Item();
        std::unique_ptr<db::Query> total(CriaTotalCusto(nullptr));
        AbreTotalCusto(*total, *item);
        // Compared as decimals, so a difference of a fraction of a cent would show; a
        // floating-point comparison could hide it or invent one.
        EXPECT_EQ(total->FieldByName(QStringLiteral("A_DISTRIBUIR")).AsBCD(), D(c.aDistribuir));
        EXPECT_EQ(total->FieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).AsBCD(), D(c.distribuido));
        EXPECT_EQ(SemSaldoParaDistribuir(*total), c.semSaldo);

        // A new row takes the whole remaining balance.
        auto linhas = Linhas(*item);
        // The dataset must already be in insert mode, since the next call only fills in the fields
        // of the current row and posts nothing.
        linhas->Insert();
        NovaLinhaDistribuicao(*linhas, *item, *total);
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("VALOR")).AsBCD(), D(c.aDistribuir));
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).AsInteger(), 1);
        // The key is given when the row is started, not when it is saved, so the row can be
        // referred to before it reaches the table.
        EXPECT_FALSE(linhas->FieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")).IsNull());
        // Drops the unsaved row before the transaction that it was prepared in is rolled back.
        linhas->Cancel();
        Db().Rollback();
    }
}

// Checks the upper limit of a row's value to the cent, first for a new row and then for a row that
// is already part of the sum.
TEST_F(DistribuicaoTest, RowMayTakeTheBalanceToTheCent) {
    PlanoDeContas();
    // Each amount is different, so leaving any one of them out of the sum would move the limit
    // away from 120.00 and fail a case.
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.item_entrada SET despesas_acessorias = 5, valor_ipi = 10, valor_frete = 3, "
        "valor_icms_st = 2"));
    Linha(1, "100");    // the item's other row
    Linha(2, "999", 2); // another warehouse: not the item's
    // Available: 5 + 200 + 10 + 3 + 2 − 100 = 120.00
    struct Caso {
        const char* valor;
        bool aceita;
    };
    // The limit itself is allowed: 120.00 passes and 120.01, one cent more, is refused.
    const Caso casos[] = {{"120.00", true}, {"120.01", false}, {"119.99", true}, {"0.01", true}};
    auto item = Item();
    auto linhas = Linhas(*item);
    // Left at its defaults, so that the value is what decides here. The later tests turn on
    // further checks through its fields.
    ContextoLinhaDistribuicao ctx;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        linhas->Insert();
        // Id 3 belongs to no stored row, so nothing is left out of the sum and the 100 of row 1
        // counts in full.
        linhas->FieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")).SetAsInteger(3);
        linhas->FieldByName(QStringLiteral("VALOR")).SetAsBCD(D(c.valor));
        const auto r = VerificaLinhaDistribuicao(*linhas, *item, ctx);
        // The check returns an empty result when the row is accepted and a message with its dialog
        // type when it is refused, so "no result" is the good outcome here.
        EXPECT_EQ(!r, c.aceita);
        if (r) {
            EXPECT_EQ(r->mensagem, QStringLiteral("Valor maior que saldo a ser Distribuído!!!"));
            EXPECT_EQ(r->tipo, ui::mtWarning);
        }
        // The row is never posted. Cancelling it lets the next case start a fresh insert against
        // the same stored rows.
        linhas->Cancel();
    }
    // The row being changed does not count against itself.
    ASSERT_TRUE(linhas->Locate(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA"), 1));
    linhas->Edit();
    linhas->FieldByName(QStringLiteral("VALOR")).SetAsBCD(D("220"));
    // With row 1 left out, 5 + 200 + 10 + 3 + 2 = 220 is available, so 220 is accepted. If its
    // stored 100 were still counted, only 120 would be left and the change would be refused.
    EXPECT_FALSE(VerificaLinhaDistribuicao(*linhas, *item, ctx));
}

// Checks a row's commitment against the chart of accounts of company 1, and its cost object
// against the list kept for the account.
TEST_F(DistribuicaoTest, UnifiedChartAcceptsOnlyLeafAccountsOfTheCompany) {
    PlanoDeContas();
    struct Caso {
        int empenho;
        QVariant objeto;
        bool aceita;
        // A key that picks one of the two messages below, not the text itself: "objeto" stands for
        // the refused cost object, and any other key for the invalid account.
        const char* mensagem;
        bool semObjeto = false; // the row's cost object is cleared
    };
    // The messages are compared character by character, so accents, punctuation and the space at
    // the end are part of what is checked.
    const QString invalida =
        QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no "
                       "Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! ");
    const QString objetoNegado = QStringLiteral(
        "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ");
    const Caso casos[] = {
        {501, 61, true, ""},
        {501, 62, false, "objeto"},        // a cost object not listed for the account
        {502, QVariant(), false, "conta"}, // the account has a child account
        {503, QVariant(), false, "conta"}, // another company's account
        {504, QVariant(), true, ""},       // the account of the company it is a branch of
    };
    auto item = Item();
    auto linhas = Linhas(*item);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empenho);
        // Built anew for each case, with the unified chart turned on and company 1 as the one
        // whose accounts are accepted.
        ContextoLinhaDistribuicao ctx;
        ctx.planoContasUnificado = true;
        ctx.empresa = 1;
        ctx.nota = 900001;
        linhas->Insert();
        linhas->FieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")).SetAsInteger(1);
        // Far below the item's 200, so the balance check cannot be what refuses the row.
        linhas->FieldByName(QStringLiteral("VALOR")).SetAsInteger(10);
        linhas->FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetAsInteger(c.empenho);
        // A null QVariant leaves the column null, which is how the cases without a cost object are
        // written.
        linhas->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetValue(c.objeto);
        const auto r = VerificaLinhaDistribuicao(*linhas, *item, ctx);
        EXPECT_EQ(!r, c.aceita);
        if (r) {
            EXPECT_EQ(r->mensagem, QLatin1String(c.mensagem) == u"objeto" ? objetoNegado : invalida);
        }
        // The check judges the cost object but leaves it in place: a refused 62 is still set
        // afterwards, and a null one is not filled in.
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).IsNull(),
                  c.semObjeto || c.objeto.isNull());
        linhas->Cancel();
    }
    // An account with exactly one cost object names it.
    const ContaContabilEmpenho um = LeContaContabil(501, 1);
    EXPECT_TRUE(um.existe);
    EXPECT_EQ(um.possuiObjetoCusto, 1);
    EXPECT_EQ(um.objetoCustoUnico.toInt(), 61);
    EXPECT_EQ(um.descricaoObjetoCusto, QStringLiteral("OFICINA"));
    // Account 503 is in the chart, but under company 2, so for company 1 it is reported as not
    // existing.
    EXPECT_FALSE(LeContaContabil(503, 1).existe);
}

// Covers the checks a category can ask for: an asset, fuel data and a maintenance order. Each case
// turns on one of them and expects either its message or none.
TEST_F(DistribuicaoTest, AssetFuelAndOrderChecks) {
    // Assets have both an id and a code (id 1 is code 10), and a date in data_baixa marks one as
    // written off. The order is tied to the invoice in steps: invoice 900001 received purchase
    // order 2026/5, which belongs to process 2026/1, whose request names service order 4001. Order
    // 4002 has no such path and must be refused.
    Varias(QStringLiteral(
        "INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, codigo_empresa, codigo_objeto_custo, data_baixa) "
        "VALUES "
        "(1, 10, 1, 61, NULL), (2, 20, 1, NULL, '2025-01-01'), (3, 30, 1, 63, '2025-01-01');"
        "INSERT INTO xelpa_mat.processo_compra VALUES (2026, 1);"
        "INSERT INTO xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, ano_processo, "
        "numero_processo) "
        "VALUES (2026, 5, 2026, 1);"
        "INSERT INTO xelpa_mat.ordem_compra_entregue VALUES (900001, 2026, 5);"
        "INSERT INTO xelpa_mat.solicitacao_compra (id_item_compra, ano_processo, numero_processo, "
        "sequencial_ordem_servico) VALUES (1, 2026, 1, 4001)"));
    const QString obrigatorio = QStringLiteral("É obrigatório a escolha um patrimônio.!");
    const QString baixado =
        QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Bem informado já foi baixado. Por favor verifique.");
    const QString objetoBaixado =
        QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a "
                       "um Bem que já foi baixado. Por favor verifique.");
    const QString combustivel = QStringLiteral(
        "O Material pertence a um Grupo da Família combustível. \nOs campos Quantidade e KM Atual são "
        "obrigatórios!");
    const QString semOrdem = QStringLiteral("Atenção! A categoria exige que seja informada a ordem de "
                                            "serviço na distribuição financeira do item!");
    const QString semQuantidade =
        QStringLiteral("Atenção! A categoria exige que seja informada a quantidade executada "
                       "da ordem de serviço na distribuição financeira do item!");
    const QString outraOrdem =
        QStringLiteral("Atenção! A categoria exige que seja informada a ordem de serviço na distribuição "
                       "financeira do item que "
                       "esteja relacionado com as Orden(s) de Compra(s) informado(s) na Nota de Entrada!");
    struct Caso {
        const char* nome;
        // These switches become the pede fields of the context.
        bool bem, combustivel, ordem;
        // An empty value becomes a null column, which is different from the 0 some cases use.
        // Kilometres, fuel and order quantities of 0 are refused just like missing ones would be
        // expected to be noticed by the user.
        QVariant codigoBem, objeto, qtdeComb, km, os, qtdeOs;
        QString situacao;
        QString esperado;
    };
    // An unknown asset code gets the same message as a missing one. Asset 10 is in use, yet it is
    // refused along with cost object 63, because 63 belongs to the written-off asset 30. For fuel,
    // 1 kilometre is enough but 0 is not. The last case lacks both the order and its quantity and
    // still passes, since situation "F" skips that check.
    const Caso casos[] = {
        {"asset required", true, false, false, {}, {}, {}, {}, {}, {}, "A", obrigatorio},
        {"unknown asset", true, false, false, 99, {}, {}, {}, {}, {}, "A", obrigatorio},
        {"asset written off", true, false, false, 20, {}, {}, {}, {}, {}, "A", baixado},
        {"cost object of a written-off asset",
         true,
         false,
         false,
         10,
         63,
         {},
         {},
         {},
         {},
         "A",
         objetoBaixado},
        {"asset in use", true, false, false, 10, 61, {}, {}, {}, {}, "A", ""},
        {"fuel without kilometres", false, true, false, {}, {}, 50, 0, {}, {}, "A", combustivel},
        {"fuel without quantity", false, true, false, {}, {}, 0, 1000, {}, {}, "A", combustivel},
        {"fuel complete", false, true, false, {}, {}, 50, 1, {}, {}, "A", ""},
        {"order missing", false, false, true, {}, {}, {}, {}, {}, 2, "A", semOrdem},
        {"order quantity missing", false, false, true, {}, {}, {}, {}, 4001, 0, "A", semQuantidade},
        {"order of no purchase order", false, false, true, {}, {}, {}, {}, 4002, 2, "A", outraOrdem},
        {"order of the purchase order", false, false, true, {}, {}, {}, {}, 4001, 2, "A", ""},
        {"closed invoice skips the order", false, false, true, {}, {}, {}, {}, {}, {}, "F", ""},
    };
    auto item = Item();
    auto linhas = Linhas(*item);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ContextoLinhaDistribuicao ctx;
        ctx.pedeBem = c.bem;
        ctx.pedeCombustivel = c.combustivel;
        ctx.pedeOrdemManutencao = c.ordem;
        ctx.situacaoNota = c.situacao;
        ctx.nota = 900001;
        linhas->Insert();
        linhas->FieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")).SetAsInteger(1);
        linhas->FieldByName(QStringLiteral("VALOR")).SetAsInteger(10);
        linhas->FieldByName(QStringLiteral("CODIGO_BEM")).SetValue(c.codigoBem);
        linhas->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetValue(c.objeto);
        linhas->FieldByName(QStringLiteral("QUANTIDADE_COMBUSTIVEL")).SetValue(c.qtdeComb);
        linhas->FieldByName(QStringLiteral("KM_ATUAL")).SetValue(c.km);
        linhas->FieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).SetValue(c.os);
        linhas->FieldByName(QStringLiteral("QUANTIDADE_OS_MANUTENCAO")).SetValue(c.qtdeOs);
        const auto r = VerificaLinhaDistribuicao(*linhas, *item, ctx);
        // An accepted row is compared as a null QString with an empty one, which Qt treats as
        // equal, so one line serves both outcomes.
        EXPECT_EQ(r ? r->mensagem : QString(), c.esperado);
        if (QLatin1String(c.nome) == u"asset in use") {
            // The check also writes to the row: it looks up code 10 and stores the asset's id, 1.
            // A caller must therefore run it before posting, or the id would not be saved.
            EXPECT_EQ(linhas->FieldByName(QStringLiteral("ID_BEM")).AsInteger(), 1);
        }
        linhas->Cancel();
    }
}

// Calls the unlink step alone, without deleting the row, to show that it touches the expenses of
// the given row and no others.
TEST_F(DistribuicaoTest, DeletingARowFreesItsTripExpenseOnly) {
    Linha(1, "120.50");
    Linha(2, "79.50");
    Sql(QStringLiteral("INSERT INTO xelpa_fis.cte_viagem_despesa (id_cte_viagem_despesa, id_cte_viagem, "
                       "codigo_fornecedor, despesa_valor, id_objeto_custo_item_entrada) VALUES "
                       "(11, 1, 77, 120.50, 1), (12, 1, 77, 79.50, 2), (13, 1, 77, 5, NULL)"));
    DesvinculaDespesasViagem(1);
    // Null links are shown as '-'. Without the coalesce the whole joined text would be null, and
    // string_agg would silently leave that expense out.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT string_agg(id_cte_viagem_despesa || ':' || "
                  "coalesce(id_objeto_custo_item_entrada::text, '-'), ',' ORDER BY id_cte_viagem_despesa) "
                  "FROM xelpa_fis.cte_viagem_despesa")),
              QStringLiteral("11:-,12:2,13:-"));
    std::unique_ptr<db::Query> viagem(CriaViagemDespesa(nullptr));
    // Loads the expenses linked to distribution row 2, which must still be there after row 1 was
    // unlinked.
    AbreViagemDespesa(*viagem, 2);
    ASSERT_EQ(viagem->RecordCount(), 1);
    EXPECT_EQ(viagem->FieldByName(QStringLiteral("ID_CTE_VIAGEM_DESPESA")).AsInteger(), 12);
}

// Applies a percentage table to what is left of the item, then changes the item's value and
// refreshes the rows.
TEST_F(DistribuicaoTest, ApportionmentTableSplitsTheRemainingBalance) {
    Varias(QStringLiteral("INSERT INTO xelpa_ger.tabela_rateio VALUES (31, 'OFICINAS');"
                          "INSERT INTO xelpa_ger.tabela_rateio_item VALUES (1, 31, 501, 61, 33.333333), (2, "
                          "31, 502, 62, 66.666667)"));
    Linha(1, "50");
    auto item = Item();
    // A typed id that is no number writes nothing.
    EXPECT_THROW(IncluiDistribuicaoTabelaRateio(QStringLiteral("3x"), *item), core::Exception);
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.objeto_custo_item_entrada")), 1);

    // Spaces around the id are accepted. The balance is 200 − 50 = 150, so 33.333333% gives 50.00
    // and 66.666667% gives 100.00 after rounding to cents, which together use it up exactly.
    IncluiDistribuicaoTabelaRateio(QStringLiteral(" 31 "), *item);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(codigo_empenho || '=' || valor, ' ' ORDER BY "
                                    "id_objeto_custo_item_entrada) FROM xelpa_mat.objeto_custo_item_entrada "
                                    "WHERE id_objeto_custo_item_entrada <> 1")),
              QStringLiteral("501=50.00 502=100.00"));
    EXPECT_FALSE(Db().InTransaction()) << "committed";

    // The refresh brings the rows to the item's value in their proportions.
    Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET valor_total = 400"));
    // Takes the item's number, not the open dataset, which was read before the update and still
    // holds 200. The rows of 50, 50 and 100 keep their shares of a quarter, a quarter and a half,
    // so at 400 they become 100, 100 and 200.
    AtualizarDistribuicaoFinanceira(900101);
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT string_agg(valor::text, ' ' ORDER BY id_objeto_custo_item_entrada) "
                              "FROM xelpa_mat.objeto_custo_item_entrada")),
        QStringLiteral("100.00 100.00 200.00"));
}

// Adds trip expenses to the fixture and drives their save: list the supplier's free expenses, tick
// some, and turn the ticked ones into distribution rows.
class DespesaViagemTest : public DistribuicaoTest {
protected:
    // A skip in the base set-up ends only that function, so it has to be tested here before any
    // SQL is run.
    void SetUp() override {
        DistribuicaoTest::SetUp();
        if (IsSkipped())
            return;
        // Expenses 21, 22 and 23 can be listed for supplier 77 and company 1. The other three each
        // fail one condition: 24 has an account of company 2, 25 is already linked, and 26 is
        // another supplier's. Account 7702 of expense 22 has no commitment, which tests a row
        // saved without one.
        Varias(QStringLiteral(
            "INSERT INTO xelpa_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa) "
            "VALUES "
            "(7701, '3.1.1', 'COMBUSTIVEL', 1), (7702, '3.1.2', 'PEDAGIO', 1), (7703, '3.1.3', 'OUTRA', 2);"
            "INSERT INTO xelpa_ger.empenho (codigo_empenho, descricao, ativo, codigo_conta_contabil) "
            "VALUES (601, 'COMBUSTIVEL', 1, 7701);"
            "INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, descricao) VALUES (41, 410, 'CAMINHAO TRUCK');"
            "INSERT INTO xelpa_fis.cte_viagem_despesa (id_cte_viagem_despesa, id_cte_viagem, "
            "codigo_fornecedor, "
            "id_bem, codigo_conta_contabil, codigo_objeto_custo, despesa_valor, quantidade, "
            "id_objeto_custo_item_entrada) VALUES "
            "(21, 1, 77, 41, 7701, 61, 120.50, 40, NULL), (22, 1, 77, 41, 7702, NULL, 79.50, NULL, NULL), "
            "(23, 1, 77, 41, 7701, NULL, 10, NULL, NULL), (24, 1, 77, 41, 7703, NULL, 1, NULL, NULL), "
            "(25, 1, 77, 41, 7701, NULL, 2, NULL, 999), (26, 1, 78, 41, 7701, NULL, 3, NULL, NULL)"));
    }
    std::unique_ptr<db::Query> Despesas() {
        std::unique_ptr<db::Query> q(CriaDespesasViagemFornecedor(nullptr));
        q->ParamByName(QStringLiteral("CODIGO_FORNECEDOR")).SetAsInteger(77);
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(1);
        q->Open();
        return q;
    }
    // Ticks an expense as the grid would, through the dataset. The fatal assertion leaves only
    // this helper, so the calling test goes on after a failed search.
    void Marca(db::Query& q, int despesa) {
        ASSERT_TRUE(q.Locate(QStringLiteral("ID_CTE_VIAGEM_DESPESA"), despesa));
        q.Edit();
        q.FieldByName(QStringLiteral("SELECIONADO")).SetAsInteger(1);
        q.Post();
    }
};

TEST_F(DespesaViagemTest, TickedExpensesBecomeLinkedRows) {
    auto item = Item();
    auto despesas = Despesas();
    // Linked, another company's and another supplier's expenses are not listed.
    EXPECT_EQ(despesas->RecordCount(), 3);
    // The return value is the number of rows written, so a list without ticks gives 0 and is not
    // an error.
    EXPECT_EQ(GravaDespesasViagem(*despesas, *item), 0) << "nothing ticked writes nothing";
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.objeto_custo_item_entrada")), 0);

    despesas = Despesas();
    Marca(*despesas, 21);
    Marca(*despesas, 22);
    // Expense 21 brings its commitment 601, cost object 61, asset 41 and quantity 40 into its row.
    // Expense 22 has no cost object or quantity and its account no commitment, so those columns
    // stay null and show as '-'.
    EXPECT_EQ(GravaDespesasViagem(*despesas, *item), 2);
    // The commitment of the expense's account; none for an account no commitment has.
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "SELECT string_agg(d.id_cte_viagem_despesa || ':' || coalesce(o.codigo_empenho::text, '-') || "
            "':' "
            "|| o.valor || ':' || coalesce(o.codigo_objeto_custo::text, '-') || ':' || o.id_bem || ':' || "
            "coalesce(o.quantidade_combustivel::text, '-'), ' ' ORDER BY d.id_cte_viagem_despesa) "
            "FROM xelpa_fis.cte_viagem_despesa d JOIN xelpa_mat.objeto_custo_item_entrada o "
            "ON o.id_objeto_custo_item_entrada = d.id_objeto_custo_item_entrada "
            "WHERE o.sequencial_nota_entrada = 900001 AND o.codigo_material = 900001")),
        QStringLiteral("21:601:120.50:61:41:40.0000 22:-:79.50:-:41:-"));
    // Only expense 23 is still free, since the save linked the other two to their new rows.
    EXPECT_EQ(Despesas()->RecordCount(), 1);
}

// The list is read before expense 22 is taken, so the save works from a stale tick and has to
// notice it while writing.
TEST_F(DespesaViagemTest, AnExpenseTakenMeanwhileFailsTheWholeSave) {
    auto item = Item();
    auto despesas = Despesas();
    Marca(*despesas, 21);
    Marca(*despesas, 22);
    // Another session distributes expense 22 first.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte_viagem_despesa SET id_objeto_custo_item_entrada = 999 "
                       "WHERE id_cte_viagem_despesa = 22"));
    EXPECT_ANY_THROW(GravaDespesasViagem(*despesas, *item));
    // The save must end its own transaction when it fails, or the caller would go on inside a
    // half-done one.
    EXPECT_FALSE(Db().InTransaction());
    // Expense 21 was still free, but its row must not survive alone: the ticked expenses are saved
    // together or not at all.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.objeto_custo_item_entrada")), 0);
    // The two links are expense 25, seeded with 999, and expense 22, taken just above. A third
    // would mean that expense 21 was left linked to a row that does not exist.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fis.cte_viagem_despesa "
                                   "WHERE id_objeto_custo_item_entrada IS NOT NULL")),
              2);
}

} // namespace
