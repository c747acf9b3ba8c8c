// The data grid over datasets: rows fetched in pages, footers, export and a screenshot.
#include "platform/ui/DBGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/text/Format.h"
#include "platform/ui/DBVerticalGrid.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/GridFooter.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/TNumEdit.h"
#include "support/XlsReader.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;

namespace {

[[noreturn]] void throwMissingField() {
    throw core::Exception(QStringLiteral("Campo COR não encontrado."));
}

// A dataset that delivers its rows in pages of 10, as a query does.
class PagedDataSet : public db::DataSet {
public:
    explicit PagedDataSet(int total)
        : m_total(total) {}
    int fetches = 0;
    // The display width VALOR gets at each open (0: the field's own).
    int valorWidth = 0;

protected:
    // Runs at each open: the fields are declared afresh and the position goes back to the start,
    // so a reopened dataset delivers its first page again. The width is set before the rows are
    // loaded.
    void doOpen() override {
        declareField(QStringLiteral("ID"), db::FieldType::Integer, 0);
        declareField(QStringLiteral("VALOR"), db::FieldType::Float, 0);
        FieldByName(QStringLiteral("VALOR")).DisplayWidth = valorWidth;
        m_next = 0;
        loadPage();
    }
    bool doFetchMore() override {
        ++fetches;
        return loadPage();
    }

private:
    // Appends the next page and returns whether more rows remain. With 25 rows the calls stop at
    // 10, 20 and 25, and the third returns false. With a total of 0 nothing is appended and the
    // dataset counts as fully fetched at once.
    bool loadPage() {
        const int end = std::min(m_total, m_next + 10);
        for (; m_next < end; ++m_next)
            appendRow({m_next + 1, (m_next + 1) * 1.5});
        setAllFetched(m_next >= m_total);
        return m_next < m_total;
    }
    int m_total;
    // Rows delivered so far, which is also the zero-based index of the next one; its ID is one
    // higher.
    int m_next = 0;
};

// Three invoices whose values add up to 1234.56 + 350.00 + 89.90 = 1674.46, the total the footer
// and export tests expect. Each has IMPORTADA set to N, and only the third has SITUACAO C.
void fillInvoices(db::MemDataSet& ds) {
    ds.AddField(QStringLiteral("NOTA_ENTRADA"), db::FieldType::Integer);
    ds.AddField(QStringLiteral("FORNECEDOR"), db::FieldType::String, 40);
    ds.AddField(QStringLiteral("DATA_ENTRADA"), db::FieldType::Date);
    ds.AddField(QStringLiteral("VALOR_TOTAL"), db::FieldType::Float);
    ds.AddField(QStringLiteral("SITUACAO"), db::FieldType::String, 1);
    ds.AddField(QStringLiteral("IMPORTADA"), db::FieldType::String, 1);
    ds.Open();
    struct Row {
        int nota;
        const char* fornecedor;
        QDate data;
        double valor;
        const char* situacao;
    };
    const Row rows[] = {{1001, "Frigorífico Boi Gordo", {2024, 6, 3}, 1234.56, "A"},
                        {1002, "Transportes Rápidos", {2024, 6, 4}, 350.0, "F"},
                        {1003, "Embalagens Sul", {2024, 6, 5}, 89.9, "C"}};
    for (const Row& r : rows) {
        ds.Append();
        ds.FieldByName(QStringLiteral("NOTA_ENTRADA")).SetAsInteger(r.nota);
        ds.FieldByName(QStringLiteral("FORNECEDOR")).SetAsString(QString::fromUtf8(r.fornecedor));
        ds.FieldByName(QStringLiteral("DATA_ENTRADA")).SetAsDate(r.data);
        ds.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsFloat(r.valor);
        ds.FieldByName(QStringLiteral("SITUACAO")).SetAsString(QString::fromLatin1(r.situacao));
        ds.FieldByName(QStringLiteral("IMPORTADA")).SetAsString(QStringLiteral("N"));
        ds.Post();
    }
    // Appending leaves the cursor on the last record; the tests count on starting at the first.
    ds.First();
}

// The tests address these by number: columns 0 to 4 are NOTA_ENTRADA, FORNECEDOR, DATA_ENTRADA,
// VALOR_TOTAL and IMPORTADA, with the first two in band 0 and the others in band 1. SITUACAO gets
// no column, although it is in the dataset.
void addInvoiceColumns(DBGrid& grid) {
    const int nota = grid.AddBand(QStringLiteral("Nota"));
    const int valores = grid.AddBand(QStringLiteral("Valores"));
    grid.AddColumn({.fieldName = QStringLiteral("NOTA_ENTRADA"),
                    .caption = QStringLiteral("Nota"),
                    .width = 70,
                    .footerKind = SummaryKind::Count,
                    .footerFormat = QStringLiteral("Total:,0"),
                    .band = nota});
    grid.AddColumn({.fieldName = QStringLiteral("FORNECEDOR"),
                    .caption = QStringLiteral("Fornecedor"),
                    .width = 180,
                    .band = nota});
    grid.AddColumn({.fieldName = QStringLiteral("DATA_ENTRADA"),
                    .caption = QStringLiteral("Entrada"),
                    .width = 80,
                    .displayFormat = QStringLiteral("dd/mm/yyyy"),
                    .band = valores});
    grid.AddColumn({.fieldName = QStringLiteral("VALOR_TOTAL"),
                    .caption = QStringLiteral("Valor Total"),
                    .width = 100,
                    .displayFormat = QStringLiteral("###,###,##0.00"),
                    .footerKind = SummaryKind::Sum,
                    .footerFormat = QStringLiteral(",0.00"),
                    .band = valores});
    grid.AddColumn({.fieldName = QStringLiteral("IMPORTADA"),
                    .caption = QStringLiteral("Imp."),
                    .width = 40,
                    .checkBox = true,
                    .valueChecked = QStringLiteral("S"),
                    .valueUnchecked = QStringLiteral("N"),
                    .band = valores});
}

QString outputPath(const QString& name) {
    const QString dir = QStringLiteral(XELPA_BINARY_DIR) + QStringLiteral("/test-output/platform_ui");
    // mkpath also succeeds when the folder is already there.
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

} // namespace

TEST(DataSetModel, FetchesRowsInPagesAsTheViewAsks) {
    PagedDataSet ds(25);
    ds.Open();
    DataSetModel model;
    model.SetDataSet(&ds);
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_EQ(model.columnCount(), 2); // every visible field when no column is given
    ASSERT_TRUE(model.canFetchMore({}));

    // The spies start after the first page, so they count just the two pages fetched below.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 20);
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 25);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(inserted.count(), 2);
    // Rows must arrive as insertions. A model reset would make a view drop its selection and
    // current cell at each page.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model.data(model.index(24, 0), Qt::DisplayRole).toString(), QStringLiteral("25"));

    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(DBGrid, AListReadAgainKeepsItsLayoutUnlessItsFieldsChange) {
    PagedDataSet ds(25);
    ds.Open();
    DBGrid grid;
    grid.SetDataSet(&ds);
    grid.resize(500, 300);
    grid.show();
    ASSERT_EQ(grid.Model().columnCount(), 2);
    // Stands for the user dragging the column border.
    grid.horizontalHeader()->resizeSection(1, 200);
    grid.setCurrentIndex(grid.Model().index(3, 1));

    // Closed and opened again, the same fields: the width the user gave and the column stay.
    ds.Close();
    ds.Open();
    EXPECT_EQ(grid.columnWidth(1), 200);
    // Reopening starts over at the first page.
    EXPECT_EQ(grid.Model().rowCount(), 10);
    EXPECT_EQ(grid.currentIndex().column(), 1);
    EXPECT_EQ(grid.currentIndex().row(), ds.CurrentRow());

    // Read with a field that shows wider: the columns are laid out again from the fields.
    ds.valorWidth = 40;
    ds.Close();
    ds.Open();
    // The width of 200 is given up here: the column has to hold 40 digits of the grid's font and
    // some margin.
    EXPECT_GT(grid.columnWidth(1), grid.fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);
    EXPECT_EQ(grid.Model().rowCount(), 10);
}

TEST(DataSetModel, FooterSummariesCoverEveryRow) {
    PagedDataSet ds(25);
    ds.Open();
    DataSetModel model;
    model.SetDataSet(&ds);
    model.AddColumn({.fieldName = QStringLiteral("ID"), .footerKind = SummaryKind::Count});
    model.AddColumn({.fieldName = QStringLiteral("VALOR"),
                     .footerKind = SummaryKind::Sum,
                     .footerFormat = QStringLiteral(",0.00")});
    // Only 10 of the 25 rows are loaded when the summary is asked for. It has to fetch the rest
    // first, which the row count at the end confirms without any call to fetchMore.
    EXPECT_EQ(model.Summary(0).toInt(), 25);
    // The rows hold 1.5 times 1 to 25, so the sum is 1.5 x 325 = 487.5.
    const double sum = 1.5 * 25 * 26 / 2; // the sum 1.5 + 3.0 + ... + 37.5
    EXPECT_DOUBLE_EQ(model.Summary(1).toDouble(), sum);
    EXPECT_EQ(model.SummaryText(1), text::FormatFloat(QStringLiteral(",0.00"), sum));
    EXPECT_EQ(model.rowCount(), 25);
}

TEST(DataSetModel, FooterSumsAreExact) {
    db::MemDataSet ds;
    ds.AddField(QStringLiteral("VALOR"), db::FieldType::BCD);
    ds.AddField(QStringLiteral("TAXA"), db::FieldType::Float);
    ds.Open();
    const auto append = [&ds](const char* valor, double taxa) {
        ds.Append();
        ds.FieldByName(QStringLiteral("VALOR")).SetAsBCD(core::Decimal::FromString(valor));
        ds.FieldByName(QStringLiteral("TAXA")).SetAsFloat(taxa);
        ds.Post();
    };
    // A thousand cents make 10.00, which takes the large value from ...456.78 to ...466.78. At
    // this size neighbouring doubles are 0.25 apart, so adding cents to one would go wrong.
    for (int i = 0; i < 1000; ++i)
        append("0.01", 0.1);
    append("1234567890123456.78", 0.2);
    DataSetModel model;
    model.SetDataSet(&ds);
    const int valor = model.AddColumn({.fieldName = QStringLiteral("VALOR"),
                                       .footerKind = SummaryKind::Sum,
                                       .footerFormat = QStringLiteral(",0.00")});
    const int taxa = model.AddColumn({.fieldName = QStringLiteral("TAXA"), .footerKind = SummaryKind::Sum});
    const int maior = model.AddColumn({.fieldName = QStringLiteral("VALOR"), .footerKind = SummaryKind::Max});
    // The average is over 1001 rows, the thousand small ones and the large one. Its mask has no
    // comma, so the text is not grouped.
    const int media = model.AddColumn({.fieldName = QStringLiteral("VALOR"),
                                       .footerKind = SummaryKind::Average,
                                       .footerFormat = QStringLiteral("0.00")});

    // Sixteen integer digits and every cent: a double sum would lose the cents.
    EXPECT_EQ(model.SummaryText(valor), QStringLiteral("1.234.567.890.123.466,78"));
    EXPECT_EQ(model.Summary(valor).value<core::Decimal>(), core::Decimal::FromString("1234567890123466.78"));
    // Doubles are summed as the decimals they show: 1000 x 0.1 + 0.2 is 100.2, not 100.19999...
    EXPECT_EQ(model.SummaryText(taxa), QStringLiteral("100.2"));
    // Without a mask the text keeps the decimal point and has no grouping.
    EXPECT_EQ(model.SummaryText(maior), QStringLiteral("1234567890123456.78"));
    EXPECT_EQ(model.SummaryText(media), QStringLiteral("1233334555567,90"));

    // An edited row changes the total at once.
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("VALOR")).SetAsString(QStringLiteral("0,02"));
    ds.Post();
    EXPECT_EQ(model.SummaryText(valor), QStringLiteral("1.234.567.890.123.466,79"));
}

// A screen's cell-colour handler that fails on every cell: painting goes on, nothing reaches Qt,
// and the error is shown once after the paint, not once per cell or per repaint.
TEST(DBGrid, AFailingCellHandlerIsReportedOnceAfterThePaint) {
    db::MemDataSet ds;
    ds.AddField(QStringLiteral("ID"), db::FieldType::Integer);
    ds.Open();
    for (int i = 1; i <= 5; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("ID")).SetAsInteger(i);
        ds.Post();
    }
    QStringList reported;
    const ExceptionHandler previous = SetExceptionHandler(
        [&reported](const std::exception& e) { reported << QString::fromUtf8(e.what()); });
    {
        // The inner block destroys the grid while the recording handler is still installed and its
        // list still exists.
        DBGrid grid;
        db::DataSource source(nullptr, &ds);
        grid.SetDataSource(&source);
        grid.AddColumn({.fieldName = QStringLiteral("ID"), .caption = QStringLiteral("Código")});
        grid.SetOnCustomDraw([](int, int, CellStyle&) { throwMissingField(); });
        grid.resize(300, 200);
        // grab paints at once, inside the call, so the cell handler has already failed when it
        // returns.
        grid.grab();
        // Showing a dialog during a paint would run an event loop inside it, so the report has to
        // wait for the event loop.
        EXPECT_TRUE(reported.isEmpty()) << "reported from inside the paint";
        QCoreApplication::processEvents();
        // The second paint fails in the same way and must not add a second report.
        grid.grab();
        QCoreApplication::processEvents();
        EXPECT_EQ(reported, QStringList{QStringLiteral("Campo COR não encontrado.")});
    }
    SetExceptionHandler(previous);
}

TEST(DBGrid, FollowsTheCurrentRecordAndWritesEditedCells) {
    ScriptedDialogs dialogs;
    // A dialog problem fails the test where it happens, instead of waiting for the check at the
    // end.
    dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
    db::MemDataSet ds;
    fillInvoices(ds);
    db::DataSource source(nullptr, &ds);
    DBGrid grid;
    addInvoiceColumns(grid);
    grid.SetDataSource(&source);
    grid.show();

    ASSERT_EQ(grid.Model().rowCount(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    ds.Next();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    // The other direction: moving in the grid moves the dataset. Grid rows count from 0 and RecNo
    // from 1, so row 2 is record 3.
    grid.setCurrentIndex(grid.Model().index(2, 1));
    EXPECT_EQ(ds.RecNo(), 3);

    QSignalSpy titles(&grid, &DBGrid::titleClicked);
    // The header signal is emitted directly, with no mouse involved; column 3 is VALOR_TOTAL.
    emit grid.horizontalHeader()->sectionClicked(3);
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(grid.Column(titles[0][0].toInt()).fieldName, QStringLiteral("VALOR_TOTAL"));

    // A check-box cell and a text cell write through the dataset.
    DataSetModel& model = grid.Model();
    EXPECT_EQ(model.data(model.index(0, 4), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The dataset stands on record 3 here. Writing a cell of row 0 first moves it to record 1,
    // then sets the field to S, the column's checked value.
    ASSERT_TRUE(model.setData(model.index(0, 4), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("IMPORTADA")).AsString(), QStringLiteral("S"));
    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Outro"), Qt::EditRole));
    EXPECT_EQ(ds.RecNo(), 2); // moving to the other row posted the first
    // The second edit is still pending, since no move followed it, and needs a post of its own.
    ds.Post();
    EXPECT_EQ(model.data(model.index(0, 4), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("Outro"));
    // Neither edit touched a value, so the total is still the one of the three invoices.
    EXPECT_NEAR(grid.FooterValue(3).toDouble(), 1674.46, 1e-9);

    // Numbers are edited as the field's text, with the decimal comma.
    EXPECT_EQ(model.data(model.index(0, 3), Qt::EditRole).toString(), QStringLiteral("1234,56"));
    ASSERT_TRUE(model.setData(model.index(2, 3), QStringLiteral("12,5"), Qt::EditRole));
    ds.Post();
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat(), 12.5);
    // The third invoice went from 89.90 to 12.50: 1674.46 - 89.90 + 12.50 = 1597.06.
    EXPECT_NEAR(grid.FooterValue(3).toDouble(), 1597.06, 1e-9);

    grid.SetReadOnly(true);
    // Read-only is enforced in the model too, so calling setData directly does not get around it.
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("x"), Qt::EditRole));
    EXPECT_TRUE(dialogs.Verify().isEmpty());
}

// The invoices grid with its supplier column hidden, as the exports take it.
class GridExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        fillInvoices(ds);
        addInvoiceColumns(grid);
        grid.SetDataSet(&ds);
        // Leaves four exported columns, and those after the hidden one move one place to the left
        // in the sheet.
        grid.SetColumnVisible(1, false);
    }
    // Declared before the grid, so it is destroyed after it and the grid never outlives its
    // dataset.
    db::MemDataSet ds;
    DBGrid grid;
};

// A path under the test output, with no file there yet.
static QString freshOutput(const QString& name) {
    const QString file = outputPath(name);
    QFile::remove(file);
    return file;
}

TEST_F(GridExportTest, ExportsToXlsx) {
    const QString file = freshOutput(QStringLiteral("grid.xlsx"));
    ExportGridToXlsx(grid, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_GT(f.size(), 1000);
    // An xlsx file is a zip archive, and those begin with the letters PK.
    EXPECT_EQ(f.read(2), QByteArray("PK"));

    EXPECT_THROW(ExportGridToXlsx(grid, QStringLiteral("/nonexistent-dir/x.xlsx")), core::Exception);
}

TEST_F(GridExportTest, ExportsToXlsWithTheSameCells) {
    const QString file = freshOutput(QStringLiteral("grid.xls"));
    ExportGridToXls(grid, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // In the sheet, row 0 holds the captions, rows 1 to 3 the invoices and row 4 the footer.
    testsupport::XlsSheet sheet;
    QString error;
    ASSERT_TRUE(testsupport::ReadXls(f.readAll(), sheet, error)) << error.toStdString();

    // Captions in bold, the hidden column left out; numbers, dates and texts keep their kind.
    const QStringList captions{"Nota", "Entrada", "Valor Total", "Imp."};
    for (int c = 0; c < captions.size(); ++c) {
        ASSERT_TRUE(sheet.cell(0, c));
        EXPECT_EQ(sheet.cell(0, c)->value, QVariant(captions[c]));
        EXPECT_TRUE(sheet.cell(0, c)->bold);
    }
    // No fifth column: the hidden one is left out, not exported empty.
    EXPECT_FALSE(sheet.cell(0, 4));
    ASSERT_TRUE(sheet.cell(1, 3));
    EXPECT_EQ(sheet.cell(1, 0)->value, QVariant(1001.0));
    // Spreadsheet dates are day numbers. 1 January 2024 is 45292 and 3 June is 154 days later,
    // which gives 45446.
    EXPECT_EQ(sheet.cell(1, 1)->value, QVariant(45446.0)); // 3 June 2024
    EXPECT_EQ(sheet.cell(1, 1)->format, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(sheet.cell(1, 2)->value, QVariant(1234.56));
    EXPECT_EQ(sheet.cell(1, 2)->format, QStringLiteral("#,##0.00"));
    EXPECT_FALSE(sheet.cell(1, 2)->bold);
    EXPECT_EQ(sheet.cell(3, 2)->value, QVariant(89.9));
    EXPECT_EQ(sheet.cell(1, 3)->value, QVariant(QStringLiteral("N")));
    // The footer: the count and the sum, in bold with their masks.
    ASSERT_TRUE(sheet.cell(4, 2));
    EXPECT_EQ(sheet.cell(4, 0)->value, QVariant(3.0));
    // The grid shows this footer as "Total:3", but the export writes a real number, and the mask's
    // leading text is not carried over.
    EXPECT_EQ(sheet.cell(4, 0)->format, QStringLiteral("#,##0"));
    EXPECT_TRUE(sheet.cell(4, 0)->bold);
    EXPECT_NEAR(sheet.cell(4, 2)->value.toDouble(), 1674.46, 1e-9);
    EXPECT_EQ(sheet.cell(4, 2)->format, QStringLiteral("#,##0.00"));
    // Widths in this format are in 1/256 of a character; the 70-pixel column becomes 10
    // characters.
    EXPECT_EQ(sheet.widths.at(0), 10 * 256);

    EXPECT_THROW(ExportGridToXls(grid, QStringLiteral("/nonexistent-dir/x.xls")), core::Exception);
}

// A hidden band keeps its columns hidden whatever column setting comes after, and shows again only
// the columns that are visible of themselves.
TEST(DBGrid, AHiddenBandKeepsItsColumnsHiddenThroughLaterColumnSettings) {
    db::MemDataSet ds;
    fillInvoices(ds);
    db::DataSource source(nullptr, &ds);
    DBGrid grid;
    addInvoiceColumns(grid);
    grid.SetDataSource(&source);
    // Band 1 holds columns 2, 3 and 4.
    grid.SetBandVisible(1, false);
    const auto hidden = [&] {
        QList<bool> h;
        for (int c = 0; c < grid.Model().columnCount(); ++c)
            h << grid.isColumnHidden(c);
        return h;
    };
    EXPECT_EQ(hidden(), QList<bool>({false, false, true, true, true}));
    grid.SetColumnWidth(0, 90);
    grid.SetColumnVisible(1, true);
    // Column 3 is asked to show, but its hidden band has the last word.
    grid.SetColumnVisible(3, true);
    EXPECT_EQ(hidden(), QList<bool>({false, false, true, true, true}));
    // A setting made while the band is hidden has to be remembered: when the band returns, column
    // 4 stays hidden and columns 2 and 3 come back.
    grid.SetColumnVisible(4, false);
    grid.SetBandVisible(1, true);
    EXPECT_EQ(hidden(), QList<bool>({false, false, false, false, true}));
}

TEST(DBGrid, AnExportThatCannotWriteACellFailsAndWritesNoFile) {
    // No spreadsheet cell holds more than 32,767 characters: the export says so instead of
    // reporting success with the cell left empty.
    db::MemDataSet ds;
    ds.AddField(QStringLiteral("XML"), db::FieldType::Memo);
    ds.Open();
    ds.Append();
    // 40,000 characters are above the limit of 32,767 for one cell.
    ds.FieldByName(QStringLiteral("XML")).SetAsString(QString(40000, QLatin1Char('x')));
    ds.Post();
    DBGrid grid;
    grid.AddColumn({.fieldName = QStringLiteral("XML"), .caption = QStringLiteral("XML")});
    grid.SetDataSet(&ds);
    const QString xlsx = freshOutput(QStringLiteral("longo.xlsx"));
    EXPECT_THROW(ExportGridToXlsx(grid, xlsx), core::Exception);
    // The failed export must not leave a partial file that could be taken for a complete one.
    EXPECT_FALSE(QFile::exists(xlsx));
    const QString xls = freshOutput(QStringLiteral("longo.xls"));
    EXPECT_THROW(ExportGridToXls(grid, xls), core::Exception);
    EXPECT_FALSE(QFile::exists(xls));
}

TEST(GridExport, NumberMasksBecomeSpreadsheetFormats) {
    // The placeholders before the point shrink to "#,##0" when the mask has a comma, while the
    // number of decimals is kept. A mask without a comma stays ungrouped, and an empty one becomes
    // General.
    const std::pair<const char*, const char*> cases[] = {
        {"###,###,##0.00", "#,##0.00"},    {",0.00", "#,##0.00"}, {"0.00", "0.00"},
        {"##,###,##0.0000", "#,##0.0000"}, {",0", "#,##0"},       {"", "General"}};
    for (const auto& [mask, excel] : cases)
        EXPECT_EQ(ExcelNumberFormat(QString::fromLatin1(mask)), QString::fromLatin1(excel)) << mask;
}

TEST(DBGrid, ScreenshotOfASmallForm) {
    db::MemDataSet ds;
    fillInvoices(ds);
    db::DataSource source(nullptr, &ds);

    QDialog form;
    form.setObjectName(QStringLiteral("F_Teste_Grid"));
    form.setWindowTitle(QStringLiteral("Notas de Entrada"));
    auto* layout = new QVBoxLayout(&form);
    auto* pages = new PageControl(&form);
    pages->setObjectName(QStringLiteral("PageControl1"));
    QWidget* list = pages->AddPage(QStringLiteral("TabLista"), QStringLiteral("Lista"));
    QWidget* record = pages->AddPage(QStringLiteral("TabRegistro"), QStringLiteral("Registro"));
    auto* grid = new DBGrid(list);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    addInvoiceColumns(*grid);
    grid->SetDataSource(&source);
    grid->SetRowSelect(true);
    grid->SetOnCustomDraw([grid](int row, int, CellStyle& style) {
        // The colour depends on a field that has no column in the grid, so it is read by field
        // name for the row being drawn.
        if (grid->Value(row, QStringLiteral("SITUACAO")).toString() == QStringLiteral("C"))
            style.foreground = Qt::red;
    });
    (new QVBoxLayout(list))->addWidget(grid);
    auto* vertical = new DBVerticalGrid(record);
    vertical->SetDataSource(&source);
    (new QVBoxLayout(record))->addWidget(vertical);
    auto* num = new TNumEdit(&form);
    num->setObjectName(QStringLiteral("EdtValor"));
    num->SetValue(1234567.5);
    layout->addWidget(pages);
    layout->addWidget(num);
    form.resize(640, 300);
    form.show();

    // The vertical grid was given no rows of its own, so it shows one for each of the six fields,
    // SITUACAO included, where the grid has five columns.
    EXPECT_EQ(vertical->RowCount(), 6);
    // Row 1 is FORNECEDOR, taken from the current record, which is the first invoice.
    EXPECT_EQ(vertical->DisplayText(1), QStringLiteral("Frigorífico Boi Gordo"));
    EXPECT_TRUE(grid->FooterVisible());
    EXPECT_TRUE(grid->Footer()->isVisible());
    EXPECT_GT(grid->Header().BandHeight(), 0);
    EXPECT_FALSE(grid->Header().BandRect(1).isEmpty());
    // Row 2 is invoice 1003, the one with SITUACAO C. The model returns the handler's colour, so
    // this can be checked without looking at pixels.
    EXPECT_EQ(grid->Model().data(grid->Model().index(2, 1), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));

    const QString file = outputPath(QStringLiteral("grid_form.png"));
    ASSERT_TRUE(form.grab().save(file));
    QFile png(file);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // A PNG file begins with byte 0x89 and the letters PNG. The hex escape ends before the P,
    // which is not a hex digit.
    EXPECT_EQ(png.read(4), QByteArray("\x89PNG"));
}

TEST(DBGrid, EnterStepsColumnsWithoutPressingTheDefaultButton) {
    db::MemDataSet ds;
    fillInvoices(ds);
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* grid = new DBGrid(&form);
    addInvoiceColumns(*grid);
    grid->SetDataSet(&ds);
    grid->SetColumnVisible(1, false);
    auto* ok = new QPushButton(QStringLiteral("&OK"), &form);
    // In a QDialog the Return key presses the default button, unless the key is handled before it
    // reaches the dialog.
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    layout->addWidget(grid);
    layout->addWidget(ok);
    EnterAsTab::Install(&form, EnterRules::DetailGrid);
    form.show();
    // A widget receives the keyboard focus only in the active window.
    QApplication::setActiveWindow(&form);
    grid->setFocus();
    ASSERT_EQ(grid->SelectedColumn(), 0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->SelectedColumn(), 2); // the hidden column is skipped
    // The visible columns are 0, 2, 3 and 4, so three more keys go to 3, to 4 and back around to
    // 0.
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->SelectedColumn(), 0);
    EXPECT_EQ(clicks, 0);
    // After the last column the focus stays in the grid and does not pass on to the button.
    EXPECT_EQ(form.focusWidget(), grid);
}
