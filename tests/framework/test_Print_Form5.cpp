// The print-dialog base and the export dialog: View and Print guarded against a second click,
// the export of a query to XLSX read back, and the export of a report to PDF.
#include "framework/U_Listagem.h"
#include "framework/U_Listagem5.h"
#include "framework/U_Print_Form5.h"
#include "framework/U_RelatorioExportar.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/PrinterChoice.h"
#include "platform/report/Render.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/FormDriver.h"
#include "support/PdfPrinter.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace xelpa;

namespace {

// A print dialog whose Print prints a report and whose View shows it; each may be clicked again
// while it runs, as a running preview or print lets the user do.
class Impressao : public TF_Print_Form5 {
public:
    // Only a reference to the report is kept, so the report must outlive this form.
    explicit Impressao(report::Report& r)
        : relatorio(r) {}
    void B_ImprimeClick() override {
        // Counted on entry, before a printer is chosen, so a run that is refused a printer or ends
        // in an exception counts too. A click stopped by the base's guard never gets here and
        // leaves the number unchanged.
        ++impressoes;
        QPrinter printer(QPrinter::HighResolution);
        // When no printer is chosen, printing is skipped but the code below still runs, so `falha`
        // throws in either case.
        if (report::ChoosePrinter(printer, 0, this))
            report::Print(relatorio, printer);
        if (falha)
            throw core::Exception(QStringLiteral("Impressora fora do ar"));
    }
    void B_VisualizaClick() override {
        ++visualizacoes;
        // The button is passed along with the report, unlike the one-argument Preview call used
        // for a plain listing.
        Preview(B_Visualiza, relatorio);
    }
    report::Report& relatorio;
    int impressoes = 0;
    int visualizacoes = 0;
    bool falha = false;
};

class PrintFormTest : public testsupport::DbTest {
protected:
    // Opens the query first, then binds the grid to it and builds the report from the grid, so the
    // tests start with a report ready to print.
    void SetUp() override {
        DbTest::SetUp();
        // A skip or fatal failure raised in the base's SetUp returns only from that function.
        // Without this check the query would be opened even when the base has marked the test as
        // skipped.
        if (IsSkipped())
            return;
        // The casts in the first row set the column types for both rows. The data covers the
        // awkward cases: codes with leading zeros, a date with and without a time, and a Null
        // name.
        consulta.SQL().Add(
            QStringLiteral("SELECT * FROM (VALUES ('00123'::varchar, 10.50::numeric(15,2), 7::int4, "
                           "timestamp '2024-06-03 00:00:00', 'Ana'::varchar), ('00456', 2.25, 8, "
                           "timestamp '2024-06-04 08:30:00', NULL)) v(codigo, valor, qtde, data, "
                           "nome)"));
        consulta.Open();
        grid.SetDataSource(&fonte);
        // The grid, and so the report, gets only two of the query's five columns. The Excel export
        // still has all five, since it is written from the query.
        grid.AddColumn(
            {.fieldName = QStringLiteral("CODIGO"), .caption = QStringLiteral("Código"), .width = 80});
        grid.AddColumn(
            {.fieldName = QStringLiteral("NOME"), .caption = QStringLiteral("Nome"), .width = 200});
        relatorio.CriaRelatorio(grid);
        relatorio.QRLabel1.Caption = QStringLiteral("Listagem Exportada");
    }
    // Leftover script entries are checked here for every test of the fixture, before the base
    // cleans up. GoogleTest also calls TearDown after a skip, when the scripts are still empty.
    void TearDown() override {
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();
        DbTest::TearDown();
    }
    // Runs the export dialog with a path and a format, then clicks Salvar.
    void Exporta(const QString& caminho, const QString& formato) {
        // Registered before exportar_relatorio is called below, because the lambda fills in the
        // dialog while that call is running. Messages the export will show must be scripted by the
        // caller before calling Exporta.
        modals.Drive(QStringLiteral("F_RelatorioExportar"), [&](QDialog& d) {
            auto& e = static_cast<TF_RelatorioExportar&>(d);
            EXPECT_EQ(e.cxComboFormaExportar->currentText(), QStringLiteral("Excel"));
            EXPECT_EQ(e.B_Localiza->text(), QStringLiteral("&Salvar"));
            EXPECT_FALSE(e.b_detalhe->isVisible());
            testsupport::Digita(d, QStringLiteral("caminho"), caminho);
            // On a list that cannot be edited, setCurrentText selects the entry with that text and
            // changes nothing if there is none, so `formato` must match an entry exactly.
            e.cxComboFormaExportar->setCurrentText(formato);
            testsupport::Clica(d, QStringLiteral("B_Localiza"));
            // Closes the dialog whatever the export did, so the call that opened it can return and
            // the test can look at the file.
            e.close();
        });
        TF_Print_Form5 base;
        // Query and report are both handed over, and the format chosen decides which is used:
        // Excel writes the query's rows, PDF the report's pages.
        base.exportar_relatorio(&consulta, &relatorio, 0);
    }

    // `fonte` takes the address of the query, so the query is declared first and destroyed after
    // it.
    db::Query consulta;
    db::DataSource fonte{nullptr, &consulta};
    ui::DBGrid grid;
    TF_Listagem5 relatorio;
    // A new, empty folder for each test, deleted with its contents when the fixture is destroyed.
    // Tests can therefore reuse file names and treat any file found here as their own.
    QTemporaryDir pasta;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modals;
};

TEST_F(PrintFormTest, ASecondClickWhileViewOrPrintRunsDoesNothing) {
    Impressao form(relatorio);
    // The form must be shown before visibility is checked: isVisible is false for every child of a
    // hidden window, so the two checks below would pass without proving anything.
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_FALSE(form.B_Exportar->isVisible());
    EXPECT_FALSE(form.B_Envia->isVisible());

    // Print: a click while the printer is being chosen.
    const QString arquivo = pasta.filePath(QStringLiteral("impresso.pdf"));
    testsupport::PdfPrinter impressora({arquivo});
    // The hook runs in the middle of B_ImprimeClick, while the first click is still being handled.
    // It clicks both buttons because they share one guard: a running print also holds back View.
    impressora.WhileChoosing = [&] {
        EXPECT_TRUE(form.Running());
        form.B_Imprime->click();
        form.B_Visualiza->click();
    };
    form.B_Imprime->click();
    EXPECT_EQ(form.impressoes, 1);
    EXPECT_EQ(form.visualizacoes, 0);
    EXPECT_EQ(impressora.Count(), 1);
    EXPECT_EQ(testsupport::ReadPdf(arquivo).size(), 1u);

    // View: clicks while the preview is open.
    impressora.WhileChoosing = {};
    // The clicks come from inside the open preview, before the outer View click has returned. If
    // the guard let one through, its counter below would read 2.
    modals.Drive(QStringLiteral("F_Preview"), [&](QDialog& d) {
        form.B_Visualiza->click();
        form.B_Imprime->click();
        d.close();
    });
    form.B_Visualiza->click();
    EXPECT_EQ(form.visualizacoes, 1);
    EXPECT_EQ(form.impressoes, 1);

    // After a failure the guard is free again.
    form.falha = true;
    // The exception does not reach the test: it ends in the application's error display, whose
    // message must be scripted before the click.
    dialogs.Expect(QStringLiteral("Impressora fora do ar")); // the application's error display
    form.B_Imprime->click();
    EXPECT_FALSE(form.Running());
    form.falha = false;
    form.B_Imprime->click();
    // Three runs reached the handler: the first print, the one that threw and the one after it.
    // The last proves that the guard was released when the exception passed through.
    EXPECT_EQ(form.impressoes, 3);
}

TEST_F(PrintFormTest, ExcelExportWritesEveryRowAndOffersToOpenIt) {
    const QString arquivo = pasta.filePath(QStringLiteral("relatorio.xlsx"));
    // The answer is No, so the finished sheet is not opened during the test. The callback checks
    // the caption and the kind of message before it answers.
    dialogs.Expect(QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                   [](const ui::Message& m) {
                       EXPECT_EQ(m.caption, QStringLiteral(".:: Processo Concluído ::."));
                       EXPECT_EQ(m.type, ui::mtConfirmation);
                       return int(ui::mrNo);
                   });
    Exporta(arquivo, QStringLiteral("Excel"));

    testsupport::XlsxSheet sheet;
    QString error;
    ASSERT_TRUE(testsupport::ReadXlsx(arquivo, sheet, error)) << error.toStdString();
    EXPECT_EQ(sheet.name, QStringLiteral("Relatório"));
    // One header row and two data rows.
    EXPECT_EQ(sheet.rows(), 3);
    struct Caso {
        int row, col;
        QVariant value;
        bool date;
    };
    // Row 0 holds the field names in upper case, in the query's column order. Dates are compared
    // as spreadsheet day numbers: 2024-06-03 is 45446, and 08:30 on the next day is 45447 plus 8.5
    // / 24, about 45447.354.
    const Caso casos[] = {
        {0, 0, QStringLiteral("CODIGO"), false},
        {0, 4, QStringLiteral("NOME"), false},
        // Digits in a text field stay text; numbers are numbers; dates are dates.
        {1, 0, QStringLiteral("00123"), false},
        {1, 1, 10.5, false},
        {1, 2, 7.0, false},
        {1, 3, 45446.0, true},
        {1, 4, QStringLiteral("Ana"), false},
        {2, 0, QStringLiteral("00456"), false},
        {2, 1, 2.25, false},
        {2, 3, 45447.0 + 8.5 / 24, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        const testsupport::XlsxCell* cell = sheet.cell(c.row, c.col);
        ASSERT_TRUE(cell);
        // Numbers are compared with a tolerance because a time of day, such as 8.5 / 24, has no
        // exact binary value. Texts must match exactly, which is what keeps the zeros of 00123.
        if (c.value.typeId() == QMetaType::Double)
            EXPECT_NEAR(cell->value.toDouble(), c.value.toDouble(), 1e-9);
        else
            EXPECT_EQ(cell->value, c.value);
        // The value alone cannot tell a date from a plain number, so the cell's date mark is
        // checked as well.
        EXPECT_EQ(cell->date, c.date);
    }
    EXPECT_FALSE(sheet.cell(2, 4)); // a Null leaves the cell empty
}

TEST_F(PrintFormTest, PdfExportAsksBeforeReplacingAFile) {
    // The path is given without an extension, and the export must add .pdf to it.
    const QString base = pasta.filePath(QStringLiteral("relatorio"));
    const QString arquivo = base + QStringLiteral(".pdf");

    dialogs.Expect(QStringLiteral("Relatório exportado com sucesso"));
    Exporta(base, QStringLiteral("PDF"));
    const auto pages = testsupport::ReadPdf(arquivo);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].text().contains(QStringLiteral("Listagem Exportada")));

    struct Caso {
        int resposta;
        bool substitui;
    };
    // Each pass writes the marker text anew, so the second does not depend on what the first left
    // behind.
    for (const Caso c : {Caso{ui::mrNo, false}, Caso{ui::mrYes, true}}) {
        SCOPED_TRACE(c.resposta);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("conteudo anterior");
        f.close();
        dialogs.Expect(
            QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?"),
            [&c](const ui::Message& m) {
                EXPECT_EQ(m.type, ui::mtWarning);
                return c.resposta;
            });
        // Only Yes leads to an export, so only then is the success message scripted.
        if (c.substitui)
            dialogs.Expect(QStringLiteral("Relatório exportado com sucesso"));
        Exporta(base, QStringLiteral("PDF"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Both sides are yes-or-no values: after No the marker must still be there, and after Yes
        // it must be gone.
        EXPECT_EQ(f.readAll() == QByteArray("conteudo anterior"), !c.substitui);
    }
}

TEST_F(PrintFormTest, APdfPathKeepsItsOneExtension) {
    // The second name shows that the extension is recognised in capitals too; otherwise the file
    // would become ESCOLHIDO2.PDF.pdf. The names differ in more than case, so they stay two files
    // even where the file system ignores case.
    for (const char* nome : {"escolhido.pdf", "ESCOLHIDO2.PDF"}) {
        SCOPED_TRACE(nome);
        const QString arquivo = pasta.filePath(QString::fromLatin1(nome));
        dialogs.Expect(QStringLiteral("Relatório exportado com sucesso"));
        Exporta(arquivo, QStringLiteral("PDF"));
        EXPECT_TRUE(QFile::exists(arquivo));
        EXPECT_FALSE(QFile::exists(arquivo + QStringLiteral(".pdf")));
    }
}

TEST_F(PrintFormTest, ExportWithoutAPathExportsNothing) {
    dialogs.Expect(
        QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
    Exporta(QString(), QStringLiteral("PDF"));
    // The folder belongs to this test alone, so a single file in it would mean that something was
    // exported.
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());
}

TEST_F(PrintFormTest, AnEmptyReportIsNotReportedAsExported) {
    // The fixture's query object is reused, so the grid stays bound to it. It is closed before its
    // text changes, and the new text keeps the two fields the grid shows while returning no rows.
    consulta.Close();
    consulta.SQL().SetText(QStringLiteral("SELECT 'x'::varchar codigo, 'y'::varchar nome WHERE false"));
    consulta.Open();
    TF_Listagem vazio; // prints nothing without rows
    vazio.CriaRelatorio(grid);
    TF_Print_Form5 form;
    dialogs.Expect(QStringLiteral("O relatório não tem páginas: nenhum arquivo foi gerado."));
    // Called directly, without the export dialog, so no modal script is needed here.
    form.exportar_pdf(vazio, pasta.filePath(QStringLiteral("vazio.pdf")));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("vazio.pdf"))));
}

// The dialog speaks the session's language: its caption, button texts and hints.
TEST(PrintFormIdioma, CaptionsAndHintsFollowTheSessionLanguage) {
    struct Caso {
        int idioma;
        QStringList esperado; // caption, then each button's text and hint
    };
    const Caso casos[] = {
        {1,
         {"Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Imprime", "Imprimir o relatório",
          "&Envia", "Enviar E-mail", "&Sair", "Fechar a janela"}},
        {2,
         {"Reporte", "&Ver", "Vea el informe en video", "&Imprime", "Imprimir el informe", "&Envia",
          "Enviar correo", "&Salir", "Cierre la ventana"}},
        {3,
         {"Report", "&View", "View the report on video", "&Print", "Print the report", "&Send", "Send E-mail",
          "E&xit", "Close the window"}},
    };
    for (const Caso& c : casos) {
        // The language is set before the form is built, because the texts are read right after
        // construction, without showing the form.
        ui::SetActiveLanguage(c.idioma);
        TF_Print_Form5 form;
        QStringList lido{form.windowTitle()};
        // The order of the buttons must match the expected lists: one caption plus a text and a
        // hint for four buttons makes nine strings.
        for (QToolButton* b : {form.B_Visualiza, form.B_Imprime, form.B_Envia, form.B_Sair})
            lido << b->text() << b->toolTip();
        EXPECT_EQ(lido, c.esperado) << c.idioma;
    }
    // The active language outlives the form, so it is set back to 1, whose texts the other tests
    // compare against.
    ui::SetActiveLanguage(1);
}

} // namespace
