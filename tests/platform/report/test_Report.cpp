// The banded report engine: pages, numbering, groups, growing texts, units, pictures and the
// outputs, read back from the PDF files and page images it writes.
#include "platform/core/Exception.h"
#include "platform/db/MemDataSet.h"
#include "platform/report/Render.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QBuffer>
#include <QFile>
#include <QFontInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using testsupport::kPointsPerMm;
using testsupport::PdfPage;
using testsupport::ReadPdf;

namespace {

// For output worth looking at after a run. Tests that overwrite a file or compare its bytes use a
// QTemporaryDir instead.
QString outputPath(const QString& name) {
    return testsupport::TestOutputPath(QStringLiteral("platform_report"), name);
}

// Pads the number to three digits, so 7 gives "r007". rowsOn and bottomOfRows recognise a row by
// exactly four characters starting with "r", which holds up to r999; a listing of 1000 rows would
// give "r1000" and be missed.
QString rowName(int i) {
    return QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Rows ID 1..n with NOME "r001"...
void fillRows(db::MemDataSet& rows, int n) {
    // The fields are defined before Open, and each row is written between Append and Post. With n
    // = 0 the loop does not run and the data set is left open and empty.
    rows.AddField(QStringLiteral("ID"), db::FieldType::Integer);
    rows.AddField(QStringLiteral("NOME"), db::FieldType::String, 40);
    rows.Open();
    for (int i = 1; i <= n; ++i) {
        rows.Append();
        rows.FieldByName(QStringLiteral("ID")).SetAsInteger(i);
        rows.FieldByName(QStringLiteral("NOME")).SetAsString(rowName(i));
        rows.Post();
    }
    // The appends leave the cursor on the last row, so this puts it back on the first one before a
    // test uses the data set.
    rows.First();
}

// Creates a component of type T inside the band and places it there. The bounds are relative to
// the band and in the report's own unit, not necessarily millimetres.
template <class T> T& add(Band& band, const QString& name, qreal left, qreal top, qreal width, qreal height) {
    T& p = band.Add<T>(name);
    p.SetBounds(left, top, width, height);
    return p;
}

// The caption doubles as the component's name. The height is fixed at 5 units, which suits
// millimetres; a report in another unit has to set Height itself afterwards.
Label& label(Band& band, const QString& caption, qreal left, qreal top = 0, qreal width = 40) {
    Label& l = add<Label>(band, caption, left, top, width, 5);
    l.Caption = caption;
    return l;
}

// The name serves both as the component's name and as the data field it shows. It sits at the top
// of the band, 5 units high, like a label.
DBText& field(Band& band, const QString& name, qreal left, qreal width = 40) {
    DBText& t = add<DBText>(band, name, left, 0, width, 5);
    t.DataField = name;
    return t;
}

// A listing in millimetres on A4 with 10 mm margins: page header 20, title 17 (first page), column
// header 10, detail 5, page footer 10 ("Página: n de total"), summary 8. The body holds 44 rows on
// the first page and 47 on the others.
struct Listing {
    // The report keeps a pointer to the rows member, so a Listing has to stay where it was built.
    // Heights add up on A4: 297 - 20 of margins leaves 277 mm; less 20 + 17 + 10 + 10 there are
    // 220 mm, or 44 rows, on the first page, and without the title 237 mm, or 47 rows, on the next
    // ones.
    explicit Listing(int n) {
        fillRows(rows, n);
        report.DataSet = &rows;
        report.Title = QStringLiteral("Listagem de teste");
        label(report.AddBand(BandKind::PageHeader, 20), QStringLiteral("Cabeçalho"), 0);
        label(report.AddBand(BandKind::Title, 17), QStringLiteral("Título"), 0);
        label(report.AddBand(BandKind::ColumnHeader, 10), QStringLiteral("Nome"), 0);
        detail = &report.AddBand(BandKind::Detail, 5);
        field(*detail, QStringLiteral("NOME"), 0);
        Band& footer = report.AddBand(BandKind::PageFooter, 10);
        label(footer, QStringLiteral("Rodapé"), 0);
        // The texts end in a space so that the PDF yields "Página:" and the number as separate
        // words, which lets the tests read the number as the word after the label. The same goes
        // for "de" and the total.
        SysData& page = add<SysData>(footer, QStringLiteral("pagina"), 100, 0, 30, 5);
        page.Data = SysDataKind::PageNumber;
        page.Text = QStringLiteral("Página: ");
        SysData& total = add<SysData>(footer, QStringLiteral("total"), 130, 0, 30, 5);
        total.Data = SysDataKind::PageCount;
        total.Text = QStringLiteral("de ");
        label(report.AddBand(BandKind::Summary, 8), QStringLiteral("Total"), 0);
    }
    // Declared before the report, so it is destroyed after it and the report's DataSet pointer
    // does not outlive its target.
    db::MemDataSet rows;
    Report report;
    // Points to a band inside the report, kept so that tests can attach handlers to it.
    Band* detail = nullptr;
};

// The row names on a page, in order.
QStringList rowsOn(const PdfPage& page) {
    // Goes by the shape of the word alone, so other texts on the page must not be four characters
    // long and start with a lower-case "r". The header, title and footer texts do not match.
    QStringList names;
    for (const auto& w : page.words)
        if (w.text.size() == 4 && w.text.startsWith(QLatin1Char('r')))
            names << w.text;
    return names;
}

// The lowest edge of the row names on the page, in points. Coordinates grow downwards, hence the
// maximum; a page without rows gives 0.
double bottomOfRows(const PdfPage& page) {
    double bottom = 0;
    for (const auto& w : page.words)
        if (w.text.size() == 4 && w.text.startsWith(QLatin1Char('r')))
            bottom = std::max(bottom, w.box.bottom());
    return bottom;
}

} // namespace

// The expected wrapping and heights in the stretching test rest on this font, so a failure here
// can explain failures there.
TEST(ReportEngine, LayoutFontIsTheBundledOne) {
    // Text metrics, hence line breaks and band heights, are the same on every machine.
    EXPECT_EQ(QFontInfo(DefaultFont()).family(), QStringLiteral("DejaVu Sans"));
}

TEST(ReportEngine, RowsFlowAcrossNumberedPages) {
    struct Case {
        int rows;
        int pages;
        // First row of each page.
        QStringList firsts;
    };
    // With 500 rows the first page ends at r044 and page two starts at r045. Each further page
    // starts 47 rows later, so page 11 starts at 45 + 9 x 47 = 468 and holds the last 33 rows.
    const Case cases[] = {
        {1, 1, {"r001"}},
        {500, 11, {"r001", "r045", "r092", "r139", "r186", "r233", "r280", "r327", "r374", "r421", "r468"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        Listing listing(c.rows);
        const QString file = outputPath(QStringLiteral("listagem_%1.pdf").arg(c.rows));
        EXPECT_EQ(PrintToPdf(listing.report, file), c.pages);
        const auto pages = ReadPdf(file);
        // Stops the test on a wrong count, since the loop below indexes the pages up to the
        // expected number.
        ASSERT_EQ(int(pages.size()), c.pages);
        QStringList all;
        for (int i = 0; i < c.pages; ++i) {
            SCOPED_TRACE(i + 1);
            const PdfPage& page = pages[i];
            EXPECT_FALSE(page.landscape());
            EXPECT_NEAR(page.size.width(), 210 * kPointsPerMm, 0.5);
            EXPECT_EQ(page.after(QStringLiteral("Página:")), QString::number(i + 1));
            // The total is checked from the first page on, so the engine must know the page count
            // before the first footer's text is final.
            EXPECT_EQ(page.after(QStringLiteral("de")), QString::number(c.pages));
            EXPECT_TRUE(page.find(QStringLiteral("Cabeçalho")));
            EXPECT_TRUE(page.find(QStringLiteral("Nome")));
            // The title belongs to the first page and the summary to the last. With one row both
            // are on the same page.
            EXPECT_EQ(page.find(QStringLiteral("Título")) != nullptr, i == 0);
            EXPECT_EQ(page.find(QStringLiteral("Total")) != nullptr, i == c.pages - 1);
            const QStringList names = rowsOn(page);
            ASSERT_FALSE(names.isEmpty());
            // value() gives an empty string past the end of the list, so a missing expectation
            // shows up as a failed comparison instead of an invalid access.
            EXPECT_EQ(names.first(), c.firsts.value(i));
            // The rows end above the page footer.
            EXPECT_LE(bottomOfRows(page), page.find(QStringLiteral("Rodapé"))->box.top());
            all << names;
        }
        // Every row once, in order.
        ASSERT_EQ(all.size(), c.rows);
        for (int i = 0; i < c.rows; ++i)
            ASSERT_EQ(all[i], rowName(i + 1));
        // The preview shows the same pages; its first page is written for a look.
        PreparedReport prepared(listing.report);
        EXPECT_EQ(prepared.PageCount(), c.pages);
        EXPECT_TRUE(prepared.PageImage(0).save(outputPath(QStringLiteral("listagem_%1.png").arg(c.rows))));
    }
}

TEST(ReportEngine, GroupsBreakOnTheirKeysAndFootersReadTheLastRowOfTheirGroup) {
    db::MemDataSet rows;
    rows.AddField(QStringLiteral("REGIAO"), db::FieldType::String, 5);
    rows.AddField(QStringLiteral("GRUPO"), db::FieldType::String, 5);
    rows.AddField(QStringLiteral("ITEM"), db::FieldType::Integer);
    rows.Open();
    // The third row changes only the inner key and the fourth only the outer one: GRUPO stays "B"
    // while REGIAO goes from "N" to "S". The fifth changes the inner key again within the region.
    const std::pair<const char*, const char*> keys[] = {
        {"N", "A"}, {"N", "A"}, {"N", "B"}, {"S", "B"}, {"S", "C"}};
    int item = 0;
    for (const auto& [regiao, grupo] : keys) {
        rows.Append();
        rows.FieldByName(QStringLiteral("REGIAO")).SetAsString(QString::fromLatin1(regiao));
        rows.FieldByName(QStringLiteral("GRUPO")).SetAsString(QString::fromLatin1(grupo));
        rows.FieldByName(QStringLiteral("ITEM")).SetAsInteger(++item);
        rows.Post();
    }
    Report report;
    report.DataSet = &rows;
    // Builds one group with labelled header and footer. The order of the calls sets the nesting:
    // the first group added is the outer one. The header is returned so that the caller can adjust
    // that group alone.
    const auto groupBands = [&](const QString& name, const QString& key) {
        Group& g = report.AddGroup(name, key);
        Band& header = g.AddHeader(6);
        label(header, name + QStringLiteral("-ini"), 0);
        field(header, key, 50);
        Band& footer = g.AddFooter(6);
        label(footer, name + QStringLiteral("-fim"), 0);
        field(footer, key, 50);
        // ITEM differs in each row, so its value in a footer shows which row the footer was
        // printed from.
        field(footer, QStringLiteral("ITEM"), 100);
        return &header;
    };
    // Each region starts a page, the first one on the first page.
    groupBands(QStringLiteral("regiao"), QStringLiteral("REGIAO"))->ForceNewPage = true;
    groupBands(QStringLiteral("grupo"), QStringLiteral("GRUPO"));
    Band& detail = report.AddBand(BandKind::Detail, 6);
    label(detail, QStringLiteral("item"), 10);
    field(detail, QStringLiteral("ITEM"), 50);
    label(report.AddBand(BandKind::Summary, 6), QStringLiteral("fim"), 0);

    const QString file = outputPath(QStringLiteral("grupos.pdf"));
    // Two regions give two pages. If the forced page break also applied to the very first header,
    // there would be a third, blank page in front.
    ASSERT_EQ(PrintToPdf(report, file), 2);
    const auto pages = ReadPdf(file);
    ASSERT_EQ(pages.size(), 2u);
    // The break is noticed on row 3, yet the footer of group A shows item 2: footers read the row
    // before the break. When the region ends, the inner footer comes before the outer one, and
    // both show item 3.
    EXPECT_EQ(pages[0].text().toStdString(),
              "regiao-ini N grupo-ini A item 1 item 2 grupo-fim A 2 grupo-ini B item 3 "
              "grupo-fim B 3 regiao-fim N 3");
    // A new region starts its inner group again, even with the same group key.
    EXPECT_EQ(pages[1].text().toStdString(),
              "regiao-ini S grupo-ini B item 4 grupo-fim B 4 grupo-ini C item 5 "
              "grupo-fim C 5 regiao-fim S 5 fim");
}

// Four rows of about 66 mm take 264 of the 277 mm between the margins. A fifth would need about
// 330 mm, so it has to move to the second page whole.
TEST(ReportEngine, GrowingTextsStretchTheirBandAndNeverSplitAcrossPages) {
    db::MemDataSet rows;
    rows.AddField(QStringLiteral("NOME"), db::FieldType::String, 10);
    rows.AddField(QStringLiteral("TEXTO"), db::FieldType::Memo);
    rows.Open();
    // Five rows of 100 words each: 20 lines (about 66 mm) per row, so the fifth row does not fit.
    for (int r = 1; r <= 5; ++r) {
        QStringList words;
        // Each word carries its row and its place, such as "t2w017", so that every printed word
        // can be traced back to its row.
        for (int w = 1; w <= 100; ++w)
            words << QStringLiteral("t%1w%2").arg(r).arg(w, 3, 10, QLatin1Char('0'));
        rows.Append();
        rows.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("linha%1").arg(r));
        rows.FieldByName(QStringLiteral("TEXTO")).SetAsString(words.join(QLatin1Char(' ')));
        rows.Post();
    }
    Report report;
    report.DataSet = &rows;
    Band& detail = report.AddBand(BandKind::Detail, 6);
    field(detail, QStringLiteral("NOME"), 0, 25);
    DBText& texto = field(detail, QStringLiteral("TEXTO"), 30, 60);
    // WordWrap breaks the text at the 60 mm width, and Stretch lets the field, and with it the 6
    // mm band, grow to the height of the wrapped lines.
    texto.WordWrap = true;
    texto.Stretch = true;

    const QString file = outputPath(QStringLiteral("memo.pdf"));
    ASSERT_EQ(PrintToPdf(report, file), 2);
    const auto pages = ReadPdf(file);
    ASSERT_EQ(pages.size(), 2u);
    // Left page margin, left edge of the field and field width, converted to points. A word beyond
    // it was not wrapped inside the field.
    const double rightEdge = (10 + 30 + 60) * kPointsPerMm;
    std::map<int, int> pageOfRow;
    std::map<int, std::pair<double, double>> spanOfRow; // top and bottom of a row's words
    for (int p = 0; p < 2; ++p) {
        for (const auto& w : pages[p].words) {
            if (!w.text.startsWith(QLatin1Char('t')))
                continue;
            // The row is the single digit after the "t", which is enough for five rows. The names
            // in the other column start with "l" and are skipped above.
            const int r = w.text.mid(1, 1).toInt();
            // emplace keeps an entry that is already there. The row's first word records the page,
            // and a later word found on another page fails the comparison.
            EXPECT_EQ(pageOfRow.emplace(r, p).first->second, p) << "row " << r << " split across pages";
            EXPECT_LE(w.box.right(), rightEdge + 1) << w.text.toStdString();
            // The first word sets the span and the later ones widen it to the highest top and the
            // lowest bottom seen so far.
            auto& span = spanOfRow.emplace(r, std::pair{w.box.top(), w.box.bottom()}).first->second;
            span = {std::min(span.first, w.box.top()), std::max(span.second, w.box.bottom())};
        }
    }
    // Must come before the lookups below: operator[] on a missing row would insert page 0, and the
    // check on row 4 would pass without any text printed.
    ASSERT_EQ(pageOfRow.size(), 5u);
    EXPECT_EQ(pageOfRow[4], 0);
    EXPECT_EQ(pageOfRow[5], 1);
    // Every word printed, each row below the whole text of the row before.
    int words = 0;
    for (const auto& page : pages)
        for (const auto& w : page.words)
            words += w.text.startsWith(QLatin1Char('t'));
    EXPECT_EQ(words, 500);
    // Positions start again at the top of each page, so only rows 1 to 4, which share the first
    // page, can be compared with each other.
    for (int r = 2; r <= 4; ++r) {
        // The 40 mm is a loose lower bound, below the expected 66 mm but far above the declared
        // band height of 6 mm.
        EXPECT_GT(spanOfRow[r].second - spanOfRow[r].first, 40 * kPointsPerMm);
        EXPECT_GE(spanOfRow[r].first, spanOfRow[r - 1].second);
    }
}

TEST(ReportEngine, WithoutRowsAReportPrintsTheFrameOrNothing) {
    struct Case {
        const char* name;
        bool printIfEmpty;
        bool open;
        int pages;
    };
    // Open or closed makes no difference to the page count: a closed data set counts as having no
    // rows, and PrintIfEmpty alone decides.
    const Case cases[] = {
        {"empty, may print empty", true, true, 1},
        {"empty, may not print empty", false, true, 0},
        {"closed, may not print empty", false, false, 0},
        {"closed, may print empty", true, false, 1},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listing listing(0);
        if (!c.open)
            listing.rows.Close();
        listing.report.PrintIfEmpty = c.printIfEmpty;
        const QString file = dir.filePath(QStringLiteral("vazio.pdf"));
        {
            // Puts a known file in the way of the output. The inner block closes it, so its
            // content is on disk before the report is printed.
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("antes");
        }
        EXPECT_EQ(PrintToPdf(listing.report, file), c.pages);
        if (c.pages == 0) {
            // No page: the file the user had is left as it was.
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), "antes");
            // The preview follows the same rule and has no pages to show.
            EXPECT_EQ(PreparedReport(listing.report).PageCount(), 0);
            continue;
        }
        const auto pages = ReadPdf(file);
        ASSERT_EQ(pages.size(), 1u);
        // All bands except the detail are printed. The summary follows the column header directly,
        // and the footer counts one page.
        EXPECT_EQ(pages[0].text().toStdString(), "Cabeçalho Título Nome Total Rodapé Página: 1 de 1");
    }
}

TEST(ReportEngine, ARunLeavesTheDataSetOnItsRecordAndAFailedOneLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rel.pdf"));
    Listing listing(100);
    listing.rows.First();
    // Moves six records on from the first, to record 7, so that a cursor returned to the first or
    // last row would be noticed.
    listing.rows.MoveBy(6);
    int scrolls = 0;
    // Connected after the cursor was moved, so the count covers the report run alone.
    QObject::connect(&listing.rows, &db::DataSet::scrolled, [&] { ++scrolls; });

    // 44 rows on the first page, 47 on the second and the remaining 9 on the third.
    EXPECT_EQ(PrintToPdf(listing.report, file), 3);
    EXPECT_EQ(listing.rows.RecNo(), 7);
    EXPECT_FALSE(listing.rows.ControlsDisabled());
    EXPECT_EQ(scrolls, 1); // the controls heard of the run once, at its end
    // A file that cannot be opened gives an empty array, which the "%PDF" check turns into a
    // failure. Without that check, two empty reads could pass as equal later on.
    const QByteArray written = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(written.startsWith("%PDF"));

    // A handler fails on the 60th row, on the second page.
    listing.detail->BeforePrint += [](Band& band, bool&) {
        if (band.Owner().DataSet->RecNo() == 60)
            throw core::Exception(QStringLiteral("falhou"));
    };
    // A plain try block rather than EXPECT_THROW, because the message has to arrive unchanged as
    // well.
    try {
        PrintToPdf(listing.report, file);
        FAIL() << "no error";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "falhou");
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Beyond the old file, the error path must also restore the record and enable the controls
    // again, as a normal run does.
    EXPECT_EQ(f.readAll(), written);
    EXPECT_EQ(listing.rows.RecNo(), 7);
    EXPECT_FALSE(listing.rows.ControlsDisabled());

    // A file that cannot be written is an error, never a silent success.
    Listing other(3);
    // The directory "nao" does not exist, so the file cannot be created.
    EXPECT_THROW(PrintToPdf(other.report, dir.filePath(QStringLiteral("nao/existe/rel.pdf"))),
                 core::Exception);
}

TEST(ReportEngine, PositionsFollowTheReportsUnitMarginsAndOrientation) {
    struct Case {
        const char* name;
        Unit unit;
        qreal left;
        qreal leftMargin;
        QPageLayout::Orientation orientation;
        qreal expectedMm; // from the page's left edge
    };
    // One inch is 25.4 mm or 96 screen pixels, so the first two cases land on the same spot: 10 +
    // 25.4 = 35.4 mm. The margin stays in millimetres even when the unit is pixels: 30 + 25.4 =
    // 55.4. The landscape position, 260 mm, lies beyond the 210 mm width of a portrait page.
    const Case cases[] = {
        {"millimetres", Unit::Millimetre, 25.4, 10, QPageLayout::Portrait, 35.4},
        {"screen pixels", Unit::ScreenPixel, 96, 10, QPageLayout::Portrait, 35.4},
        {"wider margin", Unit::ScreenPixel, 96, 30, QPageLayout::Portrait, 55.4},
        {"landscape", Unit::Millimetre, 250, 10, QPageLayout::Landscape, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        // Set before the calls to FromMm, which convert millimetres into the report's unit.
        report.Units = c.unit;
        report.Page.Orientation = c.orientation;
        report.Page.Margins.setLeft(c.leftMargin);
        Band& band = report.AddBand(BandKind::PageHeader, report.FromMm(10));
        // The label helper gives a height of 5 units, which in pixels would be little more than 1
        // mm, so the height is set again in converted millimetres.
        label(band, QStringLiteral("marca"), c.left, 0, report.FromMm(30)).Height = report.FromMm(5);
        const QString file = outputPath(QStringLiteral("unidades.pdf"));
        // A report with no data set and just a page header still gives one page.
        ASSERT_EQ(PrintToPdf(report, file), 1);
        const auto pages = ReadPdf(file);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].landscape(), c.orientation == QPageLayout::Landscape);
        const auto* word = pages[0].find(QStringLiteral("marca"));
        ASSERT_TRUE(word);
        EXPECT_NEAR(word->box.left(), c.expectedMm * kPointsPerMm, 1.5);
        // The band starts at the top margin, 10 mm, which the cases leave at its default.
        EXPECT_NEAR(word->box.top(), 10 * kPointsPerMm, 1.5);
    }
}

TEST(ReportEngine, BandHandlersAllRunAndMayLeaveTheBandOut) {
    Listing listing(10);
    QStringList events;
    listing.report.BeforePrint += [&](Report&) {
        events << "report";
    };
    listing.report.AfterPrint += [&](Report&) {
        events << "end";
    };
    // The first handler leaves odd rows out; the second, added after it, still runs for every row.
    listing.detail->BeforePrint += [](Band& band, bool& print) {
        print = band.Owner().DataSet->FieldByName(QStringLiteral("ID")).AsInteger() % 2 == 0;
    };
    listing.detail->BeforePrint += [&](Band& band, bool& print) {
        events << QStringLiteral("%1%2").arg(band.Owner().DataSet->RecNo()).arg(print ? "+" : "-");
    };
    listing.detail->AfterPrint += [&](Band&) {
        events << "printed";
    };
    const QString file = outputPath(QStringLiteral("eventos.pdf"));
    ASSERT_EQ(PrintToPdf(listing.report, file), 1);
    // AfterPrint of the band follows only the rows that were printed, while the report's own two
    // events enclose the whole run and come once each.
    EXPECT_EQ(events.join(' ').toStdString(),
              "report 1- 2+ printed 3- 4+ printed 5- 6+ printed 7- 8+ printed 9- 10+ printed end");
    const auto pages = ReadPdf(file);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(rowsOn(pages[0]).join(' ').toStdString(), "r002 r004 r006 r008 r010");
}

TEST(ReportEngine, PicturesAndShapesReachThePageImages) {
    // At 96 dpi this picture measures 40 x 25.4 / 96 = 10.6 mm by 5.3 mm, much smaller than the
    // frames it is placed in, so stretched and natural drawing can be told apart.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    // QBuffer writes straight into the byte array, which then holds the encoded picture for
    // LoadFromData.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));

    Report report;
    Band& header = report.AddBand(BandKind::PageHeader, 40);
    Image& stretched = add<Image>(header, QStringLiteral("esticada"), 0, 0, 40, 20);
    ASSERT_TRUE(stretched.LoadFromData(png));
    stretched.Stretch = true;
    // Without stretching the picture keeps its own size: 40 x 20 pixels at 96 dpi.
    Image& natural = add<Image>(header, QStringLiteral("natural"), 0, 25, 40, 14);
    natural.Picture = red;
    Image& broken = add<Image>(header, QStringLiteral("quebrada"), 100, 0, 40, 20);
    // Unreadable data is reported through the return value. The component stays in the band, so
    // the page also has to print with it.
    EXPECT_FALSE(broken.LoadFromData("not a picture"));
    Shape& box = add<Shape>(header, QStringLiteral("caixa"), 50, 0, 30, 20);
    box.Kind = ShapeKind::Rectangle;
    box.BrushColor = Qt::blue;

    PreparedReport prepared(report);
    ASSERT_EQ(prepared.PageCount(), 1);
    const QImage page = prepared.PageImage(0, 96);
    EXPECT_EQ(page.size(), QSize(794, 1123)); // A4 at 96 dpi
    // Sizes are computed from the paper for each resolution: 210 mm at 192 dpi is 1587.4 pixels,
    // rounded to 1587, not twice the rounded 794.
    EXPECT_EQ(prepared.PageImage(0, 192).size(), QSize(1587, 2245));
    page.save(outputPath(QStringLiteral("figuras.png")));
    // Reads the colour at a point given in millimetres from the paper's corner, so callers add the
    // margin. For example 48 mm becomes 181.4 and so pixel 181.
    const auto at = [&](qreal xMm, qreal yMm) {
        return page.pixelColor(qRound(xMm * 96 / 25.4), qRound(yMm * 96 / 25.4));
    };
    // Page margins are 10 mm.
    EXPECT_EQ(at(10 + 38, 10 + 18), QColor(Qt::red));    // stretched over 40 x 20 mm
    EXPECT_EQ(at(10 + 9, 10 + 25 + 4), QColor(Qt::red)); // natural: 10.6 x 5.3 mm
    // Still inside the 40 mm frame but past the picture's 10.6 mm, so the paper shows.
    EXPECT_EQ(at(10 + 20, 10 + 25 + 4), QColor(Qt::white));
    EXPECT_EQ(at(10 + 65, 10 + 10), QColor(Qt::blue));
    EXPECT_EQ(at(10 + 120, 10 + 10), QColor(Qt::white)); // no picture, no error
}

TEST(ReportEngine, SubDetailPrintsTheRowsOfItsDataSetForEachDetailRow) {
    db::MemDataSet master;
    fillRows(master, 2);
    db::MemDataSet items;
    items.AddField(QStringLiteral("ITEM"), db::FieldType::String, 10);
    items.Open();
    Report report;
    report.DataSet = &master;
    Band& detail = report.AddBand(BandKind::Detail, 6);
    field(detail, QStringLiteral("NOME"), 0);
    // The detail fills the items of its row, as a layout reopens a query for the current row.
    detail.BeforePrint += [&](Band&, bool&) {
        // Clears the items of the previous master row; otherwise the second row would print the
        // first one's items too.
        items.EmptyTable();
        const int id = master.FieldByName(QStringLiteral("ID")).AsInteger();
        // Row 1 gets two items and row 2 gets three, so a sub-detail that reused an old row count
        // would show in the text.
        for (int i = 1; i <= id + 1; ++i) {
            items.Append();
            items.FieldByName(QStringLiteral("ITEM")).SetAsString(QStringLiteral("i%1.%2").arg(id).arg(i));
            items.Post();
        }
    };
    Band& sub = report.AddBand(BandKind::SubDetail, 6);
    // The band has its own data set, so its field reads from items, while the detail band's field
    // reads from the report's master rows. The detail's BeforePrint must have filled items before
    // this band walks through them.
    sub.DataSet = &items;
    field(sub, QStringLiteral("ITEM"), 20);

    const QString file = outputPath(QStringLiteral("subdetalhe.pdf"));
    ASSERT_EQ(PrintToPdf(report, file), 1);
    const auto pages = ReadPdf(file);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].text().toStdString(), "r001 i1.1 i1.2 r002 i2.1 i2.2 i2.3");
}

TEST(ReportEngine, PrinterOutputKeepsToThePageRange) {
    QTemporaryDir dir;
    Listing listing(200); // 5 pages
    // Returns an owning pointer that lives as a temporary in the calling statement. The printer is
    // therefore destroyed, and its PDF finished, before pageNumbers opens the file.
    const auto printTo = [&](const QString& name, int from, int to) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath(name));
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(from, to);
        return printer;
    };
    // Gives the printed number and total of each page in the file, such as "2/5 3/5".
    const auto pageNumbers = [&](const QString& name) {
        QStringList numbers;
        for (const auto& page : ReadPdf(dir.filePath(name)))
            numbers << page.after(QStringLiteral("Página:")) + QStringLiteral("/") +
                           page.after(QStringLiteral("de"));
        return numbers.join(' ');
    };

    // The result counts the pages sent to the printer. The page texts keep their number and total
    // from the full report: "2/5", not "1/2".
    EXPECT_EQ(Print(listing.report, *printTo(QStringLiteral("direto.pdf"), 2, 3)), 2);
    EXPECT_EQ(pageNumbers(QStringLiteral("direto.pdf")).toStdString(), "2/5 3/5");

    // From the preview: the prepared pages, without running the report again.
    PreparedReport prepared(listing.report);
    int runs = 0;
    // Added after the pages were prepared, so that run is not counted; a new run caused by
    // printing would be.
    listing.report.BeforePrint += [&](Report&) {
        ++runs;
    };
    // The range 5 to 9 goes past the end of the five pages and is cut to the one that exists.
    EXPECT_EQ(prepared.Print(*printTo(QStringLiteral("previa.pdf"), 5, 9)), 1);
    EXPECT_EQ(pageNumbers(QStringLiteral("previa.pdf")).toStdString(), "5/5");
    EXPECT_EQ(runs, 0);
}
