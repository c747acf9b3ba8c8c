// The payment receipts of the payable list on the demo installation: one receipt per party, the
// paid sum in figures and in words, the payments of a day, the refusals, and a picture of every
// layout (build/test-output/payables/recibo_layout_<x>.png).
#include "framework/U_Preview.h"
#include "payables/Titulo_Pagar_Impressao/U_Titulo_Pagar_DataPagamento.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/core/Decimal.h"
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "platform/text/Extenso.h"
#include "platform/text/Format.h"
#include "support/DemoFixture.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using payables::TF_Titulo_Pagar;

// Drives the receipts of the payable list from the button to the printed page. A test stores the
// layout with Config, opens the list with AbreTodos, marks rows with Seleciona, then calls Recibo,
// which returns the text of the PDF pages. Config comes before Sessao, which takes on the demo
// user; to change the layout later, the tests first go back with RESET SESSION AUTHORIZATION and
// then call Sessao again.
class RecibosPagarTest : public registro::DemoTest {
protected:
    // The list is really shown because a Qt child such as B_Recibo reports isVisible() only when
    // its window is visible. Both boxes are clicked before B_Pesquisa, so that the search runs
    // with their new state.
    std::unique_ptr<TF_Titulo_Pagar> AbreTodos() {
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        auto lista = std::make_unique<TF_Titulo_Pagar>();
        lista->show();
        lista->CheckBox2->click();
        lista->CheckBox3->click();
        lista->B_Pesquisa->click();
        return lista;
    }
    // Selects the rows holding the given keys, looked up by value since their place in the grid is
    // not fixed. ASSERT_GE needs a void function and leaves only this helper, so the caller goes
    // on after a missing key.
    static void Seleciona(TF_Titulo_Pagar& l, const QList<int>& chaves) {
        QItemSelectionModel& s = *l.DBGrid1->selectionModel();
        s.clearSelection();
        // The search below sees only rows the grid's model already has, so the whole result is
        // fetched first.
        l.Q_TituloPagar->FetchAll();
        for (int i = 0; i < chaves.size(); ++i) {
            int linha = -1;
            // Stops at the first match: linha stays -1 until the key is found, and is still -1 if
            // it never is.
            for (int r = 0; r < l.DBGrid1->model()->rowCount() && linha < 0; ++r)
                if (l.DBGrid1->Value(r, QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).toInt() == chaves[i])
                    linha = r;
            ASSERT_GE(linha, 0) << chaves[i];
            const QModelIndex idx = l.DBGrid1->model()->index(linha, 0);
            // Moving the current row may itself change the selection in Qt, so it is done once,
            // before the first select; doing it for later keys could drop rows already marked.
            if (i == 0)
                l.DBGrid1->setCurrentIndex(idx);
            s.select(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Prints the receipt of the selection in the preview and reads its pages back; its first page
    // goes to recibo_<nome>.png.
    std::vector<testsupport::PdfPage> Recibo(TF_Titulo_Pagar& l, const QString& nome, bool pedeData = false) {
        // The drivers are set up before the receipt is asked for, because the modal dialogs hold
        // B_ReciboClick until they are closed. OK is pressed without touching the date, so the
        // receipt uses the one the dialog proposes.
        if (pedeData)
            modals.Drive(QStringLiteral("F_Titulo_Pagar_DataPagamento"), [](QDialog& d) {
                static_cast<payables::TF_Titulo_Pagar_DataPagamento&>(d).B_OK->click();
            });
        const QString pdf = testsupport::TestOutputPath(QStringLiteral("payables"),
                                                        QStringLiteral("recibo_%1.pdf").arg(nome));
        // The pages are saved while the preview is still open; B_Sair then closes it and lets
        // B_ReciboClick return.
        modals.Drive(QStringLiteral("F_Preview"), [&](QDialog& d) {
            auto& p = static_cast<xelpa::TF_Preview&>(d);
            ASSERT_TRUE(p.Pages());
            p.Pages()->SaveToPdf(pdf);
            EXPECT_TRUE(p.Pages()->PageImage(0, 110).save(testsupport::TestOutputPath(
                QStringLiteral("payables"), QStringLiteral("recibo_%1.png").arg(nome))));
            p.B_Sair->click();
        });
        // Returns only after the driven dialogs are closed, so the PDF exists when it is read
        // below. Verify is then expected to have nothing to report about them.
        l.B_ReciboClick(true);
        EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();
        return testsupport::ReadPdf(pdf);
    }
    // The payable of the demo paid in two payments yesterday, still open.
    int TituloPagoEmDuasVezes() {
        // Its payments are 1.000,00 and 500,00, which is where the 1.500,00 expected by the tests
        // below comes from.
        return Conta(
            "SELECT sequencial_titulo_pagar FROM xelpa_fin.titulo_pagar WHERE numero_titulo LIKE 'MAN-%'");
    }
    // Comma and point in the pattern are placeholders for grouping and decimals, not the
    // characters printed: 1500.00 appears on a receipt as 1.500,00.
    static QString Figura(const QString& valor) {
        return text::FormatFloat(QStringLiteral("#,0.00;-#,0.00"), core::Decimal::FromString(valor));
    }
};

TEST_F(RecibosPagarTest, LayoutBGivesOneReceiptPerSupplierWithItsPaidSumInFiguresAndWords) {
    // Two settled payables of one supplier and one of another, of company 1.
    const QString x =
        Scalar("SELECT codigo_fornecedor FROM xelpa_fin.titulo_pagar WHERE codigo_empresa = 1 AND "
               "data_baixa IS NOT NULL AND codigo_tipo_baixa = 1 GROUP BY 1 HAVING count(*) >= 2 "
               "ORDER BY 1 LIMIT 1");
    // Leaving out the first supplier guarantees that the two parties differ, which the count of
    // two pages depends on.
    const QString y =
        Scalar("SELECT min(codigo_fornecedor) FROM xelpa_fin.titulo_pagar WHERE codigo_empresa = 1 AND "
               "data_baixa IS NOT NULL AND codigo_tipo_baixa = 1 AND codigo_fornecedor <> " +
               x);
    const QString deX =
        "SELECT sequencial_titulo_pagar FROM xelpa_fin.titulo_pagar WHERE codigo_empresa = 1 AND "
        "data_baixa IS NOT NULL AND codigo_tipo_baixa = 1 AND codigo_fornecedor = " +
        x + " ORDER BY 1 LIMIT 1";
    const int x1 = Conta(deX);
    // Same query and order as for x1, moved one row on, so x2 is the next higher key of that
    // supplier; HAVING count(*) >= 2 above ensures it exists. The replace works on a copy because
    // QString::replace changes its object.
    const int x2 = Conta(QString(deX).replace(QStringLiteral("LIMIT 1"), QStringLiteral("OFFSET 1 LIMIT 1")));
    const int y1 =
        Conta("SELECT min(sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar WHERE codigo_empresa = 1 "
              "AND data_baixa IS NOT NULL AND codigo_tipo_baixa = 1 AND codigo_fornecedor = " +
              y);
    // Takes the expected sum straight from the payments table, independently of the receipt code.
    // It stays text until Decimal::FromString reads it, so no binary rounding gets in.
    auto pago = [&](QList<int> chaves) {
        QStringList k;
        for (int c : chaves)
            k << QString::number(c);
        return Scalar(
            "SELECT sum(valor_liquido) FROM xelpa_fin.pagamento_titulo WHERE sequencial_titulo_pagar IN (" +
            k.join(',') + ")");
    };
    const QString pagoX = pago({x1, x2});
    const QString pagoY = pago({y1});
    const QString nomeX =
        Scalar("SELECT razao_social FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = " + x);
    const QString nomeY =
        Scalar("SELECT razao_social FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = " + y);
    // The value is an SQL literal, hence the inner quotes; the NULL case further down is passed
    // without them.
    Config(QStringLiteral("imprime_recibo_pagar"), QStringLiteral("'LAYOUT_B'"));
    auto lista = AbreTodos();
    EXPECT_TRUE(lista->B_Recibo->isVisible()) << "Recibo_Titulo_Pagar is 1 in the demo";

    // The other supplier's payable is selected between the two of the first, yet two pages are
    // expected: payables of one supplier share a receipt wherever they stand in the selection.
    Seleciona(*lista, {x1, y1, x2});
    const auto paginas = Recibo(*lista, QStringLiteral("layout_b"));
    ASSERT_EQ(paginas.size(), 2u) << "one receipt per supplier";
    for (const auto& [nome, valor] : {std::pair{nomeX, pagoX}, std::pair{nomeY, pagoY}}) {
        const testsupport::PdfPage* pagina = nullptr;
        // Pages are matched by supplier name, so the test does not depend on the order in which
        // the receipts come out.
        for (const auto& p : paginas)
            if (p.text().contains(nome))
                pagina = &p;
        ASSERT_TRUE(pagina) << nome.toStdString();
        const QString texto = pagina->text();
        const QString figura = Figura(valor);
        text::TExtenso extenso;
        extenso.Value = core::Decimal::FromString(valor);
        // Both copies: the box, the declaration with the figure and the same sum in words.
        EXPECT_EQ(texto.count(QStringLiteral("R$ ") + figura), 4) << texto.toStdString();
        // The parentheses pin the whole sum: without the opening one, "mil reais" would also be
        // found inside "dois mil reais".
        EXPECT_EQ(texto.count(QLatin1Char('(') + extenso.Text() + QLatin1Char(')')), 2)
            << texto.toStdString();
        EXPECT_EQ(texto.count(QStringLiteral(" Via")), 2) << "the two copies";
        EXPECT_TRUE(texto.contains(QStringLiteral("dando ampla, geral e irrevogável quitação")));
    }
    const QString numeroX1 =
        Scalar("SELECT numero_titulo FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = " +
               QString::number(x1));
    const QString numeroX2 =
        Scalar("SELECT numero_titulo FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = " +
               QString::number(x2));
    // Both numbers must stand on the one receipt, x1 before x2, separated by a comma.
    const QString paginaX = paginas[0].text().contains(nomeX) ? paginas[0].text() : paginas[1].text();
    EXPECT_TRUE(paginaX.contains(QStringLiteral("Título(s): ") + numeroX1 + QStringLiteral(", ") + numeroX2))
        << paginaX.toStdString();
}

TEST_F(RecibosPagarTest, LayoutCListsTheTwoPaymentsOfTheDayAsAPartialPayment) {
    const int titulo = TituloPagoEmDuasVezes();
    ASSERT_GT(titulo, 0);
    Config(QStringLiteral("imprime_recibo_pagar"), QStringLiteral("'LAYOUT_C'"));
    auto lista = AbreTodos();
    Seleciona(*lista, {titulo});
    const auto paginas = Recibo(*lista, QStringLiteral("layout_c"), true);
    // The driver only pressed OK, so this checks the date the dialog proposed by itself:
    // yesterday, the day of both payments.
    EXPECT_EQ(lista->F_Titulo_Pagar_DataPagamento->DataPagamento(), QDate::currentDate().addDays(-1));
    ASSERT_EQ(paginas.size(), 1u);
    const QString texto = paginas[0].text();
    EXPECT_EQ(texto.count(QStringLiteral("referente ao pagamento parcial do(s):")), 2) << texto.toStdString();
    // Each payment is listed once per copy, hence 2. The items have no space after R$, while the
    // total has one, so the two patterns cannot match each other.
    EXPECT_EQ(texto.count(QStringLiteral("no valor de R$1.000,00")), 2);
    EXPECT_EQ(texto.count(QStringLiteral("no valor de R$500,00")), 2);
    // 1.000,00 + 500,00 = 1.500,00, printed twice on each of the two copies.
    EXPECT_EQ(texto.count(QStringLiteral("R$ 1.500,00")), 4);
    EXPECT_EQ(texto.count(QStringLiteral("(mil e quinhentos reais)")), 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("Primeira parcela: compressor.")));

    // Cancel in the dialog prints nothing.
    modals.Drive(QStringLiteral("F_Titulo_Pagar_DataPagamento"), [](QDialog& d) {
        static_cast<payables::TF_Titulo_Pagar_DataPagamento&>(d).B_Cancela->click();
    });
    // Only the date dialog has a driver this time; none is set for F_Preview, since no preview
    // should open.
    lista->B_ReciboClick(true);
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RecibosPagarTest, RefusalsPrintNothing) {
    // An open payable may already be partly paid, so data_baixa IS NULL is not enough; NOT EXISTS
    // rules out those with payments.
    const int semPagamento =
        Conta("SELECT min(t.sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar t WHERE "
              "t.codigo_empresa = 1 AND t.data_baixa IS NULL AND NOT EXISTS (SELECT 1 FROM "
              "xelpa_fin.pagamento_titulo p WHERE p.sequencial_titulo_pagar = t.sequencial_titulo_pagar)");
    const QString numero =
        Scalar("SELECT numero_titulo FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = " +
               QString::number(semPagamento));
    Config(QStringLiteral("imprime_recibo_pagar"), QStringLiteral("'LAYOUT_B'"));
    auto lista = AbreTodos();
    Seleciona(*lista, {semPagamento});
    dialogs.Expect(QStringLiteral("Não existe pagamento para o título ") + numero + QStringLiteral("!"));
    lista->B_ReciboClick(true);

    // Layout D: no payment of a paying settlement type at all.
    Sql("RESET SESSION AUTHORIZATION");
    // The list stays open with its selection while the layout changes, so the next receipt must
    // follow the new setting without the list being reopened.
    Config(QStringLiteral("imprime_recibo_pagar"), QStringLiteral("'LAYOUT_D'"));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    dialogs.Expect(QStringLiteral("Não existe Pagamento nesta data!"));
    lista->B_ReciboClick(true);

    // Nothing selected.
    lista->DBGrid1->selectionModel()->clearSelection();
    dialogs.Expect(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !"));
    lista->B_Recibo->click();
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();

    // The date dialog refuses an empty date and stays open.
    payables::TF_Titulo_Pagar_DataPagamento& data = *lista->F_Titulo_Pagar_DataPagamento;
    data.DefineDataPagamento(QDate());
    dialogs.Expect(QStringLiteral("Informe uma data válida !"));
    // The driver runs inside ShowModal below. The first OK meets the null date and must leave the
    // dialog visible; the second, with today's date, closes it as Accepted.
    modals.Drive(QStringLiteral("F_Titulo_Pagar_DataPagamento"), [&](QDialog& d) {
        data.B_OK->click();
        EXPECT_TRUE(d.isVisible());
        data.DefineDataPagamento(QDate::currentDate());
        data.B_OK->click();
    });
    EXPECT_EQ(ui::ShowModal(&data), QDialog::Accepted);
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RecibosPagarTest, EveryLayoutPrintsItsReceiptToLookAt) {
    const int parcial = TituloPagoEmDuasVezes();
    // Chosen from another supplier than the partly paid one, so that layouts with a receipt per
    // party give two pages.
    const int liquidado =
        Conta("SELECT min(sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar WHERE codigo_empresa = 1 "
              "AND data_baixa IS NOT NULL AND codigo_tipo_baixa = 1 AND codigo_fornecedor <> "
              "(SELECT codigo_fornecedor FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = " +
              QString::number(parcial) + ")");
    // One round of the loop: layout is the SQL literal for Config, arquivo the output name,
    // pedeData whether the date dialog appears, paginas the exact page count and textos what must
    // be found. The names ending in _dois keep these files from overwriting those of the earlier
    // tests.
    struct Caso {
        const char* layout;
        const char* arquivo;
        bool pedeData;
        size_t paginas;
        QStringList textos;
    };
    // The NULL case expects the payable's full 3.600,00 in words, not the 1.500,00 paid.
    const Caso casos[] = {
        {"NULL",
         "layout_a",
         false,
         1,
         {QStringLiteral("R E C I B O"), QStringLiteral("(três mil e seiscentos reais)"),
          QStringLiteral("Referente a:")}},
        {"'LAYOUT_B'", "layout_b_dois", false, 2, {QStringLiteral("(mil e quinhentos reais)")}},
        {"'LAYOUT_C'", "layout_c_dois", true, 1, {QStringLiteral("Observações:")}},
        {"'LAYOUT_D'",
         "layout_d",
         true,
         1,
         {QStringLiteral("Através das formas de pagamento:"), QStringLiteral(" Via"),
          QStringLiteral("(mil e quinhentos reais)")}},
        {"'LAYOUT_E'",
         "layout_e",
         false,
         2,
         {QStringLiteral("Vencimento(s):"), QStringLiteral("(mil e quinhentos reais)")}},
        {"'LAYOUT_F'",
         "layout_f",
         false,
         2,
         {QStringLiteral("Através das formas de Pagamento:"), QStringLiteral("Tipo: BAIXA BANCÁRIA"),
          QStringLiteral("Por ser verdade, firmo o presente recibo. "), QStringLiteral("Inscrição Estadual:"),
          QStringLiteral("(mil e quinhentos reais)")}},
    };
    auto lista = AbreTodos();
    // B, E and F spell the paid sum (1,500.00 of the payable's 3,600.00), as their figures show it.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.layout);
        Sql("RESET SESSION AUTHORIZATION");
        Config(QStringLiteral("imprime_recibo_pagar"), QLatin1String(c.layout));
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        // Selected afresh each round, so every layout starts from the same two rows with the
        // partly paid payable as current.
        Seleciona(*lista, {parcial, liquidado});
        const auto paginas = Recibo(*lista, QLatin1String(c.arquivo), c.pedeData);
        // A wrong page count ends the whole test, so later layouts are not printed; a missing text
        // below only records a failure.
        ASSERT_EQ(paginas.size(), c.paginas);
        QString texto;
        // The pages are joined because an expected text may stand on only one of the receipts; the
        // line break keeps words of neighbouring pages apart.
        for (const auto& p : paginas)
            texto += p.text() + QLatin1Char('\n');
        for (const QString& t : c.textos)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    }
}

} // namespace
