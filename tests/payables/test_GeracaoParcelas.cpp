// The instalments of a payable: the numbers, due dates, values and cost lines as tables; the
// generation on the demo (one unit of work, the numbers locked and checked before anything is
// written, the invoice's remainder, forecasts); the generator opened from the payable editor; and
// the read-only list of an invoice's payables.
#include "payables/PortaEditorNota.h"
#include "payables/Titulo_Pagar_Detalhe/AbasTitulosRelacionados.h"
#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe_p.h"
#include "payables/Titulo_Pagar_Parcelas/GeracaoParcelas.h"
#include "payables/Titulo_Pagar_Parcelas/U_GerarParcelasContasPagar.h"
#include "payables/Titulo_Pagar_Vencimentos/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/ModalRunner.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/RowPicture.h"
#include "support/TestOutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using core::Decimal;
using payables::PrazoParcelas;

// Parsing from text keeps expected cents exact; a floating literal such as 33.33 has no exact
// binary form.
Decimal D(const char* s) {
    return Decimal::FromString(s);
}

// An empty list gives an empty vector; otherwise the order given is kept, which the cost tests
// rely on because the last line is the one that absorbs the difference.
std::vector<Decimal> Ds(std::initializer_list<const char*> valores) {
    std::vector<Decimal> r;
    for (const char* v : valores)
        r.push_back(D(v));
    return r;
}

// ------------------------------------------------------------------ the rules as tables

TEST(NumerosDasParcelas, TheNumberIsReadAsPrefixPartAndSuffixAndThePartCountsOn) {
    // The expected prefix, part and suffix come from the cut itself, and `numeros` holds the two
    // numbers that follow `origem`, never `origem` itself.
    struct Caso {
        const char* origem;
        const char* prefixo;
        const char* parte;
        const char* sufixo;
        QStringList numeros;
    };
    // "1234-1/3" cuts into 1234, 1 and 3, and counting the part on gives 1234-2/3. With no
    // separator the whole text is the part, so the prefix is empty but its "-" is still written:
    // "-1235". A part that is not a number counts from 1 ("NF-A" gives NF-1), while an empty part
    // already counts as 1, so "NF-" goes on to NF-2.
    const Caso casos[] = {
        {"1234-1", "1234", "1", "", {"1234-2", "1234-3"}},
        {"1234/2", "1234", "2", "", {"1234-3", "1234-4"}},
        {"1234-1/3", "1234", "1", "3", {"1234-2/3", "1234-3/3"}},
        {"1234", "", "1234", "", {"-1235", "-1236"}},
        {"NF-A", "NF", "A", "", {"NF-1", "NF-2"}},
        // Nothing after the separator, or no number at all: the part is 1.
        {"NF-", "NF", "1", "", {"NF-2", "NF-3"}},
        {"", "", "1", "", {"-2", "-3"}},
        // Only the first two separators cut; the rest stays in the suffix, "/" read as "-".
        {"138018-3/1/2", "138018", "3", "1-2", {"138018-4/1-2", "138018-5/1-2"}},
    };
    for (const Caso& c : casos) {
        const payables::NumeroTituloDecomposto d =
            payables::DecompoeNumeroTitulo(QString::fromUtf8(c.origem));
        EXPECT_EQ(d.prefixo, QString::fromUtf8(c.prefixo)) << c.origem;
        EXPECT_EQ(d.parte, QString::fromUtf8(c.parte)) << c.origem;
        EXPECT_EQ(d.sufixo, QString::fromUtf8(c.sufixo)) << c.origem;
        EXPECT_EQ(payables::NumerosDasParcelas(QString::fromUtf8(c.origem), 2), c.numeros) << c.origem;
    }
}

TEST(VencimentosDasParcelas, TheThreeModes) {
    // `passo` is the step in days and `dia` the typed day of the month; a `dia` of 0 stands for no
    // day typed. Each mode reads just its own input, which is why the fixed date row can carry a
    // step of 30 and still repeat the start.
    struct Caso {
        const char* nome;
        PrazoParcelas prazo;
        QDate inicio;
        int passo;
        int dia;
        QList<QDate> datas;
    };
    // With the 30-day step the first instalment is already one step after the start: 10/01 plus
    // 30, 60 and 90 days is 09/02, 11/03 and 10/04. In the day mode a short month must not shorten
    // the ones after it: a start on 31/01 gives 28/02 and then 31/03, where stepping from the
    // previous date would give 28/03.
    const Caso casos[] = {
        {"30 days from 10/01 of a common year",
         PrazoParcelas::ProjecaoDias,
         QDate(2025, 1, 10),
         30,
         0,
         {QDate(2025, 2, 9), QDate(2025, 3, 11), QDate(2025, 4, 10)}},
        {"a fixed date",
         PrazoParcelas::DataFixa,
         QDate(2025, 1, 10),
         30,
         0,
         {QDate(2025, 1, 10), QDate(2025, 1, 10), QDate(2025, 1, 10)}},
        {"the typed day of each following month",
         PrazoParcelas::DiaFixo,
         QDate(2025, 1, 10),
         0,
         5,
         {QDate(2025, 2, 5), QDate(2025, 3, 5), QDate(2025, 4, 5)}},
        {"day 31 in shorter months is their last day",
         PrazoParcelas::DiaFixo,
         QDate(2025, 1, 10),
         0,
         31,
         {QDate(2025, 2, 28), QDate(2025, 3, 31), QDate(2025, 4, 30)}},
        {"day 30 in a leap February",
         PrazoParcelas::DiaFixo,
         QDate(2024, 1, 10),
         0,
         30,
         {QDate(2024, 2, 29), QDate(2024, 3, 30), QDate(2024, 4, 30)}},
        {"no day typed: the start's day",
         PrazoParcelas::DiaFixo,
         QDate(2025, 11, 15),
         0,
         0,
         {QDate(2025, 12, 15), QDate(2026, 1, 15), QDate(2026, 2, 15)}},
        {"no day typed, a start on the month's last day",
         PrazoParcelas::DiaFixo,
         QDate(2025, 1, 31),
         0,
         0,
         {QDate(2025, 2, 28), QDate(2025, 3, 31), QDate(2025, 4, 30)}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(payables::VencimentosDasParcelas(c.prazo, c.inicio, 3, c.passo, c.dia), c.datas) << c.nome;
}

TEST(ValoresDasParcelas, TheLastTakesWhatTheInvoiceStillLacks) {
    // `saldo` is what the invoice still lacks before these instalments; nullopt means that there
    // is no invoice to complete, so each instalment keeps `valor`.
    struct Caso {
        const char* nome;
        int n;
        const char* valor;
        std::optional<Decimal> saldo;
        std::vector<Decimal> valores;
    };
    // The last value is the balance less the instalments before it: with 600 lacking and two of
    // 250 it is 600 - 250 = 350. When that leaves nothing, as in 400 - 500 = -100, the last keeps
    // the plain 250 and the sum goes past the balance.
    const Caso casos[] = {
        {"3 of 250, invoice 1000 with one of 250", 3, "250.00", D("750.00"),
         Ds({"250.00", "250.00", "250.00"})},
        {"1 of 250, the same invoice", 1, "250.00", D("750.00"), Ds({"750.00"})},
        {"2 of 250, 600 lacking", 2, "250.00", D("600.00"), Ds({"250.00", "350.00"})},
        {"nothing left for the last", 3, "250.00", D("400.00"), Ds({"250.00", "250.00", "250.00"})},
        {"no invoice", 2, "250.00", std::nullopt, Ds({"250.00", "250.00"})},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(payables::ValoresDasParcelas(c.n, D(c.valor), c.saldo), c.valores) << c.nome;
}

TEST(CustosDaParcela, TheLastLineAbsorbsTheDifferenceAndNeverGoesNegative) {
    // `linhas` are the source's cost lines and `valor` the value of the copy, which `custos` must
    // add up to whenever there is a line to carry it.
    struct Caso {
        const char* nome;
        std::vector<Decimal> linhas;
        const char* valor;
        std::vector<Decimal> custos;
    };
    // Normally all lines but the last are copied as they are and the last is the rest: 750 - 600 =
    // 150. For 250 the rest would be 250 - 600 = -350, so the lines are scaled instead: 250 * 600
    // / 1000 = 150 and 250 * 400 / 1000 = 100. The thirds of 100 agree with rounding the running
    // total, 33.33, 66.67 and 100.00, which puts the odd cent on the middle line.
    const Caso casos[] = {
        {"600 and 400 of 1000, a copy of 750", Ds({"600.00", "400.00"}), "750.00", Ds({"600.00", "150.00"})},
        {"a copy of more than the lines", Ds({"600.00", "400.00"}), "1200.00", Ds({"600.00", "600.00"})},
        // The last would be -350: every line takes its share instead.
        {"a copy of 250", Ds({"600.00", "400.00"}), "250.00", Ds({"150.00", "100.00"})},
        {"shares in cents add up to the value", Ds({"100.00", "100.00", "100.00"}), "100.00",
         Ds({"33.33", "33.34", "33.33"})},
        {"one line", Ds({"1000.00"}), "250.00", Ds({"250.00"})},
        {"no lines", {}, "250.00", {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(payables::CustosDaParcela(c.linhas, D(c.valor)), c.custos) << c.nome;
}

// ------------------------------------------------------------------ on the demo

class ParcelasTest : public registro::DemoTest {
protected:
    // The list owns the editor, so the plain pointer is cleared before the list is destroyed. The
    // invoice port is reset because the callback installed by NovoTitulo holds a raw pointer to
    // the fixture's query, which dies with the fixture. All of this comes before the base fixture
    // takes its own part down.
    void TearDown() override {
        editor = nullptr;
        lista.reset();
        payables::DefinePortaEditorNota({});
        DemoTest::TearDown();
    }

    // Payable 1 becomes "PARC-1" of `valor`, the only payable of invoice 1 of total `total`, with
    // cost lines of the values given (copies of its demo line).
    void Origem(const char* valor, const char* total, std::initializer_list<const char*> linhas) {
        // Detaching the other payables makes the invoice's balance exactly `total` less `valor`,
        // the figure from which the tests work out the last instalment.
        Sql("UPDATE xelpa_fin.titulo_pagar SET sequencial_nota_entrada = NULL WHERE sequencial_nota_entrada "
            "= 1 "
            "AND sequencial_titulo_pagar <> 1");
        // The number PARC-1 makes the generated ones PARC-2, PARC-3 and so on, which is what
        // Parcelas and Custos search for.
        Sql(QStringLiteral("UPDATE xelpa_fin.titulo_pagar SET numero_titulo = 'PARC-1', valor = %1 WHERE "
                           "sequencial_titulo_pagar = 1")
                .arg(QLatin1String(valor)));
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET valor_total = %1 WHERE sequencial_nota_entrada = 1")
                .arg(QLatin1String(total)));
        // The first cost line serves as the model for the commitment, cost object and origin
        // codes, so the new lines refer to codes that the demo data already uses.
        const int modelo = Conta("SELECT min(id_custo_titulo_pagar) FROM xelpa_fin.custo_titulo_pagar WHERE "
                                 "sequencial_titulo_pagar = 1");
        ASSERT_GT(modelo, 0);
        for (const char* linha : linhas)
            Sql(QStringLiteral("INSERT INTO xelpa_fin.custo_titulo_pagar (id_custo_titulo_pagar, "
                               "sequencial_titulo_pagar, codigo_empenho, codigo_objeto_custo, valor, origem) "
                               "SELECT nextval('xelpa_fin.sq_custo_titulo_pagar'), 1, codigo_empenho, "
                               "codigo_objeto_custo, %1, origem FROM xelpa_fin.custo_titulo_pagar "
                               "WHERE id_custo_titulo_pagar = %2")
                    .arg(QLatin1String(linha))
                    .arg(modelo));
        // The model goes last because each INSERT above selects from it. Left in place, it would
        // be copied to every instalment as one more cost line. The copies take rising sequence
        // values, so ordering by id returns them in the order they were given.
        Sql(QStringLiteral("DELETE FROM xelpa_fin.custo_titulo_pagar WHERE id_custo_titulo_pagar = %1")
                .arg(modelo));
        // This user is the one that the first generation test expects to find as creator of the
        // copies.
        Sessao(1, QStringLiteral("XELPA_DEMO"));
    }
    // The request shared by most tests: `n` instalments of payable 1, 30 days apart from
    // 10/01/2025, so due on 09/02, 11/03 and 10/04. A test for another mode changes the returned
    // copy.
    static payables::PedidoParcelas Pedido(int n) {
        payables::PedidoParcelas p;
        p.chaveOrigem = core::Chave(1);
        p.quantidade = n;
        p.prazo = PrazoParcelas::ProjecaoDias;
        p.inicio = QDate(2025, 1, 10);
        p.passoDias = 30;
        return p;
    }
    // The instalments made from payable 1: "number due-date value origin" each, in key order.
    QString Parcelas() {
        // Payable 1 is itself PARC-1 and has to be excluded by key. A row with a null due date
        // turns its whole text null and string_agg skips it; with no rows at all the result is
        // null, which the rollback test compares with an empty string.
        return Scalar(
            "SELECT string_agg(numero_titulo || ' ' || to_char(data_vencimento, 'DD/MM/YYYY') || ' ' || "
            "valor || ' ' || origem, ', ' ORDER BY sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar "
            "WHERE numero_titulo LIKE 'PARC-%' AND sequencial_titulo_pagar <> 1");
    }
    // Their cost lines: the values of each instalment's lines, instalments separated by "|".
    QString Custos() {
        // The inner query joins the lines of one payable in id order and the outer one joins the
        // payables in key order. Because of the inner join, an instalment without cost lines would
        // be missing from the text rather than show as an empty part.
        return Scalar(
            "SELECT string_agg(l, '|' ORDER BY k) FROM (SELECT t.sequencial_titulo_pagar k, "
            "string_agg(c.valor::text, ' ' ORDER BY c.id_custo_titulo_pagar) l FROM "
            "xelpa_fin.titulo_pagar t JOIN xelpa_fin.custo_titulo_pagar c USING (sequencial_titulo_pagar) "
            "WHERE t.numero_titulo LIKE 'PARC-%' AND t.sequencial_titulo_pagar <> 1 GROUP BY 1) x");
    }
    // The message of the generation's refusal, "" when it passes.
    static QString Recusa(const std::function<void()>& acao) {
        // Just the generator's refusal is turned into text; any other exception passes through and
        // fails the test. A generation that wrongly succeeds returns "", which cannot equal the
        // expected message.
        try {
            acao();
        } catch (const payables::RecusaParcelas& r) {
            return r.Message();
        }
        return {};
    }

    // Held by the fixture rather than by a test body, so that TearDown can destroy the forms
    // before the base fixture ends.
    std::unique_ptr<payables::TF_Titulo_Pagar> lista;
    payables::TF_Titulo_Pagar_Detalhe* editor = nullptr; // owned by the list
};

// The same source is generated twice, and the rollback in between frees PARC-2 for the second run.
TEST_F(ParcelasTest, ThreeOf250OnAnInvoiceOf1000AndOneTakingTheRemainder) {
    Origem("250.00", "1000.00", {"150.00", "100.00"});
    {
        // One instalment takes what the invoice lacks.
        db::UnitOfWork unit;
        // The invoice lacks 1000 - 250 = 750, and a single instalment is also the last, so it
        // takes all 750 instead of the source's 250. Its first cost line stays 150 and the last
        // becomes 750 - 150 = 600.
        const payables::ParcelasGeradas um = payables::GeraParcelas(Pedido(1));
        EXPECT_TRUE(um.saldoNaUltima);
        EXPECT_EQ(Parcelas(), "PARC-2 09/02/2025 750.00 M");
        EXPECT_EQ(Custos(), "150.00 600.00");
        // The generation ran inside this outer unit, so rolling it back removes the instalment and
        // restores the balance of 750.
        unit.Rollback();
    }
    const payables::ParcelasGeradas r = payables::GeraParcelas(Pedido(3));
    EXPECT_EQ(Parcelas(),
              "PARC-2 09/02/2025 250.00 M, PARC-3 11/03/2025 250.00 M, PARC-4 10/04/2025 250.00 M");
    EXPECT_EQ(Custos(), "150.00 100.00|150.00 100.00|150.00 100.00");
    EXPECT_EQ(r.chaves.size(), 3u);
    // Three of 250 make exactly the 750 lacking; the last has the same value as the others, so no
    // remainder is reported.
    EXPECT_FALSE(r.saldoNaUltima);
    EXPECT_EQ(Scalar("SELECT valor FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = 1"), "250.00")
        << "the source keeps its value";
    // The copy keeps the source's invoice, supplier and species, and names its creator.
    EXPECT_EQ(
        Conta(
            "SELECT count(*) FROM xelpa_fin.titulo_pagar t JOIN xelpa_fin.titulo_pagar o ON "
            "o.sequencial_titulo_pagar = 1 WHERE t.numero_titulo LIKE 'PARC-%' AND t.sequencial_titulo_pagar "
            "<> 1 AND t.sequencial_nota_entrada = o.sequencial_nota_entrada AND t.codigo_fornecedor = "
            "o.codigo_fornecedor AND t.sequencial_especie_titulo = o.sequencial_especie_titulo AND "
            "t.data_emissao = o.data_emissao AND t.usuario_criacao = 'XELPA_DEMO' AND "
            "t.data_vencimento_original = t.data_vencimento"),
        3);
}

TEST_F(ParcelasTest, TheCostLinesOfACopyNeverGoNegative) {
    // Source of 1000 with lines 600 and 400; the invoice lacks 250: the copy is of 250.
    Origem("1000.00", "1250.00", {"600.00", "400.00"});
    // Asking for one instalment is what makes the copy 250: it is the last, so it takes 1250 -
    // 1000 and not the source's 1000.
    payables::GeraParcelas(Pedido(1));
    EXPECT_EQ(Parcelas(), "PARC-2 09/02/2025 250.00 M");
    EXPECT_EQ(Custos(), "150.00 100.00") << "in proportion rather than 600 and -350";
}

// The clash is placed on the third of three numbers, so a generation that wrote as it checked
// would leave the first two behind.
TEST_F(ParcelasTest, ADuplicateNumberIsRefusedBeforeAnythingIsWritten) {
    Origem("250.00", "1000.00", {"250.00"});
    // The third number is taken by another payable of the same supplier, species and company.
    Sql("INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, "
        "sequencial_especie_titulo, numero_titulo, origem, valor) SELECT "
        "nextval('xelpa_fin.sq_titulo_pagar'), "
        "codigo_empresa, codigo_fornecedor, sequencial_especie_titulo, 'PARC-4', 'D', 10.00 "
        "FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = 1");
    // Taken after the conflicting row is inserted, so that the picture covers nothing but what the
    // refused generation may have changed.
    const testsupport::RowPicture antes({"xelpa_fin.titulo_pagar", "xelpa_fin.custo_titulo_pagar"});
    EXPECT_EQ(
        Recusa([&] { payables::GeraParcelas(Pedido(3)); }),
        "Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, espécie e "
        "empresa!");
    EXPECT_TRUE(antes.Unchanged()) << "all instalments or none";
    // Two fit.
    payables::GeraParcelas(Pedido(2));
    // The balance is 750 and the first takes 250, which leaves 500. The conflicting PARC-4 is
    // still in the table but does not appear here, since it was inserted without a due date.
    EXPECT_EQ(Parcelas(), "PARC-2 09/02/2025 250.00 M, PARC-3 11/03/2025 500.00 M")
        << "the last takes what the invoice lacks";
}

TEST_F(ParcelasTest, TheNumbersStayLockedUntilTheGenerationsTransactionEnds) {
    Origem("250.00", "1000.00", {"250.00"});
    // The filter on pg_backend_pid counts the locks of the session that runs the query, so the
    // check holds only while the generation uses that same connection.
    const QString travas = QStringLiteral(
        "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()");
    {
        db::UnitOfWork unit;
        // Three instalments mean three numbers, PARC-2 to PARC-4, and one advisory lock for each.
        payables::GeraParcelas(Pedido(3));
        EXPECT_EQ(Conta(travas), 3) << "one lock per supplier and number, held by the caller's unit";
        unit.Rollback();
    }
    // The locks belong to the transaction, so its end releases them without an explicit unlock.
    // Until then, another session asking for the same lock has to wait.
    EXPECT_EQ(Conta(travas), 0);
    EXPECT_EQ(Parcelas(), QString()) << "a rolled back caller keeps none";
}

// Both forecast fields are missing at first, so the order of the messages also fixes the order of
// the checks: the local company before the emission date.
TEST_F(ParcelasTest, AForecastTakesItsOwnPlaceAndEmissionAndNoRemainder) {
    Origem("250.00", "1000.00", {"250.00"});
    payables::PedidoParcelas p = Pedido(2);
    p.previsao = true;
    EXPECT_EQ(Recusa([&] { payables::GeraParcelas(p); }), "É necessário informar a Empresa Local!  ");
    p.empresaLocal = 2;
    EXPECT_EQ(Recusa([&] { payables::GeraParcelas(p); }), "É necessário informar data de Emissão!  ");
    p.emissao = QDate(2025, 1, 5);
    // The fixed date puts both instalments on the start, 10/01; the 30-day step left over from
    // Pedido has no effect.
    p.prazo = PrazoParcelas::DataFixa;
    payables::GeraParcelas(p);
    // Without the forecast flag the second would have been 750 - 250 = 500. The origin changes as
    // well, to P instead of M.
    EXPECT_EQ(Parcelas(), "PARC-2 10/01/2025 250.00 P, PARC-3 10/01/2025 250.00 P") << "no remainder of 500";
    EXPECT_EQ(
        Conta("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE numero_titulo IN ('PARC-2', 'PARC-3') AND "
              "codigo_empresa_local = 2 AND data_emissao = '2025-01-05'"),
        2);
}

// ------------------------------------------------------------------ the dialog and the editor

TEST_F(ParcelasTest, TheDialogShowsTheFieldsOfEachModeAndReadsTheTypedDay) {
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    // The dialog is never shown here. isVisibleTo tells whether a field would be visible once the
    // dialog is, whereas isVisible would be false for all of them.
    payables::TF_GerarParcelasContasPagar g;
    g.Prepara(D("1250.5"), QDate(2025, 1, 10));
    EXPECT_EQ(g.Label7->text(), QStringLiteral("1.250,50"));
    EXPECT_EQ(g.TessumRadioGroup1->ItemIndex(), 2);
    EXPECT_TRUE(g.Edit2->isVisibleTo(&g));
    EXPECT_FALSE(g.edtDiaFixo->isVisibleTo(&g));
    // A real click runs the handlers that swap the fields, as it would for a user.
    g.TessumRadioGroup1->Button(1)->click();
    EXPECT_TRUE(g.edtDiaFixo->isVisibleTo(&g));
    EXPECT_FALSE(g.cxDateEdit1->isVisibleTo(&g));
    g.edtDiaFixo->setText(QStringLiteral("31"));
    g.Edit1->setText(QStringLiteral("3"));
    const payables::PedidoParcelas p = g.Pedido();
    EXPECT_EQ(p.quantidade, 3);
    EXPECT_EQ(p.prazo, PrazoParcelas::DiaFixo);
    EXPECT_EQ(p.diaFixo, 31);
    // The start given to Prepara is still sent although its date field is hidden in this mode; the
    // day mode needs it to know which month to count from.
    EXPECT_EQ(p.inicio, QDate(2025, 1, 10));
    g.TessumRadioGroup1->Button(0)->click();
    EXPECT_TRUE(g.cxDateEdit1->isVisibleTo(&g));
}

class ParcelasDoEditorTest : public ParcelasTest {
protected:
    // A new payable of invoice 1 numbered "NE-1" of 100.00, in the editor being shown; `driver`
    // works on it and leaves it.
    void NovoTitulo(const std::function<void(payables::TF_Titulo_Pagar_Detalhe&)>& driver) {
        // The session, the invoice query and the port are set up before the list and editor are
        // created, so the invoice is there whenever the editor asks for it.
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        m_nota = std::make_unique<db::Query>();
        m_nota->SQL().SetText(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, "
                                             "CODIGO_FORNECEDOR, CODIGO_CLIENTE, DATA_ENTRADA, "
                                             "VALOR_TOTAL, NOTA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, "
                                             "ESPECIE FROM XELPA_MAT.NOTA_ENTRADA WHERE "
                                             "SEQUENCIAL_NOTA_ENTRADA = 1"));
        m_nota->Open();
        // The callback keeps a raw pointer, so `m_nota` has to stay alive until TearDown clears
        // the port.
        payables::DefinePortaEditorNota({[nota = m_nota.get()] {
            return static_cast<db::DataSet*>(nota);
        }});
        lista = std::make_unique<payables::TF_Titulo_Pagar>();
        editor = static_cast<payables::TF_Titulo_Pagar_Detalhe*>(lista->F_Titulo_Pagar_Detalhe);
        lista->AbreTitulo(1);
        // Payable 1 is opened first and the insert then starts on that same dataset, so the new
        // record exists in memory only until something stores it.
        Titulo().Insert();
        Campo("NUMERO_TITULO").SetAsString(QStringLiteral("NE-1"));
        Campo("VALOR").SetAsBCD(D("100.00"));
        Campo("DATA_VENCIMENTO_ORIGINAL").SetAsDate(QDate(2025, 1, 10));
        Campo("DATA_VENCIMENTO").SetAsDate(QDate(2025, 1, 10));
        // The key is already assigned while the record is being inserted; it is kept so that a
        // test can tell whether the editor comes back to the same payable.
        chave = Campo("SEQUENCIAL_TITULO_PAGAR").AsInteger();
        editor->AtivaOuDesativa = true;
        // Registered before ShowModal, which does not return until the editor closes. For the same
        // reason `driver` can be captured by reference.
        modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
            testsupport::MostraAtiva(d);
            // Handles the pending show and focus events first, so the driver meets the editor as a
            // user would.
            QApplication::processEvents();
            driver(static_cast<payables::TF_Titulo_Pagar_Detalhe&>(d));
        });
        ui::ShowModal(editor);
    }
    db::Query& Titulo() { return *lista->Q_TituloPagar; }
    // Looks the field up again on each call, on the dataset's current record. After a generation
    // that record may be another payable.
    db::Field& Campo(const char* nome) { return Titulo().FieldByName(QLatin1String(nome)); }
    // Asks the database and not the editor's dataset, so a record that is still being inserted
    // counts as 0. The invoice filter leaves out conflicting rows that tests insert without an
    // invoice.
    int Armazenados(const char* numero) {
        return Conta(
            QStringLiteral("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE numero_titulo = '%1' AND "
                           "sequencial_nota_entrada = 1")
                .arg(QLatin1String(numero)));
    }
    // Drives the generator: `n` instalments, confirmed; `mensagem` is what follows the confirmation.
    void Gera(const char* n, const QString& mensagem) {
        // Only registers the driver; the caller opens the generator afterwards with b_parcela. The
        // arguments are captured by value because Gera has returned by the time this runs.
        modals.Drive(QStringLiteral("F_GerarParcelasContasPagar"), [=, this](QDialog& d) {
            auto& g = static_cast<payables::TF_GerarParcelasContasPagar&>(d);
            EXPECT_EQ(g.Edit1->text(), QStringLiteral("1"));
            // The value comes from the payable in the editor, 100.00, which has not been stored by
            // the test itself.
            EXPECT_EQ(g.Label7->text(), QStringLiteral("100,00"));
            EXPECT_TRUE(testsupport::SavePicture(g, QStringLiteral("payables"),
                                                 QStringLiteral("gerar_parcelas.png")));
            g.Edit1->setText(QLatin1String(n));
            // Both answers are queued before the click, since B_OK brings the messages up during
            // the click, in this order.
            dialogs.Expect(QStringLiteral("Confirma a criação das parcelas?"), ui::mrYes);
            dialogs.Expect(mensagem);
            g.B_OK->click();
            // Runs while the generator is still open. After it closes, the editor stores the
            // payable, and the state left by the generation could no longer be observed.
            if (depoisDoOK)
                depoisDoOK();
            g.B_Sair->click();
        });
    }
    // No message is queued, so leaving is expected to raise no question: the record on show is
    // stored and unchanged.
    void Sai(payables::TF_Titulo_Pagar_Detalhe& f) {
        f.B_Sair->click();
        EXPECT_FALSE(f.isVisible());
    }

    int chave = 0;
    // Optional step for Gera's driver, empty unless a test sets it; it has to be set before
    // b_parcela is clicked.
    std::function<void()> depoisDoOK;

private:
    // The dataset behind the port's callback, standing in for the invoice editor's open record.
    std::unique_ptr<db::Query> m_nota;
};

TEST_F(ParcelasDoEditorTest, GeneratingFromANewPayableStoresItFirstAndShowsTheLastInstalment) {
    NovoTitulo([&](payables::TF_Titulo_Pagar_Detalhe& f) {
        // Two instalments of NE-1 are NE-2 and NE-3, next to the source itself, so three payables
        // end up stored.
        Gera("2", QStringLiteral("Parcelas geradas com sucesso !"));
        f.b_parcela->click();
        EXPECT_EQ(Armazenados("NE-1"), 1) << "the source is stored with its instalments";
        EXPECT_EQ(Armazenados("NE-2"), 1);
        EXPECT_EQ(Armazenados("NE-3"), 1);
        EXPECT_EQ(Campo("NUMERO_TITULO").AsString(), QStringLiteral("NE-3")) << "the editor shows the last";
        EXPECT_EQ(Titulo().State(), db::DataSetState::Edit);
        // With the dialog's defaults the second instalment falls 60 days after 10/01/2025, which
        // is 11/03/2025.
        EXPECT_EQ(Campo("DATA_VENCIMENTO").AsDate(), QDate(2025, 3, 11));
        EXPECT_EQ(f.gerou_parcela, 1);
        Sai(f);
    });
}

TEST_F(ParcelasDoEditorTest, ClosingTheGeneratorWithoutGeneratingReopensTheSamePayableStored) {
    NovoTitulo([&](payables::TF_Titulo_Pagar_Detalhe& f) {
        // Leaves at once without B_OK, so no confirmation is queued.
        modals.Drive(QStringLiteral("F_GerarParcelasContasPagar"), [](QDialog& d) {
            static_cast<payables::TF_GerarParcelasContasPagar&>(d).B_Sair->click();
        });
        f.b_parcela->click();
        EXPECT_EQ(Armazenados("NE-1"), 1);
        EXPECT_EQ(Conta("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE numero_titulo LIKE 'NE-%'"), 1);
        // The stored payable is the very record that was being inserted, under the key it received
        // then, and not a second copy.
        EXPECT_EQ(Campo("SEQUENCIAL_TITULO_PAGAR").AsInteger(), chave);
        EXPECT_EQ(Titulo().State(), db::DataSetState::Edit);
        Sai(f);
    });
}

TEST_F(ParcelasDoEditorTest, AGenerationThatFailsLeavesNeitherThePayableNorAnyInstalment) {
    NovoTitulo([&](payables::TF_Titulo_Pagar_Detalhe& f) {
        // The second number is taken by a payable of the same supplier, species and company.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
                "codigo_fornecedor, sequencial_especie_titulo, numero_titulo, origem, valor) VALUES "
                "(nextval('xelpa_fin.sq_titulo_pagar'), %1, %2, %3, 'NE-3', 'D', 10.00)")
                .arg(Campo("CODIGO_EMPRESA").AsInteger())
                .arg(Campo("CODIGO_FORNECEDOR").AsInteger())
                .arg(Campo("SEQUENCIAL_ESPECIE_TITULO").AsInteger()));
        // NE-1 exists only in the editor at this point. An unchanged picture after the failure
        // therefore shows that neither it nor NE-2 remained in the database.
        const testsupport::RowPicture antes({"xelpa_fin.titulo_pagar", "xelpa_fin.custo_titulo_pagar"});
        // The captured locals are still alive when this runs, because the generator opens and
        // closes within the b_parcela click below.
        depoisDoOK = [&] {
            EXPECT_TRUE(antes.Unchanged()) << "the payable's store is undone with the generation";
            // The editor must go back to inserting along with the database; in the Edit state it
            // would take for stored a row that the rollback removed.
            EXPECT_EQ(Titulo().State(), db::DataSetState::Insert);
            EXPECT_EQ(Campo("NUMERO_TITULO").AsString(), QStringLiteral("NE-1"));
        };
        Gera("2", QStringLiteral("Operação não permitida! Já existe um título a pagar com este mesmo número, "
                                 "fornecedor, espécie e empresa!"));
        f.b_parcela->click();
        // Closed without generating: the payable alone is stored.
        EXPECT_EQ(Armazenados("NE-1"), 1);
        EXPECT_EQ(Armazenados("NE-2"), 0);
        Sai(f);
    });
}

TEST_F(ParcelasDoEditorTest, GeneratingWithoutAValueIsRefused) {
    NovoTitulo([&](payables::TF_Titulo_Pagar_Detalhe& f) {
        Campo("VALOR").Clear();
        dialogs.Expect(QStringLiteral("Valor deve ser digitado !"));
        // No driver is registered for the generator: the missing value has to stop the click
        // before that dialog opens.
        f.b_parcela->click();
        EXPECT_EQ(Titulo().State(), db::DataSetState::Insert);
        // The refusal leaves the insert pending, so leaving asks whether to save. Answering no
        // discards the payable, as the count after the editor closes confirms.
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        f.B_Sair->click();
    });
    EXPECT_EQ(Armazenados("NE-1"), 0);
}

// ------------------------------------------------------------------ the invoice payables list

TEST_F(ParcelasTest, TheInvoicesPayablesAreListedOnceWithOpenAndPaidAmounts) {
    // A partly paid payable of another invoice is tied to invoice 1 through its due dates; payable 1
    // is tied both ways.
    const int pago =
        Conta("SELECT min(sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar t WHERE codigo_empresa "
              "= 1 AND data_baixa IS NULL AND coalesce(sequencial_nota_entrada, 0) <> 1 AND "
              "xelpa_fin_pkg_titulo_pagar.valor_pago(t.sequencial_titulo_pagar) > 0");
    ASSERT_GT(pago, 0);
    // Payable 1 now reaches invoice 1 both by its own column and by this table, so a list that
    // merely added the two sources together would show it twice.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.vencimentos_nota (sequencial_nota_entrada, sequencial_titulo_pagar) "
            "VALUES (1, 1), (1, %1)")
            .arg(pago));
    // Clears the invoice from the other payables but not the rows just inserted, which leaves
    // exactly two payables tied to invoice 1.
    Origem("250.00", "1000.00", {"250.00"});
    // One string with the keys in the expected order, so that a single comparison catches a wrong
    // order, a repeated payable and a missing one.
    const QStringList esperadas = {
        Scalar("SELECT string_agg(sequencial_titulo_pagar::text, ',' ORDER BY data_emissao, data_vencimento, "
               "sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar IN (1, " +
               QString::number(pago) + ")")};

    lista = std::make_unique<payables::TF_Titulo_Pagar>();
    lista->AbreTitulo(1);
    payables::ContextoEditorTitulo contexto;
    contexto.lista = lista.get();
    payables::AbaNotaEntrada aba(contexto);
    aba.Abre();
    ASSERT_TRUE(aba.SpeedButton6->isEnabled());
    // Registered before the button is clicked, because the click does not return until the list
    // closes.
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada"), [&](QDialog& d) {
        auto& v = static_cast<payables::TF_Titulo_Pagar_Vencimentos_Notas_Entrada&>(d);
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Vencimentos da Nota de Entrada"));
        EXPECT_TRUE(testsupport::SavePicture(v, QStringLiteral("payables"),
                                             QStringLiteral("vencimentos_nota_entrada.png")));
        db::Query& q = *v.Q_VencimentosNotaEntrada;
        QStringList chaves;
        for (q.First(); !q.Eof(); q.Next()) {
            chaves << q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsString();
            const Decimal valor = q.FieldByName(QStringLiteral("VALOR")).AsBCD();
            const Decimal aberto = q.FieldByName(QStringLiteral("VALOR_ABERTO")).AsBCD();
            const Decimal liquidado = q.FieldByName(QStringLiteral("VALOR_LIQUIDADO")).AsBCD();
            // Decimal sums are exact, so open plus paid has to match the value to the cent on
            // every row.
            EXPECT_EQ(aberto + liquidado, valor);
            if (q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsInteger() == pago) {
                EXPECT_GT(liquidado, Decimal());
                EXPECT_GT(aberto, Decimal());
            } else {
                // The other row is payable 1: its origin is shown as a description instead of the
                // stored code, and its number is the one Origem gave it.
                EXPECT_EQ(q.FieldByName(QStringLiteral("ORIGEM")).AsString(),
                          QStringLiteral("Notas de Entradas"));
                EXPECT_EQ(q.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString(),
                          QStringLiteral("PARC-1"));
            }
        }
        EXPECT_EQ(QStringList{chaves.join(QLatin1Char(','))}, esperadas) << "each payable once, by emission";
        EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR")).DisplayFormat, QStringLiteral(",0.00"));
        v.B_Sair->click();
    });
    aba.SpeedButton6->click();

    // An invoice without payables shows an empty grid.
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada"), [&](QDialog& d) {
        auto& v = static_cast<payables::TF_Titulo_Pagar_Vencimentos_Notas_Entrada&>(d);
        EXPECT_TRUE(v.Q_VencimentosNotaEntrada->IsEmpty());
        v.B_Sair->click();
    });
    // Opened directly with no parent and an invoice number that has no payables. The dialog must
    // still open, since its driver is what checks the empty query and closes it.
    payables::MostraVencimentosNota(nullptr, 999999);
}

} // namespace
