// "Desfazer Faturamento" on the load page: which selected invoices may be undone, the questions,
// and each ticked order undone in the database (no webhook resource is configured here).
#include "edocs/eDoc/U_eDoc.h"

#include "ConsoleRomaneioTest.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace edocs;

namespace {

const QString kPergunta = QStringLiteral("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?");
// Follows kPergunta when a re-delivery order of the load was left unticked; a No here stops the
// undo even after a Yes to the first question.
const QString kPerguntaReentrega = QStringLiteral(
    "Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. Deseja continuar?");
const QString kSomenteDigitacao =
    QStringLiteral("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!");

// Each test starts from a load whose five orders are all invoiced ('F') and reads the orders back
// from the database after pressing the button. Invoice, order and outbound invoice share their
// last digit, so ticking 7102 concerns order 9102.
class DesfazerTest : public documentostest::ConsoleRomaneioTest {
protected:
    void SetUp() override {
        ConsoleRomaneioTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested here
        // before the script touches the database.
        if (IsSkipped())
            return;
        // Load 601, one invoice per order 9101..9104: 7101 authorised, 7102 authorised for an invoiced
        // sales order, 7103 in typing, 7104 authorised for a re-delivery order; 7105 authorised for a
        // second re-delivery order.
        Script(QStringLiteral(R"(
INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, numero_documento, situacao, forma_emissao,
                                   nome_dest, valor_total, visualizar)
SELECT 7100 + g, 9901, 100 + g, CASE WHEN g = 3 THEN 'D' ELSE 'A' END, 1, 'Cliente ' || g, 10 * g, 1
  FROM generate_series(1, 5) g;
INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, sequencial_romaneio, situacao, redespacho)
SELECT 9100 + g, 9901, 601, 'F', CASE WHEN g >= 4 THEN 1 END FROM generate_series(1, 5) g;
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, sequencial_romaneio,
                                  sequencial_pedido, sequencial_pedido_faturado)
SELECT 8100 + g, 9901, 7100 + g, 601, 9100 + g, CASE WHEN g = 2 THEN 9000 END FROM generate_series(1, 5) g;
)"));
        // Comes after the script so that preparaRomaneio finds the load's invoices; if it returns
        // false, the fatal assertion in the helper keeps the test body from running.
        AbreRomaneio(601);
    }

    // One letter per order, sorted by order number, so "FFFAF" says that only 9104 was undone. The
    // filter is on the order numbers and not on the load, which keeps 9103 in the string after a
    // test moves it to load 602.
    QString Situacoes() {
        return Scalar(QStringLiteral("SELECT string_agg(situacao, '' ORDER BY sequencial_pedido) FROM "
                                     "xelpa_ven.pedido WHERE sequencial_pedido BETWEEN 9101 AND 9105"));
    }
};

} // namespace

TEST_F(DesfazerTest, TheListCarriesTheReDeliveryFlagsAndItsFormats) {
    EXPECT_EQ(form.v_sequencial_romaneio_selecionado, 601);
    EXPECT_EQ(form.Q_Romaneio->FieldByName(QStringLiteral("QTDE_REENTREGA")).AsInteger(), 2);
    EXPECT_EQ(form.Q_Romaneio->FieldByName(QStringLiteral("VALOR_TOTAL")).DisplayFormat.Text(), u"#,0.00");
    EXPECT_EQ(form.Q_Romaneio->FieldByName(QStringLiteral("PESO_BRUTO")).DisplayFormat.Text(), u"#,0.000");
}

// One invoice that may not be undone refuses the whole selection: 7102 and 7103 each pass, but
// adding 7101 brings the refusal. In the allowed cases the first question is answered No, so no
// order changes and the cases stay independent.
TEST_F(DesfazerTest, OnlyTypingInvoicedOrdersOrReDeliveriesMayBeUndone) {
    const struct {
        std::initializer_list<int> notas;
        const char* recusa; // empty: allowed, the question follows
    } casos[] = {
        {{}, "Selecione uma nota para prosseguir!"},
        {{7101}, "Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"},
        {{7102}, ""},
        {{7103}, ""},
        {{7104, 7105}, ""},
        {{7102, 7103, 7101}, "Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"},
    };
    for (const auto& c : casos) {
        Marca(c.notas);
        if (*c.recusa)
            dialogs.Expect(QString::fromUtf8(c.recusa), ui::mrOk);
        else
            dialogs.Expect(kPergunta, ui::mrNo);
        form.btnDesfazer->click();
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << c.recusa;
    }
    EXPECT_EQ(Situacoes(), u"FFFFF") << "nothing was undone";
}

TEST_F(DesfazerTest, AReDeliveryLeftUntickedIsAskedAbout) {
    Marca({7104});
    dialogs.Expect(kPergunta, ui::mrYes).Expect(kPerguntaReentrega, ui::mrNo);
    form.btnDesfazer->click();
    EXPECT_EQ(Situacoes(), u"FFFFF");

    dialogs.Expect(kPergunta, ui::mrYes)
        .Expect(kPerguntaReentrega, ui::mrYes)
        .Expect(QStringLiteral("Processamento Concluído!"), ui::mrOk);
    form.btnDesfazer->click();
    EXPECT_EQ(Situacoes(), u"FFFAF");
}

TEST_F(DesfazerTest, EachTickedOrderIsUndoneAndAFailureKeepsTheOnesBefore) {
    // Both re-deliveries are ticked, so the second question must not come up.
    Marca({7102, 7103, 7104, 7105});
    dialogs.Expect(kPergunta, ui::mrYes).Expect(QStringLiteral("Processamento Concluído!"), ui::mrOk);
    form.btnDesfazer->click();
    EXPECT_EQ(Situacoes(), u"FAAAA");
    EXPECT_TRUE(form.btnEnvia->isEnabled()) << "the buttons are back";

    // Order 9103 moved to another load: its undo fails after 9102's was done.
    Sql(QStringLiteral("UPDATE xelpa_ven.pedido SET situacao = 'F'"));
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.pedido SET sequencial_romaneio = 602 WHERE sequencial_pedido = 9103"));
    Marca({7102, 7103, 7104, 7105});
    dialogs.Expect(kPergunta, ui::mrYes);
    // The handler is called directly because the exception has to reach the test, and Qt does not
    // support exceptions thrown through a signal's delivery, as click() would do.
    EXPECT_ANY_THROW(form.btnDesfazerClick());
    // 9102 keeps its undo, 9103 failed, and 9104 and 9105 were not reached.
    EXPECT_EQ(Situacoes(), u"FAFFF");
}
