// The standard duplicate over receivable titles of two outbound invoices: one related to the
// invoice, one to its order only (which prints the invoice's total), one of a company the clerk
// may not use; read back from the PDF, with a picture of the first page
// (build/test-output/banking/duplicata.png).

#include "banking/boleto/DuplicataPadrao.h"

#include "framework/U_Preview.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "support/DemoFixture.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

namespace {

// Prepares one customer, two invoices and three titles. Title 980001 hangs on invoice 980001,
// title 980002 on order 980001 alone, and title 980003 on an invoice of company 4, so each way of
// finding or leaving out a title has its own row.
class DuplicataPadraoTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        for (
            const char* sql : {
                R"(INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, cgc, inscricao_estadual, endereco, numero, cidade, uf, cep)
VALUES (980001, 'Açougue Bom Corte Ltda', '12345678000195', '9012345678', 'Rua das Palmeiras', '120',
        'Cascavel', 'PR', '85810-000'))",
                R"(INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (980001, 'Duplicata', 'DP'))",
                R"(INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, serie, codigo_empresa, codigo_cliente,
                                  valor_total, sequencial_pedido, data_emissao)
VALUES (980001, 4512, '1', 1, 980001, 1300.00, 980001, DATE '2026-12-01'),
       (980002, 4513, '1', 4, 980001, 80.00, NULL, DATE '2026-12-01'))",
                R"(INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo,
                                      data_emissao, data_vencimento, valor, desconto, data_desconto,
                                      id_especie_cobranca)
VALUES (980001, 1, 980001, '4512-1', DATE '2026-12-01', DATE '2026-12-31', 650.00, 6.50, DATE '2026-12-26', 980001),
       (980002, 1, 980001, '4512-P', DATE '2026-12-01', DATE '2027-01-30', 100.00, NULL, NULL, 980001),
       (980003, 4, 980001, '4513-1', DATE '2026-12-01', DATE '2026-12-31', 80.00, NULL, NULL, 980001))",
                R"(INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida,
                                                     sequencial_pedido)
VALUES (980001, 980001, NULL), (980002, NULL, 980001), (980003, 980002, NULL))"})
            Sql(QString::fromUtf8(sql));
        // The rows go in before the clerk's session is opened; the tests that change data later
        // reset the session authorization first and then open the session again.
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        // The selection is a named list kept outside the query, so it is emptied before filling.
        // Entries left from earlier work would otherwise add titles to the result.
        xelpa::LimpaClausulaIn(boleto::kClausulaDuplicatas);
        xelpa::InsereClausulaIn(boleto::kClausulaDuplicatas, 980001);
        xelpa::InsereClausulaIn(boleto::kClausulaDuplicatas, 980002);
    }
};

TEST_F(DuplicataPadraoTest, TwoCopiesATitleTheOrdersTitleAtTheInvoiceTotalAndOnlyAllowedCompanies) {
    // Title 4512-P has a value of 100.00 but is tied to order 980001 alone; the invoice of that
    // order totals 1300.00, and this is the amount expected. Title 4512-1 is tied to its invoice
    // directly and keeps its own 650.00. It also comes first, being due on 31/12/2026 against
    // 30/01/2027.
    auto q = boleto::AbreDuplicatas();
    QStringList linhas;
    for (q->First(); !q->Eof(); q->Next())
        linhas << q->FieldByName(QStringLiteral("NUMERO_DUPLICATA")).AsString() + QLatin1Char(' ') +
                      q->FieldByName(QStringLiteral("VALOR_DUPLICATA")).AsString();
    EXPECT_EQ(linhas.join(QLatin1Char('|')), QStringLiteral("4512-1 650|4512-P 1300"))
        << "by due date; the order's title at the invoice's total; company 4 is not the clerk's";

    // The loop above left the query at its end, yet the report must print both titles, so printing
    // has to start again from the first record. The report works on this same query, so keep q
    // open until the last rendering below.
    auto relatorio = boleto::CriaDuplicataPadrao(*q);
    const QString pdf =
        testsupport::TestOutputPath(QStringLiteral("banking"), QStringLiteral("duplicata.pdf"));
    // One page per title, with both copies of the duplicate on that page: two titles give two
    // pages, not four.
    ASSERT_EQ(report::PrintToPdf(*relatorio, pdf), 2);
    const auto paginas = testsupport::ReadPdf(pdf);
    ASSERT_EQ(paginas.size(), 2u);
    const QString primeira = paginas[0].text();
    // The first page shows both amounts, the title's 650,00 and the invoice's 1.300,00. The tax id
    // is stored as 14 bare digits and gets its punctuation in print.
    for (const char* esperado :
         {"Açougue Bom Corte Ltda", "12.345.678/0001-95", "4512-1", "650,00", "1.300,00", "31/12/2026",
          "6,50", "26/12/2026", "**seiscentos e cinquenta reais**", "Cascavel", "Assinatura do emitente",
          "pagarei à"})
        EXPECT_TRUE(primeira.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_EQ(primeira.count(QStringLiteral("D U P L I C A T A")), 2) << "two identical copies";
    EXPECT_EQ(primeira.count(QStringLiteral(" Via")), 2) << "the copies' numbers";
    const QString segunda = paginas[1].text();
    EXPECT_TRUE(segunda.contains(QStringLiteral("**mil e trezentos reais**"))) << segunda.toStdString();
    // The amount in words must follow the invoice total as the figures do; "cem reais" would mean
    // that the title's own 100.00 had been used.
    EXPECT_FALSE(segunda.contains(QStringLiteral("cem reais")));
    // The second copy lies 140.2 mm below the first.
    std::vector<double> vias;
    // The spaced heading counted above does not match this word, which occurs once per copy. Its
    // top edge is in points, so it is divided by the points in a millimetre to compare with the
    // distance on paper.
    for (const auto& w : paginas[0].words)
        if (w.text == QStringLiteral("DUPLICATA"))
            vias.push_back(w.box.top() / testsupport::kPointsPerMm);
    // Stops the test before vias[1] is read if a copy is missing.
    ASSERT_EQ(vias.size(), 2u);
    EXPECT_NEAR(vias[1] - vias[0], 140.2, 0.5);

    // The report is prepared a second time for the picture, apart from the PDF run. Page numbers
    // start at 0 here.
    report::PreparedReport paginasProntas(*relatorio);
    EXPECT_TRUE(paginasProntas.PageImage(0, 110).save(
        testsupport::TestOutputPath(QStringLiteral("banking"), QStringLiteral("duplicata.png"))));
}

TEST_F(DuplicataPadraoTest, OnlyTheStandardLayoutIsPreviewedAndOnlyWithTitles) {
    // The configuration is changed with the authorization reset, and the clerk's session is opened
    // again afterwards so the call under test runs as the clerk.
    Sql("RESET SESSION AUTHORIZATION");
    Config(QStringLiteral("imprime_duplicata"), QStringLiteral("'ppRpDuplicataEspecial'"));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    // The result tells whether the standard layout is the configured one, not whether something
    // was shown: another layout gives false, while an empty selection further down still gives
    // true.
    EXPECT_FALSE(boleto::MostraDuplicataPadrao()) << "another layout: nothing shown";

    Sql("RESET SESSION AUTHORIZATION");
    Config(QStringLiteral("imprime_duplicata"), QStringLiteral("'padrao'"));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    int paginas = 0;
    // The handler has to be registered before the call, because the preview is modal and the call
    // does not return until it closes. The handler counts the pages and then clicks the exit
    // button; without that click the test would hang.
    modals.Drive(QStringLiteral("F_Preview"), [&](QDialog& d) {
        auto& p = static_cast<xelpa::TF_Preview&>(d);
        // A preview without pages counts as 0, so it fails the comparison below instead of
        // dereferencing a null pointer.
        paginas = p.Pages() ? p.Pages()->PageCount() : 0;
        p.B_Sair->click();
    });
    EXPECT_TRUE(boleto::MostraDuplicataPadrao());
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(paginas, 2);

    xelpa::LimpaClausulaIn(boleto::kClausulaDuplicatas);
    EXPECT_TRUE(boleto::MostraDuplicataPadrao()) << "no titles: no preview, and nothing is asked";
}

} // namespace
