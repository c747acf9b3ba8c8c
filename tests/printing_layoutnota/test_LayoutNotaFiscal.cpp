// Custom printed-invoice layouts on the demo installation: the register and its designer, the
// console's layout printing of typing invoices on the 18 x 18 cm form, and the retained ICMS-ST
// control that an undone invoicing gives back.
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "printing/layoutnota/CancelamentoNotaImpressa.h"
#include "printing/layoutnota/ControleICMSSTRetido.h"
#include "printing/layoutnota/ImpressaoNotasLayout.h"
#include "printing/layoutnota/LayoutNotaFiscal.h"
#include "printing/layoutnota/U_DesenhoLayoutNota.h"
#include "printing/layoutnota/U_LayoutNotaFiscal.h"
#include "printing/layoutnota/U_LayoutNotaFiscalDetalhe.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace {

using namespace printing::layoutnota;
using testsupport::Clica;
using testsupport::Digita;

// Gives the tests two order categories, 880001 with layout 1 and 880002 with none, so the category
// handed to Nota decides whether an invoice finds a layout to print on.
class LayoutNotaTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // A skip raised in the base SetUp only returns from the base, so it is asked for here
        // before any SQL is sent.
        if (IsSkipped())
            return;
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        Sql("INSERT INTO xelpa_ven.categoria_pedido (sequencial_categoria_pedido, descricao, "
            "id_layout_nota_fiscal)"
            " VALUES (880001, 'EXPORTACAO', 1), (880002, 'VENDA BALCAO', NULL)");
    }
    // A typing invoice of company 1 in the category, with two items; its key.
    qint64 Nota(int numero, int categoria, const QString& situacao = QStringLiteral("D")) {
        // The key follows from the number, and the item keys from the key: invoice 101 gets 880101
        // with items 8801011 and 8801012. A test must therefore give each of its invoices a
        // different number.
        const qint64 id = 880000 + numero;
        Sql(QStringLiteral(
                "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, emitente, numero_documento, serie,"
                " codigo_empresa, data_emissao, situacao, nome_dest, valor_total)"
                " VALUES (%1, 1, %2, '1', 1, '2026-12-18', '%3', 'FRIGORIFICO DEL ESTE S.A.', 1523.40)")
                .arg(id)
                .arg(numero)
                .arg(situacao));
        Sql(QStringLiteral(
                "INSERT INTO xelpa_nfe.item_nota (id_item_nota, id_nota_fiscal, codigo_produto, descricao,"
                " unidade_medida, quantidade, valor_unitario, valor_iva_10) VALUES"
                " (%1, %2, '1020', 'CORTE TRASEIRO CONGELADO', 'KG', 100.5, 12.40, 124.62),"
                " (%3, %2, '1031', 'MIUDOS BOVINOS', 'KG', 20, 13.855, 0)")
                .arg(id * 10 + 1)
                .arg(id)
                .arg(id * 10 + 2));
        // The outbound row takes the invoice's key as its own and ties the invoice to its
        // category. Order 5501 and invoiced order 77 are fixed, and the printing test looks for
        // both on the page.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, id_nota_fiscal,"
                " sequencial_pedido, sequencial_pedido_faturado, sequencial_categoria_pedido)"
                " VALUES (%1, %2, %1, 5501, 77, %3)")
                .arg(id)
                .arg(numero)
                .arg(categoria));
        return id;
    }
    // Reads the state from the database, so a test sees what the run stored and not the state it
    // passed in with the selection.
    QString Situacao(qint64 id) {
        return Scalar(
            QStringLiteral("SELECT situacao FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = %1").arg(id));
    }
};

// The console's side of a run: the number typed into the confirmation and the pages sent.
class ConsoleDeTeste : public ConsoleImpressaoLayout {
public:
    // With -1, the default, every number is confirmed; any other value stands for what the user
    // typed and confirms only the invoice with that number.
    explicit ConsoleDeTeste(qint64 digitado = -1)
        : m_digitado(digitado) {}
    bool ConfirmaNumero(qint64 numero) override {
        pedidos << numero;
        return m_digitado < 0 || m_digitado == numero;
    }
    // Notes the paper size of every report it is given, but keeps the image and the PDF of the
    // first one with pages only. It answers true even for an empty report, so the run takes each
    // print as done.
    bool Imprime(report::Report& r) override {
        report::PreparedReport paginas(r);
        tamanhos << paginas.PageSizeMm();
        // Also keeps page 0 from being asked of a report that has no pages.
        if (!pagina.isNull() || paginas.PageCount() == 0)
            return true;
        pagina = paginas.PageImage(0, 150);
        pdf = testsupport::TestOutputPath(QStringLiteral("printing_layoutnota"),
                                          QStringLiteral("nota_layout.pdf"));
        report::PrintToPdf(r, pdf);
        return true;
    }
    QList<qint64> pedidos;
    QList<QSizeF> tamanhos;
    QImage pagina;
    QString pdf;

private:
    qint64 m_digitado;
};

// The steps are nested: B_Novo, clicked near the end, opens the detail form, and its
// B_AbrirArquivo opens the designer. Each handler is registered before the click that opens its
// window, so the code inside runs later than its place suggests.
TEST_F(LayoutNotaTest, ANewLayoutTakesItsKeyFromTheSequenceAndTheDesignerWantsADescriptionFirst) {
    TF_LayoutNotaFiscal lista;
    lista.show();
    // The two layouts of the demo data are what make 3 the next key below.
    ASSERT_EQ(lista.MainTable->RecordCount(), 2);
    EXPECT_TRUE(testsupport::SavePicture(lista, QStringLiteral("printing_layoutnota"),
                                         QStringLiteral("lista_layouts_1366x768.png")));
    qint64 id = 0;
    modals.Drive(QStringLiteral("F_LayoutNotaFiscalDetalhe"), [&](QDialog& d) {
        auto& e = static_cast<TF_LayoutNotaFiscalDetalhe&>(d);
        EXPECT_EQ(lista.MainTable->State(), db::DataSetState::Insert);
        id = lista.MainTable->FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).AsLargeInt();
        // The key must be the sequence's latest value: one worked out in another way would leave
        // last_value behind.
        EXPECT_EQ(
            id,
            Scalar(QStringLiteral("SELECT last_value FROM xelpa_fis.sq_layout_nota_fiscal")).toLongLong());
        EXPECT_EQ(id, 3);
        // No description: refused before any designer opens (an unexpected window fails the test).
        dialogs.Expect(QStringLiteral("É necessário preencher o campo Descrição! Por favor, verifique!"));
        e.B_AbrirArquivo->click();
        // The refused click leaves a row in the table: the dataset was still inserting when the
        // form opened, and now the row is stored without a description.
        EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fis.layout_nota_fiscal WHERE "
                                       "id_layout_nota_fiscal = 3 AND descricao IS NULL")),
                  1);
        // Typed in small letters on purpose; the description is expected in capitals once saved.
        Digita(e, QStringLiteral("DBEditDescricao"), QStringLiteral("nota fiscal balcao"));
        EXPECT_TRUE(testsupport::SavePicture(e, QStringLiteral("printing_layoutnota"),
                                             QStringLiteral("detalhe_layout_1366x768.png")));
        modals.Drive(QStringLiteral("RB_Designer"), [&](QDialog& dd) {
            auto& g = static_cast<TF_DesenhoLayoutNota&>(dd);
            EXPECT_EQ(g.lstBandas->count(), 3); // the starting template
            g.lstBandas->setCurrentRow(0);
            // The fields sit below other nodes of the tree, hence the recursive search. With no
            // match value(0) gives a null pointer, and the ASSERT then leaves this handler only,
            // not the whole test.
            QTreeWidgetItem* campo =
                g.treeCampos->findItems(QStringLiteral("VALOR_IVA_10"), Qt::MatchExactly | Qt::MatchRecursive)
                    .value(0);
            ASSERT_NE(campo, nullptr);
            g.treeCampos->setCurrentItem(campo);
            g.btnNovoCampo->click();
            // The new field is expected as the last row of the item table. Column 3 is its x
            // position, which comes back as "x": 120 in the saved template.
            const int linha = g.tblItens->rowCount() - 1;
            g.tblItens->item(linha, 3)->setText(QStringLiteral("120"));
            g.tblItens->item(linha, 7)->setText(QStringLiteral("7"));
            EXPECT_TRUE(testsupport::SavePicture(g, QStringLiteral("printing_layoutnota"),
                                                 QStringLiteral("designer_layout_1366x768.png")));
            // Cancel keeps the designer open; Yes saves and closes it.
            dialogs.Expect(QStringLiteral("Deseja salvar as alterações?"), ui::mrCancel);
            g.btnFechar->click();
            EXPECT_TRUE(g.isVisible());
            dialogs.Expect(QStringLiteral("Deseja salvar as alterações?"), ui::mrYes);
            g.btnFechar->click();
        });
        // This second click gets past the description check and runs the designer handler above;
        // B_Grava is pressed only once the designer has closed.
        e.B_AbrirArquivo->click();
        Clica(e, QStringLiteral("B_Grava"));
    });
    Clica(lista, QStringLiteral("B_Novo"));
    EXPECT_EQ(Scalar("SELECT descricao FROM xelpa_fis.layout_nota_fiscal WHERE id_layout_nota_fiscal = 3"),
              QStringLiteral("NOTA FISCAL BALCAO"));
    const QString salvo =
        Scalar("SELECT layout FROM xelpa_fis.layout_nota_fiscal WHERE id_layout_nota_fiscal = 3");
    // These are plain text searches that count on the blank after the colon, as nlohmann's
    // indented dump writes it. Saving the template in compact form would fail them though the
    // content were the same.
    EXPECT_TRUE(salvo.contains(QStringLiteral("\"campo\": \"VALOR_IVA_10\""))) << salvo.toStdString();
    EXPECT_TRUE(salvo.contains(QStringLiteral("\"x\": 120"))) << salvo.toStdString();
}

TEST_F(LayoutNotaTest, ALayoutWithoutTemplateOpensOnTheStartingOneAndClosingUnchangedAsksNothing) {
    TF_LayoutNotaFiscal lista;
    // Layout 2 is opened with an empty template text, which is what makes the designer fall back
    // on the starting one.
    TF_DesenhoLayoutNota designer(2, QStringLiteral("NOTA FISCAL SERVICOS"), QString(), &lista);
    EXPECT_TRUE(designer.windowTitle().endsWith(QStringLiteral("NOTA FISCAL SERVICOS")));
    // The starting template is parsed and dumped again with an indent of 2, so that differences of
    // spacing or key order in its source text do not count.
    EXPECT_EQ(designer.Texto(),
              QString::fromStdString(nlohmann::json::parse(LayoutInicial().toStdString()).dump(2)));
    EXPECT_FALSE(designer.Modificado());
    designer.show();
    designer.btnFechar->click(); // no question: a question nobody expects fails the test
    EXPECT_FALSE(designer.isVisible());
    // The coalesce tells a layout that is still NULL from one saved as an empty text: just opening
    // the designer must not store the starting template.
    EXPECT_TRUE(Scalar("SELECT coalesce(layout, 'nulo') FROM xelpa_fis.layout_nota_fiscal WHERE "
                       "id_layout_nota_fiscal = 2") == QStringLiteral("nulo"));
}

TEST_F(LayoutNotaTest, TheSelectionCheckRefusesNoneMoreThanFiftyAndAPrintedInvoice) {
    // Builds n typing invoices and gives the state asked for to the last one only. notas(3, "A")
    // is D, D, A, so a check that looked at the first invoice alone would let it pass.
    const auto notas = [](int n, const QString& ultima = QStringLiteral("D")) {
        std::vector<NotaSelecionada> v(size_t(n), NotaSelecionada{.Id = 1, .Numero = 1, .Situacao = "D"});
        if (n > 0)
            v.back().Situacao = ultima;
        return v;
    };
    struct Caso {
        std::vector<NotaSelecionada> notas;
        QString mensagem;
    };
    // Each case breaks one rule only: the 51 invoices are all in typing, so nothing but their
    // number can refuse them. With the 50 accepted below, this fixes the limit on both sides.
    const Caso casos[] = {
        {notas(0), QStringLiteral("Atenção! Selecione uma nota para prosseguir! ")},
        {notas(51), QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 Notas")},
        {notas(3, QStringLiteral("A")),
         QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!")},
    };
    for (const Caso& c : casos) {
        dialogs.Expect(c.mensagem);
        EXPECT_FALSE(validarSelecaoImpressao(c.notas)) << c.mensagem.toStdString();
    }
    EXPECT_TRUE(validarSelecaoImpressao(notas(50)));
}

TEST_F(LayoutNotaTest, AWrongConfirmationNumberPrintsNothing) {
    const qint64 a = Nota(101, 880001), b = Nota(102, 880001);
    // The user types 999, which is neither of the two invoices.
    ConsoleDeTeste console(999);
    EXPECT_EQ(ImprimirNotasLayout({{a, 101, "D"}, {b, 102, "D"}}, console), 0);
    // The question came once, for the first invoice: the refusal ends the run, and 102 is never
    // asked about.
    EXPECT_EQ(console.pedidos, QList<qint64>{101});
    EXPECT_TRUE(console.tamanhos.isEmpty());
    EXPECT_EQ(Situacao(a), QStringLiteral("D"));
    EXPECT_EQ(Situacao(b), QStringLiteral("D"));
}

TEST_F(LayoutNotaTest, AMissingLayoutStopsAtThatInvoiceAndTheOnesBeforeStayPrinted) {
    // The invoice without a layout stands between two that have one, so the test can tell stopping
    // at it from skipping it: 203 could be printed but must stay in typing.
    const qint64 a = Nota(201, 880001), b = Nota(202, 880002), c = Nota(203, 880001);
    ConsoleDeTeste console;
    dialogs.Expect(QStringLiteral("Layout não cadastrado na Categoria VENDA BALCAO! Por favor, verifique!"));
    // The result is the number of invoices printed, here 1 for the one before the stop.
    EXPECT_EQ(ImprimirNotasLayout({{a, 201, "D"}, {b, 202, "D"}, {c, 203, "D"}}, console), 1);
    EXPECT_EQ(console.tamanhos.size(), 1);
    EXPECT_EQ(Situacao(a), QStringLiteral("A"));
    EXPECT_EQ(Situacao(b), QStringLiteral("D"));
    EXPECT_EQ(Situacao(c), QStringLiteral("D"));
}

// The form's paper is named and sized, never taken from a position in the queue's list of forms.
TEST_F(LayoutNotaTest, TheInvoicePrintsOnTheCustomEighteenByEighteenPaper) {
    // The measures go in as centimetres and come out as millimetres, 18 becoming 180, and the CUPS
    // media name is built from the millimetres.
    const QPageSize papel = PapelPersonalizado(QStringLiteral("Custom"), 18, 18);
    EXPECT_EQ(papel.name(), QStringLiteral("Custom"));
    EXPECT_EQ(papel.size(QPageSize::Millimeter), QSizeF(180, 180));
    EXPECT_EQ(MidiaCups(papel), QStringLiteral("Custom.180x180mm"));
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    // Starting from A4 makes the check below mean something: the 180 x 180 mm can only come from
    // SetCustomForm.
    impressora.setPageSize(QPageSize(QPageSize::A4));
    // Defined twice (the form exists the second time): the same paper.
    for (int vez = 0; vez < 2; ++vez) {
        TF_LayoutNotaFiscal::SetCustomForm(impressora, QStringLiteral("Custom"), 18, 18);
        EXPECT_EQ(impressora.pageLayout().pageSize().size(QPageSize::Millimeter), QSizeF(180, 180)) << vez;
    }

    const qint64 a = Nota(301, 880001);
    ConsoleDeTeste console(301);
    ASSERT_EQ(ImprimirNotasLayout({{a, 301, "D"}}, console), 1);
    // An ASSERT, since the next lines index the first entry and must not run on an empty list.
    ASSERT_EQ(console.tamanhos.size(), 1);
    EXPECT_NEAR(console.tamanhos[0].width(), 180, 0.01);
    EXPECT_NEAR(console.tamanhos[0].height(), 180, 0.01);
    EXPECT_TRUE(console.pagina.save(testsupport::TestOutputPath(QStringLiteral("printing_layoutnota"),
                                                                QStringLiteral("nota_layout_custom.png"))));
    const auto pdf = testsupport::ReadPdf(console.pdf);
    ASSERT_EQ(pdf.size(), 1u);
    // PDF pages are measured in points, so the tolerance is wider here: 180 mm is about 510.24
    // points, and a page rounded to 510 measures 179.92 mm.
    EXPECT_NEAR(pdf[0].size.width() / testsupport::kPointsPerMm, 180, 0.5);
    const QString texto = pdf[0].text();
    // The texts are looked for as printed, with Brazilian separators. 1.246,20 is not among the
    // values inserted: it is the first item's 100.5 x 12.40. The last line joins the invoiced
    // order, the order and the invoice number.
    for (const QString& esperado :
         {QStringLiteral("FRIGORIFICO DEL ESTE S.A."), QStringLiteral("301"),
          QStringLiteral("CORTE TRASEIRO CONGELADO"), QStringLiteral("1.523,40"), QStringLiteral("1.246,20"),
          QStringLiteral("EMBARQUE No.: 77 Pedido: 5501 NF: 301")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    EXPECT_EQ(Situacao(a), QStringLiteral("A"));
}

// The same data is handed over for both invoices, so only their state, D against A, can explain
// why one is refused and the other cancelled.
TEST_F(LayoutNotaTest, OnlyAPrintedInvoiceIsCancelledAndTheFormButtonAsksForTheReprint) {
    const qint64 digitada = Nota(401, 880001), impressa = Nota(402, 880001, QStringLiteral("A"));
    edocs::DadosCancelamento dados{.justificativa = QStringLiteral("Formulario atolado na impressora"),
                                   .reimprime = ReimpressaoDoCancelamento(true),
                                   .cancelamento_nota = true};
    dialogs.Expect(
        QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação "
                       "\"Impressa\"!"));
    cancelarNotaImpressa(digitada, dados);
    // The refusal must come before anything is written: neither the justification nor the
    // cancellation date may be set.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = %1"
                                   " AND justificativa_cancelamento IS NULL AND data_cancelamento IS NULL")
                        .arg(digitada)),
              1);
    cancelarNotaImpressa(impressa, dados);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT justificativa_cancelamento FROM xelpa_nfe.nota_fiscal WHERE "
                                    "id_nota_fiscal = %1")
                         .arg(impressa)),
              QStringLiteral("Formulario atolado na impressora"));
    EXPECT_EQ(ReimpressaoDoCancelamento(false), 0);
}

TEST_F(LayoutNotaTest, UndoingAnInvoicingGivesItsUnitsBackAndDeletesItsControlRows) {
    // Inbound invoice 880900 bought 100 units of material 4711 with retained ICMS-ST; outbound 1
    // (undone) used 30 of them, outbound 2 used 20.
    Sql("INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa) VALUES (880900, 1)");
    Sql("INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
        "codigo_material,"
        " quantidade) VALUES (8809001, 880900, 4711, 100)");
    // The values follow the table's column order, the last two being the units used and the units
    // left: 100 - 30 = 70, then 70 - 20 = 50.
    Sql("INSERT INTO xelpa_ven.controle_icmsst_retido VALUES (1, 880901, 880900, 4711, 30, 70),"
        " (2, 880902, 880900, 4711, 20, 50)");
    // The update comes before the delete, because the rows of 880901 are what tells how many units
    // to give back.
    AtualizarControleICMSSTRetido(880901);
    ExcluirControleICMSSTRetido(880901);
    // Outbound 2 had 50 units left and gets the 30 of the undone invoice back, giving 80. The cast
    // fixes two decimals so that the text can be compared.
    EXPECT_EQ(Scalar("SELECT unidades_disponiveis::numeric(15,2) FROM xelpa_ven.controle_icmsst_retido"
                     " WHERE id_controle_icmsst_retido = 2"),
              QStringLiteral("80.00"));
    EXPECT_EQ(
        Conta("SELECT count(*) FROM xelpa_ven.controle_icmsst_retido WHERE sequencial_nota_saida = 880901"),
        0);
}

} // namespace
