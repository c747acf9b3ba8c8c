// The listings built from a grid's columns (TF_Listagem and its twin TF_Listagem5) on the page frame
// of the default reports, printed to PDF and read back.
#include "framework/U_Listagem.h"
#include "framework/U_Listagem5.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "platform/ui/DBGrid.h"
#include "support/DbFixture.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace xelpa;
using testsupport::kPointsPerMm;
using testsupport::PdfPage;
using testsupport::ReadPdf;

namespace {

QString outputPath(const QString& name) {
    return testsupport::TestOutputPath(QStringLiteral("framework"), name);
}

// The number is padded with zeros to three digits, so 7 gives "cliente007" and 500 gives
// "cliente500". The name holds no space, which lets the tests find a row in the PDF by one word.
QString cliente(int i) {
    return QStringLiteral("cliente%1").arg(i, 3, 10, QLatin1Char('0'));
}

// A browse screen's grid over n rows: ID, NOME, DATA, MOMENTO, VALOR, ATIVO.
struct Tela {
    // Row i is predictable from its number: ID i, the name from cliente(i), VALOR i + 0.5, with
    // the same date, time and true ATIVO throughout. Row 63 therefore reads 63, cliente063 and
    // 63.5. The expected texts in the tests are computed from this rule. With n = 0 the dataset is
    // open but empty.
    explicit Tela(int n) {
        rows.AddField(QStringLiteral("ID"), db::FieldType::Integer);
        rows.AddField(QStringLiteral("NOME"), db::FieldType::String, 40);
        rows.AddField(QStringLiteral("DATA"), db::FieldType::Date);
        rows.AddField(QStringLiteral("MOMENTO"), db::FieldType::DateTime);
        rows.AddField(QStringLiteral("VALOR"), db::FieldType::Float);
        rows.AddField(QStringLiteral("ATIVO"), db::FieldType::Boolean);
        rows.Open();
        for (int i = 1; i <= n; ++i) {
            rows.Append();
            rows.FieldByName(QStringLiteral("ID")).SetAsInteger(i);
            rows.FieldByName(QStringLiteral("NOME")).SetAsString(cliente(i));
            rows.FieldByName(QStringLiteral("DATA")).SetAsDate(QDate(2024, 6, 3));
            rows.FieldByName(QStringLiteral("MOMENTO"))
                .SetAsDateTime(QDateTime(QDate(2024, 6, 3), QTime(8, 30)));
            rows.FieldByName(QStringLiteral("VALOR")).SetAsFloat(i + 0.5);
            rows.FieldByName(QStringLiteral("ATIVO")).SetAsBoolean(true);
            rows.Post();
        }
        // The appends leave the cursor on the last row, so it is moved back before the dataset is
        // handed to the grid.
        rows.First();
        grid.SetDataSource(&source);
    }
    // Columns take their index from the order of the calls, which is also the order the tests
    // expect in the bands. Tests that edit a column by index depend on it.
    void coluna(const QString& field, const QString& caption, int width, bool visible = true) {
        grid.AddColumn({.fieldName = field, .caption = caption, .width = width, .visible = visible});
    }
    // The declaration order matters: source is built with the address of rows, and destruction
    // runs backwards, so the grid goes first and the rows last. A report built from the grid keeps
    // a pointer to rows, so the Tela has to outlive its printing.
    db::MemDataSet rows;
    db::DataSource source{nullptr, &rows};
    ui::DBGrid grid;
};

// The captions of the listing's column header band, in order.
QStringList captions(report::Band& band) {
    QStringList list;
    for (const auto& p : band.Printables())
        list << static_cast<report::Label&>(*p).Caption;
    return list;
}

// Both patterns are anchored and check the shape alone, so the tests don't depend on the clock. A
// text such as 99/99/9999 would pass too.
bool isDate(const QString& s) {
    return QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(s).hasMatch();
}
bool isTime(const QString& s) {
    return QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(s).hasMatch();
}

// The word after the n-th (0-based) occurrence of a word.
QString wordAfter(const PdfPage& page, const QString& word, int n = 0) {
    for (std::size_t i = 0; i + 1 < page.words.size(); ++i)
        if (page.words[i].text == word && n-- == 0)
            return page.words[i + 1].text;
    return {};
}

} // namespace

TEST(Listagem, OneAndFiveHundredRowsOnNumberedPortraitPages) {
    struct Case {
        int rows;
        int pages;
    };
    // At 62 rows a page, 500 rows fill eight pages (496 rows) and leave four for the ninth, so the
    // larger case covers both full pages and a partly filled last one.
    for (const Case c : {Case{1, 1}, Case{500, 9}}) {
        SCOPED_TRACE(c.rows);
        Tela tela(c.rows);
        tela.coluna(QStringLiteral("ID"), QStringLiteral("Código"), 70);
        tela.coluna(QStringLiteral("NOME"), QStringLiteral("Nome"), 220);
        tela.coluna(QStringLiteral("VALOR"), QStringLiteral("Valor"), 110);
        TF_Listagem listagem;
        listagem.CriaRelatorio(tela.grid);
        listagem.QRLabel1.Caption = QStringLiteral("Listagem Clientes");
        const QString file = outputPath(QStringLiteral("listagem_%1.pdf").arg(c.rows));
        ASSERT_EQ(report::PrintToPdf(listagem, file), c.pages);

        const auto pages = ReadPdf(file);
        ASSERT_EQ(int(pages.size()), c.pages);
        QStringList names;
        for (int i = 0; i < c.pages; ++i) {
            SCOPED_TRACE(i + 1);
            const PdfPage& page = pages[i];
            EXPECT_FALSE(page.landscape());
            // Whole-page text is compared at its start and end, which pins the order of title,
            // column titles, first row and footer, not just their presence.
            const QString text = page.text();
            // Header and column titles on every page, then the rows, 62 a page.
            const int first = 62 * i + 1;
            EXPECT_TRUE(text.startsWith(QStringLiteral("Listagem Clientes Código Nome Valor %1 %2 %1,5")
                                            .arg(first)
                                            .arg(cliente(first))))
                << text.left(80).toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("Página: %1").arg(i + 1)))
                << text.right(80).toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("XELPA - Sistemas Corporativos Emissão:")));
            EXPECT_TRUE(isDate(page.after(QStringLiteral("Emissão:"))));
            // The time is the word after the issue date, so the date just read serves as the
            // search word. This works because DATA is not among the columns here, and no row can
            // show the same date earlier on the page.
            EXPECT_TRUE(isTime(wordAfter(page, page.after(QStringLiteral("Emissão:")))));
            EXPECT_TRUE(page.find(QStringLiteral("Código")));
            for (const auto& w : page.words)
                if (w.text.startsWith(QLatin1String("cliente")))
                    names << w.text;
        }
        // The names were gathered across all pages in print order. Comparing them one by one with
        // the dataset's order reveals a row lost, repeated or swapped at a page break. The size is
        // asserted first because the loop indexes names by row.
        ASSERT_EQ(names.size(), c.rows);
        for (int i = 0; i < c.rows; ++i)
            ASSERT_EQ(names[i], cliente(i + 1));
        report::PreparedReport prepared(listagem);
        EXPECT_TRUE(prepared.PageImage(0).save(outputPath(QStringLiteral("listagem_%1.png").arg(c.rows))));
    }
}

TEST(Listagem, ColumnsThatDoNotFitTurnThePageOnceAndAreLeftOut) {
    // Portrait bands are about 718 pixels wide, landscape ones about 1047: the fourth column turns
    // the page, the fifth does not fit even then, the sixth still does.
    const auto montaTela = [](Tela& tela) {
        // With a start at 1 and gaps of 10, the columns begin at 1, 211, 421 and 631. The fourth
        // would end at 831, past 718, so the page turns. The fifth would run from 841 to 1141,
        // past 1047, and is skipped. The sixth takes the same place and ends at 991.
        const int widths[] = {200, 200, 200, 200, 300, 150};
        const char* fields[] = {"ID", "NOME", "DATA", "MOMENTO", "VALOR", "ATIVO"};
        for (int i = 0; i < 6; ++i)
            tela.coluna(QString::fromLatin1(fields[i]), QStringLiteral("C%1").arg(i + 1), widths[i]);
    };
    // The parameter is auto& so that one body serves both twins through their like-named members.
    // An ASSERT that fails in here returns from the lambda alone, so the second twin is still
    // checked.
    const auto verifica = [&](auto& listagem, const QString& name) {
        SCOPED_TRACE(name.toStdString());
        Tela tela(3);
        montaTela(tela);
        // Read before CriaRelatorio, which moves the label when the page turns. Taken afterwards,
        // it would already hold the shifted value.
        const qreal footerLeft = listagem.QRLabel6.Left;
        listagem.CriaRelatorio(tela.grid);
        EXPECT_EQ(listagem.Page.Orientation, QPageLayout::Landscape);
        EXPECT_EQ(captions(listagem.ColumnHeaderBand1).join(' ').toStdString(), "C1 C2 C3 C4 C6");
        ASSERT_EQ(listagem.DetailBand1.Printables().size(), 5u);
        EXPECT_EQ(static_cast<report::DBText&>(*listagem.DetailBand1.Printables()[4]).DataField, "ATIVO");
        // 841 is the place the skipped column would have taken, which shows that a column left out
        // uses up no width and leaves no gap.
        EXPECT_EQ(listagem.DetailBand1.Printables()[4]->Left, 841);
        // The date and page items moved once; the product name stays.
        EXPECT_EQ(listagem.QRLabel6.Left, footerLeft + 328);
        EXPECT_EQ(listagem.QRLabel4.Left, 1);

        const QString file = outputPath(name + QStringLiteral(".pdf"));
        ASSERT_EQ(report::PrintToPdf(listagem, file), 1);
        const auto pages = ReadPdf(file);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_TRUE(pages[0].landscape());
        EXPECT_FALSE(pages[0].find(QStringLiteral("C5")));
        EXPECT_FALSE(pages[0].find(QStringLiteral("1,5"))); // VALOR of the first row
        const auto* pagina = pages[0].find(QStringLiteral("Página:"));
        ASSERT_TRUE(pagina);
        // Pixels are converted at 96 to the inch and the 10 mm margin is added: 618 + 328 = 946
        // pixels are about 250.3 mm, so the word should start some 260.3 mm from the paper's left
        // edge. The tolerance is 2 points.
        EXPECT_NEAR(pagina->box.left(), (10 + (618 + 328) * 25.4 / 96) * kPointsPerMm, 2);
        EXPECT_EQ(pages[0].after(QStringLiteral("Página:")), "1");
        report::PreparedReport(listagem).PageImage(0).save(outputPath(name + QStringLiteral(".png")));
    };
    TF_Listagem listagem;
    verifica(listagem, QStringLiteral("listagem_paisagem"));
    TF_Listagem5 listagem5;
    verifica(listagem5, QStringLiteral("listagem5_paisagem"));
}

TEST(Listagem, EachTwinTakesItsColumnsAndAlignments) {
    constexpr auto L = Qt::AlignLeft;
    constexpr auto R = Qt::AlignRight;
    constexpr auto C = Qt::AlignHCenter;
    struct Case {
        const char* name;
        // The builder hands the report over through the last parameter and sets the two band
        // pointers to point inside it. They are valid only as long as that report lives, so the
        // caller keeps r for the whole check.
        std::function<void(Tela&, report::Band*&, report::Band*&, std::unique_ptr<report::Report>&)> build;
        const char* columns;
        // Per column taken: header and value alignments.
        std::vector<std::pair<Qt::Alignment, Qt::Alignment>> alignments;
    };
    const auto listagem = [](Tela& t, report::Band*& h, report::Band*& d,
                             std::unique_ptr<report::Report>& r) {
        auto l = std::make_unique<TF_Listagem>();
        l->CriaRelatorio(t.grid);
        // The band addresses are taken before l is moved from. Moving the unique_ptr transfers
        // ownership but leaves the report where it is on the heap, so the pointers stay good.
        h = &l->ColumnHeaderBand1;
        d = &l->DetailBand1;
        r = std::move(l);
    };
    // Makes one builder per view. The inner lambda captures visao by value because the parameter
    // is gone once the outer one returns.
    const auto listagem5 = [](VisaoGrade visao) {
        return [visao](Tela& t, report::Band*& h, report::Band*& d, std::unique_ptr<report::Report>& r) {
            auto l = std::make_unique<TF_Listagem5>();
            l->CriaRelatorio(t.grid, visao);
            h = &l->ColumnHeaderBand1;
            d = &l->DetailBand1;
            r = std::move(l);
        };
    };
    // Columns: ID, NOME, DATA, MOMENTO (hidden), VALOR, ATIVO (its own alignment: centred).
    const Case cases[] = {
        // Titles are centred on the grid; values take the column's alignment (numbers right).
        {"TF_Listagem", listagem, "ID NOME DATA VALOR ATIVO", {{C, R}, {C, L}, {C, L}, {C, R}, {C, C}}},
        {"TF_Listagem5, grid",
         listagem5(VisaoGrade::Grade),
         "ID NOME DATA MOMENTO VALOR ATIVO",
         {{R, R}, {L, L}, {L, L}, {L, L}, {R, R}, {L, L}}},
        {"TF_Listagem5, table view",
         listagem5(VisaoGrade::Tabela),
         "ID NOME DATA MOMENTO VALOR ATIVO",
         {{R, R}, {R, R}, {L, L}, {R, R}, {R, R}, {L, L}}},
        {"TF_Listagem5, banded table view",
         listagem5(VisaoGrade::TabelaBandas),
         "ID NOME DATA VALOR ATIVO",
         {{R, R}, {R, R}, {L, L}, {R, R}, {L, L}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tela tela(2);
        // Each caption equals its field name, so one string per case can list the expected
        // columns, and the DataField of a value can be compared with the caption above it.
        tela.coluna(QStringLiteral("ID"), QStringLiteral("ID"), 50);
        tela.coluna(QStringLiteral("NOME"), QStringLiteral("NOME"), 120);
        tela.coluna(QStringLiteral("DATA"), QStringLiteral("DATA"), 80);
        // The hidden column tells the views apart: the grid and plain table views of TF_Listagem5
        // still list it, while TF_Listagem and the banded table view leave it out.
        tela.coluna(QStringLiteral("MOMENTO"), QStringLiteral("MOMENTO"), 130, false);
        tela.coluna(QStringLiteral("VALOR"), QStringLiteral("VALOR"), 80);
        tela.coluna(QStringLiteral("ATIVO"), QStringLiteral("ATIVO"), 50);
        // Index 5 is ATIVO, the sixth column added. Its centring shows up in the values of
        // TF_Listagem alone; the three TF_Listagem5 cases expect ATIVO on the left despite it.
        tela.grid.EditColumn(5).alignment = Qt::AlignHCenter;
        tela.grid.ApplyColumns();
        report::Band* header = nullptr;
        report::Band* detail = nullptr;
        std::unique_ptr<report::Report> r;
        c.build(tela, header, detail, r);
        EXPECT_EQ(captions(*header).join(' ').toStdString(), c.columns);
        ASSERT_EQ(detail->Printables().size(), c.alignments.size());
        // Runs along the expected left edges. Widths of 50, 120 and 80 put the first three columns
        // at 1, 61 and 191. The fourth starts at 281, whether that is MOMENTO or, where it is left
        // out, VALOR.
        qreal left = 1;
        for (std::size_t i = 0; i < c.alignments.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& label = static_cast<report::Label&>(*header->Printables()[i]);
            const auto& text = static_cast<report::DBText&>(*detail->Printables()[i]);
            // The mask drops the vertical flags, so a label that also carries a vertical alignment
            // still compares equal.
            EXPECT_EQ(label.Alignment & Qt::AlignHorizontal_Mask, c.alignments[i].first);
            EXPECT_EQ(text.Alignment & Qt::AlignHorizontal_Mask, c.alignments[i].second);
            EXPECT_TRUE(label.Font.bold());
            EXPECT_EQ(text.DataField, label.Caption);
            EXPECT_EQ(text.DataSet, &tela.rows);
            // Side by side, 10 apart, each as wide as its column on screen (hidden ones too).
            EXPECT_EQ(label.Left, left);
            EXPECT_EQ(text.Left, left);
            EXPECT_EQ(text.Width, tela.grid.ColumnWidth(tela.grid.ColumnByField(text.DataField)));
            left = label.Right() + 10;
        }
        EXPECT_EQ(r->DataSet, &tela.rows);
        // Even with the hidden column the widths add up to 510 and the five gaps to 50, so the
        // last column ends at 561, well inside the 718 pixels of a portrait band.
        EXPECT_EQ(r->Page.Orientation, QPageLayout::Portrait);
    }
}

TEST(Listagem, CellsPrintAsTheGridShowsThem) {
    // The grid's mask on the value; a Boolean and a check box as words, never "True".
    struct Case {
        const char* name;
        std::function<std::unique_ptr<report::Report>(ui::DBGrid&)> build;
    };
    const Case cases[] = {{"TF_Listagem",
                           [](ui::DBGrid& g) {
                               auto l = std::make_unique<TF_Listagem>();
                               l->CriaRelatorio(g);
                               return std::unique_ptr<report::Report>(std::move(l));
                           }},
                          {"TF_Listagem5", [](ui::DBGrid& g) {
                               auto l = std::make_unique<TF_Listagem5>();
                               l->CriaRelatorio(g, VisaoGrade::Grade);
                               return std::unique_ptr<report::Report>(std::move(l));
                           }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tela tela(12);
        // Row 12 is changed to hold the cases the regular rows lack: a false Boolean and a value
        // large enough to need a thousands separator. The cursor then returns to the first row
        // before the report is built.
        tela.rows.Last();
        tela.rows.Edit();
        tela.rows.FieldByName(QStringLiteral("ATIVO")).SetAsBoolean(false);
        tela.rows.FieldByName(QStringLiteral("VALOR")).SetAsFloat(1234.5);
        tela.rows.Post();
        tela.rows.First();
        tela.coluna(QStringLiteral("NOME"), QStringLiteral("Nome"), 120);
        // In the mask the comma stands for the thousands separator and the point for the decimal
        // one, while the printed text uses the Brazilian signs: 1234.5 comes out as 1.234,50 and
        // 10.5 as 10,50.
        tela.grid.AddColumn({.fieldName = QStringLiteral("VALOR"),
                             .caption = QStringLiteral("Valor"),
                             .width = 90,
                             .displayFormat = QStringLiteral("###,###,##0.00")});
        tela.coluna(QStringLiteral("ATIVO"), QStringLiteral("Ativo"), 50);
        // A check box over an integer field: the cell counts as checked when the value matches
        // "10", so ID 10 prints Sim and ID 11 prints Não.
        tela.grid.AddColumn({.fieldName = QStringLiteral("ID"),
                             .caption = QStringLiteral("Par"),
                             .width = 50,
                             .checkBox = true,
                             .valueChecked = QStringLiteral("10")});
        const auto listagem = c.build(tela.grid);
        const QString file =
            outputPath(QStringLiteral("listagem_mascaras_%1.pdf").arg(QLatin1String(c.name)));
        ASSERT_EQ(report::PrintToPdf(*listagem, file), 1);
        const auto pages = ReadPdf(file);
        ASSERT_EQ(pages.size(), 1u);
        // Each row: name, value, the Boolean, the check box (checked on ID 10 alone).
        const auto linha = [&](int i) {
            const auto& words = pages[0].words;
            for (std::size_t w = 0; w + 3 < words.size(); ++w)
                if (words[w].text == cliente(i))
                    return QStringList({words[w + 1].text, words[w + 2].text, words[w + 3].text}).join(' ');
            return QString();
        };
        EXPECT_EQ(linha(10), QStringLiteral("10,50 Sim Sim"));
        EXPECT_EQ(linha(11), QStringLiteral("11,50 Sim Não"));
        EXPECT_EQ(linha(12), QStringLiteral("1.234,50 Não Não"));
        EXPECT_FALSE(pages[0].find(QStringLiteral("True")));
        EXPECT_FALSE(pages[0].find(QStringLiteral("False")));
    }
}

TEST(Listagem, WithoutRowsTheFirstTwinPrintsNothingAndTheSecondTheFrame) {
    QTemporaryDir dir;
    // The directory is new for each run, so no file from an earlier one can upset the check that
    // nothing was written. Both twins use this path, so the one that prints nothing has to go
    // first.
    const QString file = dir.filePath(QStringLiteral("vazia.pdf"));
    Tela tela(0);
    tela.coluna(QStringLiteral("NOME"), QStringLiteral("Nome"), 120);

    TF_Listagem listagem;
    listagem.CriaRelatorio(tela.grid);
    EXPECT_EQ(report::PrintToPdf(listagem, file), 0);
    EXPECT_FALSE(QFile::exists(file));

    TF_Listagem5 listagem5;
    listagem5.CriaRelatorio(tela.grid);
    ASSERT_EQ(report::PrintToPdf(listagem5, file), 1);
    const auto pages = ReadPdf(file);
    ASSERT_EQ(pages.size(), 1u);
    const QString text = pages[0].text();
    // The title is the frame's own default text, since this test sets no caption on QRLabel1. The
    // column title is followed directly by the footer, which shows that no detail row was printed.
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Título do Relatório Nome XELPA - Sistemas Corporativos Emissão:")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Página: 1"))) << text.toStdString();

    // A grid without a dataset leaves the report without columns.
    ui::DBGrid semDados;
    TF_Listagem outra;
    outra.CriaRelatorio(semDados);
    EXPECT_TRUE(outra.ColumnHeaderBand1.Printables().empty());
    EXPECT_EQ(outra.DataSet, nullptr);
}

namespace {

class ListagemLogo : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp returns from that function only, so it is tested here
        // before any SQL is run.
        if (IsSkipped())
            return;
        // Removes a row that an interrupted run may have left behind, so that the insert doesn't
        // collide with it.
        Sql("DELETE FROM xelpa_fis.empresa WHERE codigo_empresa = 9126");
        Sql("INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (9126, 'Logo Teste')");
    }
    void TearDown() override {
        // TearDown runs even for a skipped test, hence the same check. The session's company is
        // cleared before its row is deleted, and the base class is torn down last because the
        // statements here come before it in need of the database.
        if (!IsSkipped()) {
            Sql("SELECT xelpa_pkg_xelpa.set_empresa(NULL)");
            Sql("DELETE FROM xelpa_fis.empresa WHERE codigo_empresa = 9126");
        }
        DbTest::TearDown();
    }
    // Stores a logo of a single colour, so scaling it to the picture's area leaves the middle
    // pixel unchanged. PNG is lossless, which allows the tests to compare colours exactly. The
    // UPDATE needs the row inserted in SetUp.
    void logotipo(const QColor& colour) {
        QImage image(60, 20, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        db::Query q;
        q.SQL().Add(
            QStringLiteral("UPDATE xelpa_fis.empresa SET logotipo = :LOGO WHERE codigo_empresa = 9126"));
        q.ParamByName(QStringLiteral("LOGO")).SetAsBlob(png);
        q.ExecSQL();
    }
    // The colour in the middle of the logo's area on the first page.
    static QColor naImagem(report::Report& r) {
        const QImage page = report::PreparedReport(r).PageImage(0, 96);
        // 10 mm margins; the logo spans 150 x 52 pixels from (1, 2).
        return page.pixelColor(qRound(10 * 96 / 25.4) + 76, qRound(10 * 96 / 25.4) + 28);
    }
};

} // namespace

TEST_F(ListagemLogo, TheCompanysLogoIsReadOnceAndAMissingOneIsNoError) {
    Tela tela(2);
    tela.coluna(QStringLiteral("NOME"), QStringLiteral("Nome"), 120);

    // No company, hence no logo: the report prints without it.
    TF_Listagem semLogo;
    semLogo.CriaRelatorio(tela.grid);
    EXPECT_EQ(naImagem(semLogo), QColor(Qt::white));
    // Tag is 1 although the picture is null, so it records that the load was gone through, not
    // that a logo was found.
    EXPECT_EQ(semLogo.QRImage1.Tag, 1);
    EXPECT_TRUE(semLogo.QRImage1.Picture.isNull());

    Sql("SELECT xelpa_pkg_xelpa.set_empresa(9126)");
    logotipo(Qt::green);
    TF_Listagem listagem;
    listagem.CriaRelatorio(tela.grid);
    TF_Listagem5 listagem5;
    listagem5.CriaRelatorio(tela.grid);
    // Both reports are rendered here while the stored logo is green. The later checks rely on this
    // first rendering, because it comes before the change to blue.
    EXPECT_EQ(naImagem(listagem), QColor(Qt::green));
    EXPECT_EQ(naImagem(listagem5), QColor(Qt::green));
    // A new logo reaches new reports only: each report object reads it once.
    logotipo(Qt::blue);
    EXPECT_EQ(naImagem(listagem), QColor(Qt::green));
    EXPECT_EQ(naImagem(listagem5), QColor(Qt::green));
    TF_Listagem nova;
    nova.CriaRelatorio(tela.grid);
    EXPECT_EQ(naImagem(nova), QColor(Qt::blue));
    report::PreparedReport(nova).PageImage(0).save(outputPath(QStringLiteral("listagem_logo.png")));
    // A disabled picture is never loaded.
    TF_Listagem5 semImagem;
    // Switched off before the report is built and rendered. Tag still being 0 at the end tells a
    // load that was skipped from one that found nothing, which leaves 1.
    semImagem.QRImage1.Enabled = false;
    semImagem.CriaRelatorio(tela.grid);
    EXPECT_EQ(naImagem(semImagem), QColor(Qt::white));
    EXPECT_EQ(semImagem.QRImage1.Tag, 0);
}
