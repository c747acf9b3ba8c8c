// The Excel 97-2003 workbook writer, read back by the tests' own record reader and, where it is
// installed, by an office suite.
#include "platform/ui/XlsWorkbook.h"
#include "platform/core/Exception.h"
#include "support/XlsReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace ui;
using testsupport::XlsSheet;

namespace {

// A read error is recorded as a failure but does not stop the test; the caller then gets whatever
// sheet the reader filled.
XlsSheet readBack(const XlsWorkbook& book) {
    XlsSheet sheet;
    QString error;
    EXPECT_TRUE(testsupport::ReadXls(book.ToBytes(), sheet, error)) << error.toStdString();
    return sheet;
}

// Gives an invalid QVariant for a cell that does not exist, so a missing cell fails a comparison
// and does not dereference null.
QVariant valueAt(const XlsSheet& sheet, int row, int column) {
    const testsupport::XlsCell* c = sheet.cell(row, column);
    return c ? c->value : QVariant();
}

// Record type numbers of the file format, used as keys into the reader's recordCounts: a full
// double, a number in the short form, and the continuation of a record that grew too long.
constexpr quint16 kNumber = 0x0203, kRk = 0x027E, kContinue = 0x003C;

TEST(XlsWorkbook, CellsKeepTheirKindFormatAndWeight) {
    // Brackets are not allowed in a sheet name; the writer replaces each of them with an
    // underscore.
    XlsWorkbook book(QStringLiteral("Notas [junho]"));
    book.WriteText(0, 0, QStringLiteral("Fornecedor"), true);
    book.WriteText(1, 0, QStringLiteral("Açúcar União Ltda. — nº 1 € 漢"));
    book.WriteText(2, 0, QStringLiteral("Açúcar União Ltda. — nº 1 € 漢")); // one shared string
    // An empty text still makes a cell, unlike the invalid date further down, which makes none.
    book.WriteText(3, 0, QString());
    // Integers and hundredths go in the short form, which holds them exactly; the rest as doubles.
    const std::pair<int, double> numbers[] = {{1, 42},
                                              {2, -17.25},
                                              {3, 1234.56},
                                              {4, 0.1 + 0.2},
                                              {5, 1e15},
                                              {6, -536870912},
                                              {7, std::nextafter(1674.46, 2000.0)}};
    // Only column 3 gets a format of its own; the others must read back with an empty one.
    for (const auto& [column, v] : numbers)
        book.WriteNumber(1, column, v, column == 3 ? QStringLiteral("#,##0.00") : QString());
    book.WriteNumber(2, 1, 3, QStringLiteral("#,##0"), true);
    // Dates count days from 1900, with the day that never was (29 February 1900) in between.
    const QString data = QStringLiteral("dd/mm/yyyy");
    book.WriteDateTime(4, 0, QDateTime(QDate(2024, 12, 25), QTime(0, 0)), data);
    // 28 February 1900 is day 59 and noon adds half a day, giving 59.5. The next real day, 1
    // March, is 61, because 60 belongs to the day that never was.
    book.WriteDateTime(4, 1, QDateTime(QDate(1900, 2, 28), QTime(12, 0)),
                       QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    book.WriteDateTime(4, 2, QDateTime(QDate(1900, 3, 1), QTime(0, 0)), data);
    book.WriteDateTime(4, 3, QDateTime(QDate(1900, 1, 1), QTime(6, 0)), data);
    // Day 1 is 1 January 1900, so this date has no day number. It is stored as text, already laid
    // out by the given format: "31/12/1899".
    book.WriteDateTime(4, 4, QDateTime(QDate(1899, 12, 31), QTime(0, 0)), data); // before the system
    book.WriteDateTime(4, 5, QDateTime(), data);
    book.WriteBoolean(5, 0, true);
    book.WriteBoolean(5, 1, false);
    book.WriteText(6, 0, QStringLiteral("antes"));
    // The number replaces the text in the same cell. It counts as one of the short-form records
    // below.
    book.WriteNumber(6, 0, 7); // the last value written counts
    book.SetColumnWidth(0, 20);
    book.SetColumnWidth(3, 12.5);

    const XlsSheet s = readBack(book);
    EXPECT_EQ(s.name, QStringLiteral("Notas _junho_"));
    ASSERT_TRUE(s.cell(0, 0));
    EXPECT_EQ(s.cell(0, 0)->value, QVariant(QStringLiteral("Fornecedor")));
    EXPECT_TRUE(s.cell(0, 0)->bold);
    EXPECT_EQ(valueAt(s, 1, 0), QVariant(QStringLiteral("Açúcar União Ltda. — nº 1 € 漢")));
    EXPECT_EQ(valueAt(s, 2, 0), valueAt(s, 1, 0));
    EXPECT_EQ(valueAt(s, 3, 0), QVariant(QString()));
    for (const auto& [column, v] : numbers) {
        SCOPED_TRACE(column);
        const QVariant read = valueAt(s, 1, column);
        // Numbers come back as doubles whichever form they were stored in, so the check on the
        // type holds for 42 as well.
        ASSERT_EQ(read.typeId(), QMetaType::Double);
        EXPECT_EQ(read.toDouble(), v); // exactly the double written
        EXPECT_FALSE(s.cell(1, column)->bold);
    }
    EXPECT_EQ(s.cell(1, 3)->format, QStringLiteral("#,##0.00"));
    EXPECT_EQ(s.cell(1, 1)->format, QString());
    EXPECT_TRUE(s.cell(2, 1)->bold);
    EXPECT_EQ(s.cell(2, 1)->format, QStringLiteral("#,##0"));
    // The short form for 42, -17.25, 1234.56, -536870912, 3, 7 and the four day numbers; the
    // other three need the full double.
    EXPECT_EQ(s.recordCounts.at(kRk), 10);
    // 1e15 is too large for the short form's thirty-bit integer, whose lowest value is the
    // -536870912 above. 0.1 + 0.2 is not exactly 0.3, and the last number lies one step above
    // 1674.46, so storing either as hundredths would change it.
    EXPECT_EQ(s.recordCounts.at(kNumber), 3);

    // 1 January 2024 is day 45292, and 25 December comes 359 days later in that leap year: 45651.
    EXPECT_EQ(valueAt(s, 4, 0), QVariant(45651.0));
    EXPECT_EQ(s.cell(4, 0)->format, data);
    EXPECT_EQ(valueAt(s, 4, 1), QVariant(59.5));
    EXPECT_EQ(s.cell(4, 1)->format, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    EXPECT_EQ(valueAt(s, 4, 2), QVariant(61.0));
    // 1 January 1900 is day 1, and six in the morning adds a quarter of a day.
    EXPECT_EQ(valueAt(s, 4, 3), QVariant(1.25));
    EXPECT_EQ(valueAt(s, 4, 4), QVariant(QStringLiteral("31/12/1899")));
    // An invalid QDateTime leaves the cell out altogether.
    EXPECT_FALSE(s.cell(4, 5));
    EXPECT_EQ(valueAt(s, 5, 0), QVariant(true));
    EXPECT_EQ(valueAt(s, 5, 1), QVariant(false));
    EXPECT_EQ(valueAt(s, 6, 0), QVariant(7.0));
    // Widths are stored in 1/256 of a character, so 20 becomes 5120 and 12.5 becomes 3200.
    EXPECT_EQ(s.widths.at(0), 20 * 256);
    EXPECT_EQ(s.widths.at(3), 3200);
}

TEST(XlsWorkbook, LongTextsAndManyTextsCrossRecordBoundaries) {
    XlsWorkbook book;
    QStringList texts;
    // The dash lies outside Latin-1, so these texts need two bytes a character. Together they fill
    // far more than one record, which puts record ends at many different places within the texts.
    for (int i = 0; i < 3000; ++i)
        texts << QStringLiteral("Linha %1 — ç").arg(i);
    texts << QString(XlsWorkbook::kMaxTextLength, QChar(0x00E1));                 // one byte a character
    // 40,002 bytes of characters, so this text alone runs over several records and must be picked
    // up again correctly in each.
    texts << QString(20001, QChar(0x4E2D));                                       // two bytes a character
    // One euro sign at the end is enough to make all 9,003 characters two bytes wide, although
    // those before it would fit in one.
    texts << QStringLiteral("ab") + QString(9000, QChar(0x00E7)) + QChar(0x20AC); // mixed: stored wide
    // The column moves through 0, 1 and 2 with the row, so the cells do not all sit in one column.
    for (int i = 0; i < texts.size(); ++i)
        book.WriteText(i, i % 3, texts[i]);

    const XlsSheet s = readBack(book);
    EXPECT_GT(s.recordCounts.at(kContinue), 10);
    // Stops at the first difference, because a text read wrongly at a record end can shift
    // thousands that follow.
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_EQ(valueAt(s, i, i % 3).toString(), texts[i]) << "row " << i;
}

TEST(XlsWorkbook, RefusesWhatTheFormatCannotHold) {
    XlsWorkbook book;
    // The last permitted row and column and the longest permitted text are accepted; each refusal
    // below, apart from the negative row, goes exactly one step further.
    book.WriteNumber(XlsWorkbook::kMaxRows - 1, XlsWorkbook::kMaxColumns - 1, 1);
    book.WriteText(0, 0, QString(XlsWorkbook::kMaxTextLength, QLatin1Char('x')));
    EXPECT_THROW(book.WriteNumber(XlsWorkbook::kMaxRows, 0, 1), core::Exception);
    EXPECT_THROW(book.WriteBoolean(0, XlsWorkbook::kMaxColumns, true), core::Exception);
    EXPECT_THROW(book.WriteText(-1, 0, QStringLiteral("x")), core::Exception);
    EXPECT_THROW(book.WriteText(1, 0, QString(XlsWorkbook::kMaxTextLength + 1, QLatin1Char('x'))),
                 core::Exception);
    const XlsSheet s = readBack(book);
    // Only the two accepted cells are there: a refused write leaves no cell behind, and the book
    // can still be written out.
    EXPECT_EQ(s.cells.size(), 2u);

    // A file that cannot be written raises and leaves nothing behind.
    EXPECT_THROW(book.Save(QStringLiteral("/nonexistent-dir/x.xls")), core::Exception);
}

TEST(XlsWorkbook, AFullSheetNeedsTheExtraAllocationIndex) {
    // 65,536 rows of 7 numbers need more than the 109 allocation-table sectors the header lists.
    XlsWorkbook book;
    // The added 0.0001 keeps the values from being whole hundredths, so they need the full double
    // and the file grows large enough.
    for (int r = 0; r < XlsWorkbook::kMaxRows; ++r)
        for (int c = 0; c < 7; ++c)
            book.WriteNumber(r, c, r + c / 1000.0 + 0.0001);
    const QByteArray bytes = book.ToBytes();
    // Each listed sector has 128 entries for sectors of 512 bytes, so the header alone covers 109
    // * 128 * 512 = 7,143,424 bytes. A larger file has to carry the extra index.
    EXPECT_GT(bytes.size(), 109 * 128 * 512);
    XlsSheet s;
    QString error;
    // Uses the reader directly and not readBack, so that a file it cannot read ends the test here.
    ASSERT_TRUE(testsupport::ReadXls(bytes, s, error)) << error.toStdString();
    EXPECT_EQ(s.cells.size(), size_t(XlsWorkbook::kMaxRows) * 7);
    // The sum is built in the same order as when writing, so the doubles can be compared for exact
    // equality.
    EXPECT_EQ(valueAt(s, XlsWorkbook::kMaxRows - 1, 6).toDouble(), 65535 + 0.006 + 0.0001);
}

// An office suite opens the file and sees the same values; skipped where none is installed.
TEST(XlsWorkbook, AnOfficeSuiteReadsTheFile) {
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "no office suite installed";
    // Holds the workbook, the suite's profile and its output, and is deleted with everything in it
    // when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    XlsWorkbook book;
    book.WriteText(0, 0, QStringLiteral("Fornecedor"), true);
    book.WriteText(0, 1, QStringLiteral("Valor"), true);
    book.WriteText(0, 2, QStringLiteral("Entrada"), true);
    book.WriteText(0, 3, QStringLiteral("Ativo"), true);
    book.WriteText(1, 0, QStringLiteral("Frigorífico São João — Ação"));
    book.WriteNumber(1, 1, 1234.56, QStringLiteral("0.00"));
    book.WriteDateTime(1, 2, QDateTime(QDate(2024, 6, 3), QTime(0, 0)), QStringLiteral("dd/mm/yyyy"));
    book.WriteBoolean(1, 3, true);
    // 9,003 characters are more than one record holds, so the suite also has to join a continued
    // text.
    book.WriteText(2, 0, QString(9000, QChar(0x00E7)) + QStringLiteral("fim"));
    book.WriteNumber(2, 1, -0.1, QString());
    // A plain number under a date format: 45446 is 3 June 2024 and .5 is noon, so it should appear
    // as 03/06/2024 12:00.
    book.WriteNumber(2, 2, 45446.5, QStringLiteral("dd/mm/yyyy hh:mm"));
    book.WriteBoolean(2, 3, false);
    const QString file = dir.filePath(QStringLiteral("notas.xls"));
    book.Save(file);

    QProcess p;
    p.setWorkingDirectory(dir.path());
    // The profile lies in the temporary directory, so the run neither changes the user's own
    // profile nor depends on its settings.
    p.start(office, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("perfil")),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                     QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                     dir.path(), file});
    // Waits up to two minutes, as the first start with a new profile can be slow. A program that
    // fails to start or runs too long fails the test here.
    ASSERT_TRUE(p.waitForFinished(120000));
    QFile csv(dir.filePath(QStringLiteral("notas.csv")));
    // The exit code is not looked at; a missing output file is what shows a failed conversion, and
    // the suite's error output goes into the message.
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].trimmed().toStdString(), "Fornecedor,Valor,Entrada,Ativo");
    // The suite reads a boolean cell as the formula TRUE() or FALSE(); its text export writes the
    // formula's value, 1 or 0.
    EXPECT_EQ(lines[1].trimmed().toStdString(), "Frigorífico São João — Ação,1234.56,03/06/2024,1");
    // Ends in "fim", which shows that the long text came through whole, down to its last
    // characters.
    EXPECT_EQ(lines[2].trimmed().toStdString(),
              (QString(9000, QChar(0x00E7)) + QStringLiteral("fim,-0.1,03/06/2024 12:00,0")).toStdString());
}

} // namespace
