// The stored routines of the payables against figures worked out by hand: what was settled, what is
// open, what is due on a day, the species of a user, the party's name and the index's value.
#include "support/DbFixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Calls the payables routines inside PostgreSQL and compares their results as text with figures
// worked out by hand. SetUp opens a transaction and loads two currencies, their quotations and
// payable 1001 with one standing and one reversed payment; the tests add their own rows on top. No
// test here commits, so the rows stay inside that transaction. Because results are compared as
// text, the number of decimals matters as much as the value. The last two tests turn from figures
// to the tables themselves: who may see or change a row, and which columns exist.
class RotinasTituloPagarTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this test the
        // inserts below would run with no usable database.
        if (IsSkipped())
            return;
        // The open transaction keeps the rows out of other sessions' sight and is also what allows
        // the savepoints used further down.
        Sql("BEGIN");
        Sql("INSERT INTO xelpa_fin.indice (codigo_indice, descricao, cifra, mascara) VALUES"
            " (901, 'REAL T', 'R$', ',0.00'), (902, 'DOLAR T', 'US$', ',0.00')");
        // Makes 901 the national currency, which the conversions and the quotation of 901 depend
        // on.
        Sql("UPDATE xelpa.config_xelpa SET moeda_nacional = 901");
        // The gap between the two quotations lets a test ask for a day that has none of its own.
        Sql("INSERT INTO xelpa_fin.indice_valor (codigo_indice, data, valor) VALUES"
            " (902, '2024-03-01', 5.0), (902, '2024-03-10', 5.2)");
        // 1001: R$ 1,000.00 due on Friday 08/03/2024, fine 20.00, 1.00 a day late. Paid 300.00 on
        // 01/03; 200.00 paid on 05/03 and reversed on 07/03.
        Sql("INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_indice, valor,"
            " data_vencimento_original, data_vencimento, multa, mora_diaria, tipo_desconto) VALUES"
            " (1001, 901, 1000.00, '2024-03-08', '2024-03-08', 20.00, 1.00, 'P')");
        // Movement 7002 is the payment that gets reversed and 7003 the movement that reverses it;
        // their dates bound the days on which the 200.00 counts.
        Sql("INSERT INTO xelpa_fin.movimento_bancario (sequencial_movimento_bancario, data) VALUES"
            " (7001, '2024-03-01'), (7002, '2024-03-05'), (7003, '2024-03-07')");
        // The hour 15:30 is deliberate: a comparison with midnight of the same day would leave
        // this payment out on 01/03.
        Sql("INSERT INTO xelpa_fin.pagamento_titulo (sequencial_titulo_pagar, sequencial_movimento_bancario,"
            " moeda_pagamento, data, valor_bruto, valor_liquido) VALUES (1001, 7001, 901, '2024-03-01 "
            "15:30', 300.00,"
            " 300.00)");
        Sql("INSERT INTO xelpa_fin.estorno_pagamento (id_estorno_pagamento, sequencial_movimento_bancario,"
            " sequencial_movimento_gerado) VALUES (8001, 7002, 7003)");
        // The 200.00 has no row in pagamento_titulo. Its amount is found only here, and its days
        // come from the two movements that the reversal links.
        Sql("INSERT INTO xelpa_fin.estorno_pagamento_titulo (id_estorno_pagamento, sequencial_titulo_pagar, "
            "moeda,"
            " valor) VALUES (8001, 1001, 901, 200.00)");
    }

    // Takes an SQL expression without the SELECT and returns the first result as text.
    QString valor(const QString& expressao) { return Scalar(QStringLiteral("SELECT ") + expressao); }
};

// The settled amount goes 0, then 300 on 01/03, 300 + 200 = 500 from 05/03 and 500 - 200 = 300 on
// 07/03. The open value is 1000 less that amount on each day.
TEST_F(RotinasTituloPagarTest, SettledAndOpenFollowPaymentsAndReversals) {
    struct Caso {
        const char* dia;
        const char* liquidado;
        const char* aberto;
    } casos[] = {
        {"2024-02-29", "0.00", "1000.00"},  // before any payment
        {"2024-03-01", "300.00", "700.00"}, // the payment counts on its own day, whatever its hour
        {"2024-03-05", "500.00", "500.00"}, // the reversed payment still stands
        {"2024-03-06", "500.00", "500.00"}, {"2024-03-07", "300.00", "700.00"}, // reversed
    };
    // The settled amount is rounded in the query to give it two decimals for the text comparison;
    // the open value already comes with two.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dia);
        EXPECT_EQ(
            valor(QStringLiteral("round(xelpa_fin_pkg_titulo_pagar.valor_liquidado(1001, '%1', NULL), 2)")
                      .arg(QLatin1String(c.dia))),
            QLatin1String(c.liquidado));
        EXPECT_EQ(valor(QStringLiteral("xelpa_fin_pkg_titulo_pagar.valor_aberto(1001, '%1')")
                            .arg(QLatin1String(c.dia))),
                  QLatin1String(c.aberto));
    }
    // Every movement lies in the past: what was paid is the payment left standing.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_pago(1001)"), "300.00");
    // Without a day the result must include the reversal of 07/03: 1000 - 300 = 700.00.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_aberto(1001)"), "700.00");
}

// Fine and interest are added to what is open on the day asked, not to the full 1000.00. The fine
// counts once and the interest once per day late.
TEST_F(RotinasTituloPagarTest, UpdatedValueAddsFineAndDailyInterestOnceLate) {
    // Open 700.00 after 07/03. On the due Friday nothing is added; on Tuesday 12/03, four days
    // late: 700 + 20 + 4 x 1 = 724.00.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_atualizado(1001, '2024-03-08')"), "700.00");
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_atualizado(1001, '2024-03-12')"), "724.00");
    // On 05/03 the open value is 500.00 and nothing is late.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_atualizado(1001, '2024-03-05')"), "500.00");

    // Due on Saturday 09/03: paid on the Monday after it is not late; on the Tuesday the due date
    // stays the Saturday: 500 + 10 + 3 x 2 = 516.00.
    Sql("INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_indice, valor, "
        "data_vencimento_original,"
        " multa, mora_diaria) VALUES (1002, 901, 500.00, '2024-03-09', 10.00, 2.00)");
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_atualizado(1002, '2024-03-11')"), "500.00");
    // The days run from the Saturday and not from the Monday that was still accepted; counting
    // from the Monday would give 500 + 10 + 1 x 2 = 512.00.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_atualizado(1002, '2024-03-12')"), "516.00");
}

// The two days asked, 12/03 and 13/03, sit on either side of the discount limit, and the limit day
// itself still earns the discount. The daily discount counts the days left until 30/03, 18 and
// then 17.
TEST_F(RotinasTituloPagarTest, UpdatedValueTakesTheDiscountsRebateAndFee) {
    // 10% of 500.00 up to 12/03, a daily discount of 1.00 before the due day 30/03, a slip fee of 3.50.
    Sql("INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_indice, valor, "
        "data_vencimento_original,"
        " desconto, tipo_desconto, data_desconto, desconto_diario, taxa_boleto, abatimento) VALUES"
        " (1003, 901, 500.00, '2024-03-30', 10, 'P', '2024-03-12', 1.00, 3.50, 0),"
        " (1004, 901, 500.00, '2024-03-30', 10, 'P', '2024-03-12', 1.00, 0, 40.00),"
        " (1005, 901, 500.00, '2024-03-30', 25.00, 'V', '2024-03-12', 0, 0, 0)");
    // Without a rebate both discounts apply: 500 - 50 - 18 x 1 + 3.50 = 435.50; after the limit
    // day only the daily one: 500 - 17 + 3.50 = 486.50.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_atualizado(1003, '2024-03-12')"), "435.50");
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_atualizado(1003, '2024-03-13')"), "486.50");
    // With a rebate only the discount is taken: 500 - 40 - 50 = 410.00; after its limit, the daily
    // one: 500 - 40 - 17 = 443.00.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_atualizado(1004, '2024-03-12')"), "410.00");
    // The rebate of 40.00 applies on both days. The percentage of the day before was taken on the
    // full 500.00: on 460.00 it would have been 46.00 and the result 414.00.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_atualizado(1004, '2024-03-13')"), "443.00");
    // A discount as an amount.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_atualizado(1005, '2024-03-12')"), "475.00");
    // A settled payable owes nothing.
    Sql("UPDATE xelpa_fin.titulo_pagar SET data_baixa = '2024-03-10' WHERE sequencial_titulo_pagar = 1005");
    // A settled payable gives a bare "0" without decimals, unlike the other amounts, and the
    // comparison as text holds that form.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_atualizado(1005, '2024-03-12')"), "0");
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_aberto(1005, '2024-03-12')"), "0");
    // The settlement date is weighed against the day asked: on 09/03, the day before it, the
    // payable still counts as fully open.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_aberto(1005, '2024-03-09')"), "500.00");
}

// Three currencies are asked for in turn: the payable's own, the national one and NULL, which
// stands for the payable's own.
TEST_F(RotinasTituloPagarTest, ForeignPayableIsSettledInItsOwnCurrency) {
    // US$ 100.00; R$ 260.00 paid on 10/03 at 5.20 (US$ 50.00); US$ 10.00 settled by an invoice on 11/03.
    Sql("INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_indice, valor) VALUES (1006, "
        "902, 100.00)");
    // The payment is in reais and carries its own quotation: 260.00 / 5.2 = 50.00 in the payable's
    // currency.
    Sql("INSERT INTO xelpa_fin.pagamento_titulo (sequencial_titulo_pagar, moeda_pagamento, data, valor_bruto,"
        " valor_cotacao) VALUES (1006, 901, '2024-03-10', 260.00, 5.2)");
    // The invoice settlement names no currency and counts in the payable's own, so 10.00 is added
    // without conversion.
    Sql("INSERT INTO xelpa_fin.pagamento_fatura (sequencial_titulo_pagar, data, valor_bruto) VALUES"
        " (1006, '2024-03-11', 10.00)");
    EXPECT_EQ(valor("round(xelpa_fin_pkg_titulo_pagar.valor_liquidado(1006, '2024-03-10', 902), 2)"),
              "50.00");
    EXPECT_EQ(valor("round(xelpa_fin_pkg_titulo_pagar.valor_liquidado(1006, '2024-03-10', 901), 2)"),
              "260.00");
    EXPECT_EQ(valor("round(xelpa_fin_pkg_titulo_pagar.valor_liquidado(1006, '2024-03-11', NULL), 2)"),
              "60.00");
    // 100.00 less 50.00 paid and 10.00 settled by the invoice leaves 40.00.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.valor_aberto(1006, '2024-03-11')"), "40.00");
    // The quotation index: the latest value by the day; 1 for the national currency; none before.
    EXPECT_EQ(valor("xelpa_fin.valor_indice(902, '2024-03-09 23:00')"), "5.00000000");
    // A quotation is valid from its own day: 10/03 already gives 5.2, while late on 09/03 the
    // value of 01/03 still held.
    EXPECT_EQ(valor("xelpa_fin.valor_indice(902, '2024-03-10')"), "5.20000000");
    // The question is put as IS NULL, which PostgreSQL returns as "t", so that a null result
    // cannot be mistaken for an empty text.
    EXPECT_EQ(valor("xelpa_fin.valor_indice(902, '2024-02-28') IS NULL"), "t");
    // The fixture loads no quotation for 901; the 1 follows from its being the national currency
    // in the configuration.
    EXPECT_EQ(valor("xelpa_fin.valor_indice(901, '2024-02-28')"), "1");
}

// Each user holds one species fewer than the one before, so the default steps from 953 to 952 to
// 951, and to null for a user with none.
TEST_F(RotinasTituloPagarTest, SpeciesOfAUserAndThePartysName) {
    Sql("INSERT INTO xelpa_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao) VALUES"
        " (951, 'NF', 'NOTA'), (952, 'TIT', 'TITULO'), (953, 'DUP', 'DUPLICATA')");
    Sql("INSERT INTO xelpa_fin.especie_titulo_usuario (id_especie_titulo, usuario) VALUES"
        " (951, 'U_TODAS'), (952, 'U_TODAS'), (953, 'U_TODAS'), (951, 'U_TIT'), (952, 'U_TIT'), (951, "
        "'U_NF')");
    // The blanks and the lower case check that the user's name is trimmed and folded before the
    // lookup.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.especie_padrao(' u_todas ')"), "953");
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.especie_padrao('U_TIT')"), "952");
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.especie_padrao('U_NF')"), "951");
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.especie_padrao('U_NENHUMA') IS NULL"), "t");
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.especie_permitida(952, 'u_tit')"), "1");
    // The user has 951 and 952 but not 953; the answer is the number 0 or 1, not a boolean.
    EXPECT_EQ(valor("xelpa_fin_pkg_titulo_pagar.especie_permitida(953, 'U_TIT')"), "0");

    // The three payables build up the order of preference: the supplier alone, then a favoured
    // party that replaces it, then a typed name that replaces both.
    Sql("INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social) VALUES"
        " (96001, 'FORNECEDOR T'), (96002, 'FAVORECIDO T')");
    Sql("INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_fornecedor, codigo_favorecido,"
        " razao_social_favorecido) VALUES (1007, 96001, NULL, NULL), (1008, 96001, 96002, NULL),"
        " (1009, 96001, 96002, ' DIGITADO ')");
    EXPECT_EQ(valor("xelpa_fin.descricao_titulo(1007)"), "FORNECEDOR T");
    EXPECT_EQ(valor("xelpa_fin.descricao_titulo(1008)"), "FAVORECIDO T");
    // The brackets make any blank left around the name visible; the typed value had one on each
    // side.
    EXPECT_EQ(valor("'[' || xelpa_fin.descricao_titulo(1009) || ']'"), "[DIGITADO]");
}

// What the database itself keeps, for a user of the application who is not the tables' owner: the
// rows of a payable are reached through their payable, which is bound to the user's companies; a
// payable of another company cannot be written; a paid payable cannot be deleted.
TEST_F(RotinasTituloPagarTest, TheDatabaseKeepsThePayablesOfTheUsersCompaniesAndItsPaidOnes) {
    // Roles belong to the whole server and not to one database, so the process id keeps parallel
    // runs from creating the same name.
    const QString papel = QStringLiteral("tpagar_%1").arg(QCoreApplication::applicationPid());
    Sql(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE xelpa_user").arg(papel));
    Sql("INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (9001, 'UMA'), (9002, 'OUTRA')");
    // The user is stored in upper case here although the role's name is in lower case; the link
    // between role and company is looked up in that form.
    Sql(QStringLiteral("INSERT INTO xelpa.usuario_empresa (usuario, codigo_empresa) VALUES ('%1', 9001)")
            .arg(papel.toUpper()));
    // Payable 1001 joins the user's company, which brings its payment and its reversal from SetUp
    // into the user's sight.
    Sql("UPDATE xelpa_fin.titulo_pagar SET codigo_empresa = 9001 WHERE sequencial_titulo_pagar = 1001");
    // 1010 belongs to the other company, 1011 has nothing against its deletion, and 1012 is marked
    // as settled below.
    Sql("INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, valor) VALUES"
        " (1010, 9002, 10.00), (1011, 9001, 10.00), (1012, 9001, 10.00)");
    Sql("INSERT INTO xelpa_fin.pagamento_titulo (sequencial_titulo_pagar, data, valor_bruto) VALUES"
        " (1010, '2024-03-01', 5.00)");
    Sql("INSERT INTO xelpa_fin.titulo_pagar_aprovacao (id_titulo_pagar_aprovacao, sequencial_titulo_pagar, "
        "tipo)"
        " VALUES (1, 1010, 'A'), (2, 1001, 'V')");
    Sql("UPDATE xelpa_fin.titulo_pagar SET data_baixa = '2024-03-02' WHERE sequencial_titulo_pagar = 1012");
    // From here on the statements run with the new role's rights, so all rows of the other company
    // have to be in place before this line.
    Sql(QStringLiteral("SET SESSION AUTHORIZATION %1").arg(papel));

    // The payment of 1010 exists but belongs to company 9002, so the list holds 1001 alone.
    EXPECT_EQ(Scalar("SELECT string_agg(sequencial_titulo_pagar::text, ',' ORDER BY 1) FROM "
                     "xelpa_fin.pagamento_titulo"),
              "1001");
    EXPECT_EQ(Scalar("SELECT string_agg(sequencial_titulo_pagar::text, ',' ORDER BY 1) FROM "
                     "xelpa_fin.titulo_pagar_aprovacao"),
              "1001");
    // The reversal loaded in SetUp belongs to 1001, so it must stay visible: the rule hides by
    // company and not by table.
    EXPECT_EQ(Scalar("SELECT count(*) FROM xelpa_fin.estorno_pagamento_titulo"), "1");

    // Runs a statement that may fail and returns its error text, or an empty string when it is
    // accepted. PostgreSQL rejects further statements in a transaction after an error, so each
    // attempt needs its own savepoint to return to.
    auto recusa = [this](const char* sql) -> std::string {
        Sql("SAVEPOINT antes");
        std::string erro;
        try {
            Sql(QLatin1String(sql));
        } catch (const std::exception& e) {
            erro = e.what();
        }
        // Runs after a success too, so an accepted statement leaves nothing behind for the next
        // check.
        Sql("ROLLBACK TO SAVEPOINT antes");
        return erro;
    };
    EXPECT_NE(recusa("INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa) VALUES "
                     "(1013, 9002)"),
              "");
    // The company is not named in this row; the refusal has to come through payable 1010.
    EXPECT_NE(
        recusa(
            "INSERT INTO xelpa_fin.pagamento_titulo (sequencial_titulo_pagar, valor_bruto) VALUES (1010, 1)"),
        "");
    // Searched for as a part of the error, since the text of a database error can carry more
    // around the message.
    const std::string liquidado = "Atenção! Não é permitido excluir um título liquidado ou com pagamentos!";
    // The two deletions isolate the two reasons: 1001 has a payment but no settlement date, 1012
    // has a settlement date but no payment.
    EXPECT_NE(
        recusa("DELETE FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = 1001").find(liquidado),
        std::string::npos)
        << "a payment";
    EXPECT_NE(
        recusa("DELETE FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = 1012").find(liquidado),
        std::string::npos)
        << "settled";
    EXPECT_EQ(recusa("DELETE FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = 1011"), "");
    // A DELETE passes over rows hidden from the role without an error, so finding the row here
    // also shows that the role could see 1011.
    EXPECT_EQ(Scalar("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = 1011"), "1")
        << "the savepoint took the delete back";
}

// The payable row keeps every column the payables read and write, with its type.
TEST_F(RotinasTituloPagarTest, ThePayableRowKeepsEveryColumnWithItsType) {
    // Each entry is a name, one blank and a type in the short form that the query below produces.
    // No blank may follow a comma, or the name cut out of that entry would be empty.
    const QString esperadas =
        "sequencial_titulo_pagar numeric(12),codigo_empresa numeric(12),codigo_empresa_local numeric(12),"
        "codigo_fornecedor numeric(12),codigo_cliente numeric(12),codigo_favorecido numeric(12),"
        "razao_social_favorecido varchar,tipo_pessoa_favorecido varchar(1),cnpj_cpf_favorecido varchar(18),"
        "id_conta_corrente_entidade numeric(12),sequencial_especie_titulo numeric(12),"
        "numero_titulo varchar(30),numero_titulo_banco varchar(30),documento varchar,origem varchar(1),"
        "sequencial_nota_entrada numeric(12),sequencial_tributacao_entrada numeric(12),"
        "id_contrato numeric(12),id_contrato_cambio numeric(12),id_cte_viagem numeric(12),"
        "id_boletim_ocorrencia_dev numeric(12),id_boletim_ocorrencia_gnre numeric(12),"
        "id_adiantamento_fornecedor numeric(12),sequencial_romaneio numeric(12),codigo_empenho numeric(12),"
        "codigo_objeto_custo numeric(12),codigo_representante numeric(12),codigo_indice numeric(12),"
        "usuario_criacao varchar(30),codigo_usuario numeric(12),data_criacao timestamp(0),"
        "data_emissao timestamp(0),data_vencimento_original timestamp(0),data_vencimento timestamp(0),"
        "data_desconto timestamp(0),data_baixa timestamp(0),data_fechamento_cambio timestamp(0),"
        "valor numeric(15,2),valor_pago numeric(15,2),valor_documento numeric(15,2),"
        "valor_carteira numeric(15,2),taxa_boleto numeric(15,2),valor_fechamento_cambio numeric(15,2),"
        "valor_juros numeric(15,2),multa numeric(15,2),mora_diaria numeric(15,2),juros_multa numeric(15,2),"
        "juros_mora numeric(15,2),desconto numeric(15,2),tipo_desconto varchar(1),"
        "desconto_diario numeric(15,2),abatimento numeric(15,2),despesas numeric(15,2),"
        "situacao_aprovacao varchar(1),usuario_aprovacao_pagto varchar(30),"
        "data_aprovacao_pagto timestamp(0),modalidade_pagamento varchar(2),codigo_banco numeric(12),"
        "campo_livre varchar(25),codigo_banco_fornecedor numeric(12),codigo_agencia_fornecedor varchar(10),"
        "digito_agencia_fornecedor varchar(2),conta_corrente_fornecedor varchar(20),"
        "digito_conta_fornecedor varchar(2),tipo_documento varchar(2),finalidade_doc varchar(5),"
        "tipo_conta varchar(2),instrucao varchar,carteira varchar(5),fator_vencimento varchar(4),"
        "digito_codigo_barra varchar(1),nosso_numero varchar(20),ano_nosso_numero numeric(4),"
        "observacao_pagfor varchar,observacao varchar(4000),status_pagfor varchar(2),"
        "data_baixa_pagfor timestamp(0),compra_gado_aprovada numeric(1),usuario_baixa varchar(30),"
        "codigo_tipo_baixa numeric(12),justificativa varchar,pedido_cheque numeric(1),"
        "finalidade_cheque varchar,finalidade_titulo varchar,numero_recno_dataflex numeric(12),"
        "usuario_redirecionamento varchar(30),data_redirecionamento timestamp(0),"
        "data_integracao timestamp(0),data_envio timestamp(0),excluir_fluxo_caixa numeric(1),"
        "id_integracao_contabil numeric(12),titulo_icms_frete numeric(1),"
        "pagamento_antecipado_liberado numeric(1)";
    QStringList colunas;
    // A type such as numeric(15,2) is split at its own comma too, into "numeric(15" and "2)". The
    // spare "2)" matches no column name in the query.
    for (const QString& c : esperadas.split(QLatin1Char(',')))
        colunas << c.section(QLatin1Char(' '), 0, 0);
    // The replacements bring the catalogue's spelling to the short one: character varying(18)
    // becomes varchar(18), timestamp(0) loses its time zone words and numeric(12,0) becomes
    // numeric(12). Only the listed names are fetched, so an additional column does not fail the
    // test, while a missing or retyped one does.
    const QString reais = Scalar(
        QStringLiteral(
            "SELECT string_agg(a.attname || ' ' || replace(replace(replace(format_type(a.atttypid, "
            "a.atttypmod), "
            "'character varying', 'varchar'), ' without time zone', ''), ',0)', ')'), ',' ORDER BY a.attnum) "
            "FROM pg_attribute a WHERE a.attrelid = 'xelpa_fin.titulo_pagar'::regclass AND a.attnum > 0 AND "
            "NOT "
            "a.attisdropped AND a.attname = ANY (string_to_array('%1', ','))")
            .arg(colunas.join(QLatin1Char(','))));
    // Both texts are cut in the same way, so the pieces of a type with decimals still match each
    // other.
    QStringList a = esperadas.split(QLatin1Char(',')), b = reais.split(QLatin1Char(','));
    // Sorting both lists leaves the order of the columns in the table out of the comparison.
    a.sort();
    b.sort();
    EXPECT_EQ(b, a);
}

} // namespace
