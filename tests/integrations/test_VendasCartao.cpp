// The card sales of a send: the pre-authorisation rules (validity, status, amount), the walk that
// puts a failing NF-e back into processing and goes on, and the capture.
#include "integrations/VendasCartao.h"

#include "framework/U_XELPA_Banco.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

using namespace integrations;

namespace {

// The rules are judged at this fixed moment and not at the real time. The seeded validity dates
// depend on it: those ending on the 20th are still good, and the one ending on the 18th has
// expired. Change them together.
const QDateTime kAgora(QDate(2026, 12, 19), QTime(10, 0));

class VendasCartaoTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // The rows are written in a transaction that no test here commits. Other connections can't
        // see them, so the code under test has to be given `Db()`.
        Sql(QStringLiteral("BEGIN"));
        Sql(QStringLiteral("INSERT INTO xelpa_fin.cliente (codigo_cliente) VALUES (9701)"));
        // Kinds 972 and 973 each miss one half of the condition: 972 is a card without the
        // integration, 973 has the integration but is no card.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, tipo, tipo_integracao_api) "
            "VALUES (971, 'CT', 1), (972, 'CT', 0), (973, 'BL', 1)"));
        // Orders 9711 to 9715 by card through the integration; 9716 a card without it, 9717 a slip.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_cliente, id_especie_cobranca) VALUES "
            "(9711, 9701, 971), (9712, 9701, 971), (9713, 9701, 971), (9714, 9701, 971), (9715, 9701, 971), "
            "(9716, 9701, 972), (9717, 9701, 973)"));
        // One authorised NF-e per order of 100.00, and 9728 of order 9711 still in typing.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, especie, numero_documento, "
            "situacao, valor_total) SELECT 9720 + g, 1, 'NFe', 500 + g, 'A', 100.00 FROM generate_series(1, "
            "7) g "
            "UNION ALL SELECT 9728, 1, 'NFe', 508, 'D', 100.00"));
        // The row number ties the three tables together: for g = 1, outbound note 9731 joins NF-e
        // 9721 to order 9711. The extra note 9738 gives order 9711 a second invoice, the
        // unauthorised 9728.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, "
            "sequencial_pedido) SELECT 9730 + g, 1, 9720 + g, 9710 + g FROM generate_series(1, 7) g "
            "UNION ALL SELECT 9738, 1, 9728, 9711"));
        // 9711: the whole amount, status 7; 9712: one cent less, status 2; 9713: no 'F' history (an
        // 'A' row only); 9714: pending; 9715: expired yesterday. An older 'F' row of 9711 is not read.
        Sql(QStringLiteral("INSERT INTO xelpa_ven.historico_transacao_cartao (id_historico_transacao_cartao, "
                           "sequencial_pedido, operacao, data, vigencia_autorizacao, valor, status, "
                           "descricao_status) VALUES "
                           "(1, 9711, 'F', '2026-12-01', '2026-12-02', 1.00, 3, 'Negado'), "
                           "(2, 9711, 'F', '2026-12-18', '2026-12-20', 100.00, 7, 'Autorizado'), "
                           "(3, 9712, 'F', '2026-12-18', '2026-12-20', 99.99, 2, 'Pago'), "
                           "(4, 9713, 'A', '2026-12-18', '2026-12-20', 500.00, 7, 'Autorizado'), "
                           "(5, 9714, 'F', '2026-12-18', '2026-12-20', 500.00, 1, 'Pendente'), "
                           "(6, 9715, 'F', '2026-12-10', '2026-12-18', 500.00, 7, 'Autorizado')"));
        // List 1 is emptied first so that ids from an earlier use don't join in. It then gets all
        // eight invoices, including the three that the selection has to drop by itself.
        xelpa::LimpaClausulaIn(1);
        for (int id = 9721; id <= 9728; ++id)
            xelpa::InsereClausulaIn(1, id);
    }

    // The log callback marks each line by its tone: "R " for a failure, "G " for success and "B "
    // for the rest. The second callback just notes the id, so the invoice's row doesn't change in
    // the database. The callbacks hold `this` and must not outlive the test.
    AcompanhamentoVendas acompanhamento() {
        return {[this](const QString& texto, TomLog tom) {
                    linhas << (tom == TomLog::Falha     ? QStringLiteral("R ")
                               : tom == TomLog::Sucesso ? QStringLiteral("G ")
                                                        : QStringLiteral("B ")) +
                                  texto;
                },
                [this](qint64 id) { emProcessamento << id; },
                [] {
                    return kAgora;
                }};
    }
    // One function serves both calls of the checkout, so `pedidos` tells which orders were asked
    // about, but not through which call. The order given as `recusaPedido` is refused with a fixed
    // text; without an argument every seeded order gets "OK".
    CheckoutVendas checkout(QString recusaPedido = {}) {
        auto responde = [this, recusaPedido](const QString& pedido, QString&) {
            pedidos << pedido;
            return pedido == recusaPedido ? QStringLiteral("Pedido não encontrado no checkout")
                                          : QStringLiteral("OK");
        };
        return {responde, responde};
    }

    QStringList linhas;
    QList<qint64> emProcessamento;
    QStringList pedidos;
};

} // namespace

// Of the eight listed, 9726 drops out for a card without the integration, 9727 for not being a
// card, and 9728 for its state 'D', although its order 9711 is a valid one.
TEST_F(VendasCartaoTest, SoAsNotasAutorizadasDeCartaoIntegradoSaoVisitadas) {
    QList<qint64> ids;
    for (const VendaCartao& v : VendasCartaoSelecionadas(Db()))
        ids << v.idNotaFiscal;
    EXPECT_EQ(ids, (QList<qint64>{9721, 9722, 9723, 9724, 9725}));
    const VendaCartao primeira = VendasCartaoSelecionadas(Db()).first();
    EXPECT_EQ(primeira.documento, u"NFe 501");
    EXPECT_EQ(primeira.sequencialPedido, 9711);
    EXPECT_EQ(primeira.valorTotal, core::Decimal::FromString("100.00"));
}

// Checks the rule by itself, without database or checkout. An empty text means that the sale
// passes; otherwise the text is the reason shown to the user.
TEST_F(VendasCartaoTest, ARegraDaPreAutorizacao) {
    VendaCartao venda;
    venda.sequencialPedido = 42;
    venda.valorTotal = core::Decimal::FromString("100.00");
    // The base case sits right at the amount limit: the authorised value equals the invoice total.
    PreAutorizacaoCartao valida{kAgora.addDays(1), 7, QStringLiteral("Autorizado"),
                                core::Decimal::FromString("100.00")};
    struct Caso {
        const char* nome;
        PreAutorizacaoCartao pre;
        QString recusa;
    };
    // Changes a copy of the valid case, so each entry built with it differs just in what its
    // function sets.
    auto com = [&](auto muda) {
        PreAutorizacaoCartao p = valida;
        muda(p);
        return p;
    };
    // The entries pin both sides of the limits: validity equal to the present moment passes and
    // one second less is expired; 100.00 passes and 99.99 does not. Status 7 and status 2 both
    // pass. A default record, as for an order without history, is reported as expired.
    const Caso casos[] = {
        {"o total exato passa", valida, {}},
        {"pago também passa", com([](auto& p) { p.status = 2; }), {}},
        {"até o último instante", com([](auto& p) { p.vigencia = kAgora; }), {}},
        {"um centavo a menos", com([](auto& p) { p.valor = core::Decimal::FromString("99.99"); }),
         QStringLiteral("O Valor da Nota Fiscal (100,00) ultrapassa o valor Pré Autorizado no Cartão de "
                        "Crédito (99,99)")},
        {"sem histórico", PreAutorizacaoCartao{},
         QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido 42 expirou!")},
        {"vencida", com([](auto& p) { p.vigencia = kAgora.addSecs(-1); }),
         QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido 42 expirou!")},
        {"pendente", com([](auto& p) { p.status = 1, p.descricaoStatus = QStringLiteral("Pendente"); }),
         QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido 42 está com status (Pendente)")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RecusaPreAutorizacao(venda, c.pre, kAgora), c.recusa) << c.nome;
    // Thousands are grouped.
    venda.valorTotal = core::Decimal::FromString("1234567.8");
    // The total now exceeds the 100.00 authorised, so the refusal quotes it. The value 1234567.8
    // also shows that two decimals are written.
    EXPECT_TRUE(RecusaPreAutorizacao(venda, valida, kAgora).contains(u"(1.234.567,80)"));
}

TEST_F(VendasCartaoTest, AVerificacaoPoeEmProcessamentoQuemFalhaESegue) {
    // The checkout does not know order 9711: its NF-e goes back to 'P' with the checkout's text.
    validarPreAutorizacoesCartao(Db(), checkout(QStringLiteral("9711")), acompanhamento());
    // A refusal doesn't stop the walk: the checkout is asked about the four remaining orders as
    // well.
    EXPECT_EQ(pedidos, (QStringList{"9711", "9712", "9713", "9714", "9715"}));
    // The five fail for different reasons: 9711 at the checkout, 9712 by one cent, 9713 for having
    // no 'F' row, 9714 by status and 9715 by date.
    EXPECT_EQ(emProcessamento, (QList<qint64>{9721, 9722, 9723, 9724, 9725}));
    EXPECT_EQ(linhas,
              (QStringList{
                  "B Integração Vendas Cartão - Consultando Pagamento ...NFe 501",
                  "R Pedido não encontrado no checkout",
                  "B Integração Vendas Cartão - Consultando Pagamento ...NFe 502",
                  "R O Valor da Nota Fiscal (100,00) ultrapassa o valor Pré Autorizado no Cartão de "
                  "Crédito (99,99)",
                  "B Integração Vendas Cartão - Consultando Pagamento ...NFe 503",
                  "R A Pré Autorização do Cartão de Crédito do Pedido 9713 expirou!",
                  "B Integração Vendas Cartão - Consultando Pagamento ...NFe 504",
                  "R A Pré Autorização do Cartão de Crédito do Pedido 9714 está com status (Pendente)",
                  "B Integração Vendas Cartão - Consultando Pagamento ...NFe 505",
                  "R A Pré Autorização do Cartão de Crédito do Pedido 9715 expirou!",
              }));

    // With the checkout answering, order 9711 (whole amount, status 7) passes silently.
    linhas.clear();
    // The lists grow from one run to the next, so they are emptied before the second walk is
    // compared.
    emProcessamento.clear();
    validarPreAutorizacoesCartao(Db(), checkout(), acompanhamento());
    EXPECT_FALSE(emProcessamento.contains(9721));
    EXPECT_EQ(linhas.first(), u"B Integração Vendas Cartão - Consultando Pagamento ...NFe 501");
    // The second line already belongs to the next invoice, which proves that NFe 501 wrote nothing
    // after its opening line.
    EXPECT_TRUE(linhas.at(1).startsWith(u"B Integração Vendas Cartão - Consultando Pagamento ...NFe 502"));
}

// The capture doesn't repeat the pre-authorisation rules: orders 9712, 9714 and 9715, refused by
// the check above, are captured here, and the one invoice put into processing is that of the
// refused order 9713.
TEST_F(VendasCartaoTest, ACapturaDeCadaVendaEUmaFalhaQueEncerra) {
    capturarVendasCartao(Db(), checkout(QStringLiteral("9713")), acompanhamento());
    EXPECT_EQ(emProcessamento, (QList<qint64>{9723}));
    EXPECT_EQ(linhas.mid(0, 4),
              (QStringList{"B Integração Vendas Cartão - Atualizando valor da transação ...NFe 501",
                           "G Integração Vendas Cartão - Transação OK",
                           "B Integração Vendas Cartão - Atualizando valor da transação ...NFe 502",
                           "G Integração Vendas Cartão - Transação OK"}));
    // Two lines per sale put NFe 503 at positions 4 and 5, the second being its failure. Five
    // sales make the 10 lines checked next.
    EXPECT_EQ(linhas.at(5), u"R Pedido não encontrado no checkout");
    EXPECT_EQ(linhas.size(), 10);

    // A failure to put the NF-e into processing ends the walk with its error.
    pedidos.clear();
    // Keeps the log and the clock and replaces the callback that runs after a refusal, so the
    // error is raised while the first failure is being handled.
    AcompanhamentoVendas falha = acompanhamento();
    falha.emProcessamento = [](qint64) {
        throw core::Exception(QStringLiteral("Problemas ao setar a NFe em processamento"));
    };
    EXPECT_THROW(capturarVendasCartao(Db(), checkout(QStringLiteral("9711")), falha), core::Exception);
    // The walk stopped at the first order; the other four were never sent to the checkout.
    EXPECT_EQ(pedidos, (QStringList{"9711"}));
}
