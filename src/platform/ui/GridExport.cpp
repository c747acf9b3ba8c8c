/*
 * Turns a grid or a dataset into a spreadsheet through one cell-writing interface with two back
 * ends, libxlsxwriter for XLSX and XlsWorkbook for XLS. The grid exports share one routine that
 * loads the rows, then writes captions, typed cells and summaries; the dataset export walks the
 * fields itself and uses no grid settings. Cells gather in the writer until save(), which has to
 * be the last call. Grid masks pass through ExcelNumberFormat before they reach a writer.
 */
#include "platform/ui/GridExport.h"

#include "platform/core/Exception.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/XlsWorkbook.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <xlsxwriter.h>

namespace ui {

namespace {

// What the export writes into: one sheet, cells by row and column from 0. A cell that cannot be
// written raises core::Exception, so no export reports success with cells missing.
class SheetWriter {
public:
    virtual ~SheetWriter() = default;
    virtual void text(int row, int col, const QString& v, bool bold) = 0;
    // `format` is already in spreadsheet notation, so a grid mask has to be translated by the
    // caller first.
    virtual void number(int row, int col, double v, const QString& format, bool bold) = 0;
    virtual void dateTime(int row, int col, const QDateTime& v, const QString& format) = 0;
    virtual void boolean(int row, int col, bool v) = 0;
    virtual void columnWidth(int col, double characters) = 0;
    // Called once, after the last cell: XlsxWriter gives up its workbook here and cannot write any
    // more.
    virtual void save() = 0;
};

class XlsxWriter : public SheetWriter {
public:
    XlsxWriter(const QString& fileName, const QString& sheetName)
        : m_fileName(fileName)
        , m_book(workbook_new(fileName.toUtf8().constData())) {
        // A constructor that throws gets no destructor call, but here the workbook is null and
        // there is nothing to free.
        if (!m_book)
            throw core::Exception(QStringLiteral("Não foi possível criar o arquivo %1.").arg(fileName));
        // Excel allows 31 characters in a sheet name and the library refuses longer ones, so a
        // 40-character name keeps its first 31.
        m_sheet = workbook_add_worksheet(m_book, sheetName.left(31).toUtf8().constData());
    }
    // An export that failed half-way writes no file (the library writes only when closing).
    ~XlsxWriter() override {
        // Still set only when save() was not reached, since save() empties the pointer.
        if (m_book)
            lxw_workbook_free(m_book);
    }
    void text(int row, int col, const QString& v, bool bold) override {
        check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), v.toUtf8().constData(),
                                     format({}, bold)));
    }
    void number(int row, int col, double v, const QString& fmt, bool bold) override {
        check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), v, format(fmt, bold)));
    }
    void dateTime(int row, int col, const QDateTime& v, const QString& fmt) override {
        const QDate d = v.date();
        const QTime t = v.time();
        // The library takes seconds as a fraction, so 7 s and 250 ms become 7.25.
        lxw_datetime x{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
        check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(col), &x, format(fmt, false)));
    }
    void boolean(int row, int col, bool v) override {
        check(worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(col), v ? 1 : 0, nullptr));
    }
    void columnWidth(int col, double characters) override {
        check(worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), characters, nullptr));
    }
    void save() override {
        // workbook_close frees the workbook even when it fails, so the pointer is cleared first;
        // otherwise the destructor would free it a second time after the throw below.
        const lxw_error error = workbook_close(std::exchange(m_book, nullptr));
        if (error != LXW_NO_ERROR)
            throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                      .arg(m_fileName, QString::fromUtf8(lxw_strerror(error))));
    }

private:
    // Turns a library error code, such as a row or column beyond the sheet's limits, into an
    // exception that ends the export.
    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR)
            throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                      .arg(m_fileName, QString::fromUtf8(lxw_strerror(error))));
    }
    // Gives one shared format per pair of number format and weight, so a long column does not
    // create a format for each cell. Null means the default cell look.
    lxw_format* format(const QString& numberFormat, bool bold) {
        if (numberFormat.isEmpty() && !bold)
            return nullptr;
        // The prefix keeps the weights apart: "b:0.00" and "n:0.00" are two formats.
        const QString key = (bold ? QStringLiteral("b:") : QStringLiteral("n:")) + numberFormat;
        // A new key gets a null pointer in the map, and the reference lets the block below fill
        // that same slot.
        lxw_format*& f = m_formats[key];
        if (!f) {
            f = workbook_add_format(m_book);
            if (!numberFormat.isEmpty())
                format_set_num_format(f, numberFormat.toUtf8().constData());
            if (bold)
                format_set_bold(f);
        }
        return f;
    }

    QString m_fileName;
    // Owned until save() hands it to workbook_close; null afterwards.
    lxw_workbook* m_book;
    lxw_worksheet* m_sheet = nullptr;
    // The formats belong to the workbook and are freed with it, never from here.
    QMap<QString, lxw_format*> m_formats;
};

// Forwards each cell to an XlsWorkbook held in memory; the file name is not used before save().
class XlsWriter : public SheetWriter {
public:
    XlsWriter(const QString& fileName, const QString& sheetName)
        : m_fileName(fileName)
        , m_book(sheetName) {}
    void text(int row, int col, const QString& v, bool bold) override { m_book.WriteText(row, col, v, bold); }
    void number(int row, int col, double v, const QString& format, bool bold) override {
        m_book.WriteNumber(row, col, v, format, bold);
    }
    void dateTime(int row, int col, const QDateTime& v, const QString& format) override {
        m_book.WriteDateTime(row, col, v, format);
    }
    void boolean(int row, int col, bool v) override { m_book.WriteBoolean(row, col, v); }
    void columnWidth(int col, double characters) override { m_book.SetColumnWidth(col, characters); }
    void save() override { m_book.Save(m_fileName); }

private:
    QString m_fileName;
    XlsWorkbook m_book;
};

// The field types written as numeric cells. The grid and dataset exports both ask here, so a type
// added changes both.
bool isNumber(db::FieldType t) {
    return t == db::FieldType::Integer || t == db::FieldType::LargeInt || t == db::FieldType::Float ||
           t == db::FieldType::BCD;
}

void writeDateTime(SheetWriter& out, int row, int col, const QDateTime& dt);

// The visible columns in their order, captions in bold on the first row, every row of the
// dataset, and the footer summaries in bold on the last row.
void exportGrid(DBGrid& grid, SheetWriter& out) {
    DataSetModel& model = grid.Model();
    // Must come before rowCount() is read below, because that count sets both the rows written and
    // the place of the summary row.
    model.FetchAll();

    QList<int> columns;
    QHeaderView* header = grid.horizontalHeader();
    // Walks the header by screen position and stores model indexes. With the columns shown in the
    // order 2, 0, 1 and column 1 hidden, the list becomes 2, 0.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid.isColumnHidden(logical))
            columns.append(logical);
    }

    // `c` is the sheet column and `col` the model column; keeping them apart means hidden columns
    // leave no gap in the sheet.
    for (int c = 0; c < columns.size(); ++c) {
        const int col = columns[c];
        out.text(0, c, model.ColumnCaption(col), true);
        // Converts pixels to characters at 7 pixels each, with a minimum of 8: 140 pixels give 20,
        // while 35 would give 5 and become 8.
        out.columnWidth(c, std::max(8.0, grid.columnWidth(col) / 7.0));
    }

    const int rows = model.rowCount();
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns.size(); ++c) {
            const int col = columns[c];
            const db::Field* f = model.ColumnField(col);
            const QVariant v = model.Value(row, col);
            // A null value leaves its cell blank instead of writing a zero or an empty text.
            if (!f || db::IsNull(v))
                continue;
            const db::FieldType type = f->DataType();
            if (isNumber(type)) {
                const QString& mask = model.Column(col).displayFormat;
                // The sheet row is one more than the model row, as row 0 holds the captions.
                out.number(row + 1, c, v.toDouble(), mask.isEmpty() ? QString() : ExcelNumberFormat(mask),
                           false);
            } else if (type == db::FieldType::Date || type == db::FieldType::DateTime) {
                writeDateTime(out, row + 1, c, v.toDateTime());
            } else if (type == db::FieldType::Boolean) {
                out.boolean(row + 1, c, v.toBool());
            } else {
                // Other types go out as the text the model displays.
                out.text(row + 1, c, model.DisplayText(row, col), false);
            }
        }
    }

    // Data fills sheet rows 1 to `rows`, so the summaries go to `rows` + 1: with 10 records, index
    // 11.
    if (model.HasSummaries()) {
        for (int c = 0; c < columns.size(); ++c) {
            const int col = columns[c];
            const QVariant v = model.Summary(col);
            if (db::IsNull(v))
                continue;
            QString mask = model.Column(col).footerFormat;
            // "Total:,0": the literal text before the number is not part of the cell format.
            const int first = int(mask.indexOf(QRegularExpression(QStringLiteral("[#0,.]"))));
            // In "Total:,0" the first mask character is the comma at index 6, which leaves ",0"
            // and then "#,##0". Index 0 has nothing to cut, and -1 means no mask character was
            // found.
            if (first > 0)
                mask = mask.mid(first);
            out.number(rows + 1, c, v.toDouble(), mask.isEmpty() ? QString() : ExcelNumberFormat(mask), true);
        }
    }
    out.save();
}

// A date or date-time cell, with the date format when the time is midnight.
void writeDateTime(SheetWriter& out, int row, int col, const QDateTime& dt) {
    // An invalid date-time has no date to write, so its cell stays blank.
    if (!dt.isValid())
        return;
    // The value decides, not the field type: a date-time that falls exactly on midnight also shows
    // just its date.
    out.dateTime(row, col, dt,
                 dt.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                          : QStringLiteral("dd/mm/yyyy hh:mm:ss"));
}

} // namespace

// Builds a new format from counts of the mask's characters instead of copying their positions. For
// "0.0##" the whole part has one zero and the fraction one zero and two hashes, giving "0.0##"; a
// comma anywhere in the section turns on thousands grouping.
QString ExcelNumberFormat(const QString& mask) {
    // Only the part before the first semicolon counts, so "0.00;-0.00" is read as "0.00".
    const QString section = mask.section(QLatin1Char(';'), 0, 0);
    if (section.isEmpty())
        return QStringLiteral("General");
    const bool thousands = section.contains(QLatin1Char(','));
    const int dot = int(section.indexOf(QLatin1Char('.')));
    const QString whole = dot >= 0 ? section.left(dot) : section;
    const QString fraction = dot >= 0 ? section.mid(dot + 1) : QString();
    // At least one whole digit is forced, so "#.00" becomes "0.00" and a half shows as 0.50.
    const int wholeZeros = std::max<int>(1, int(whole.count(QLatin1Char('0'))));
    const int fracZeros = int(fraction.count(QLatin1Char('0')));
    const int fracHashes = int(fraction.count(QLatin1Char('#')));
    QString format = thousands ? QStringLiteral("#,##") : QString();
    format += QString(wholeZeros, QLatin1Char('0'));
    // With several forced digits the grouping prefix is shortened: "0,000" has four zeros and
    // gives "#,0000".
    if (thousands && wholeZeros > 1)
        format = QStringLiteral("#,") + QString(wholeZeros, QLatin1Char('0'));
    // A mask with no digit places after the dot gets no dot at all. Zeros are put before hashes
    // whatever their order in the mask.
    if (fracZeros + fracHashes > 0)
        format +=
            QLatin1Char('.') + QString(fracZeros, QLatin1Char('0')) + QString(fracHashes, QLatin1Char('#'));
    return format;
}

// The writer lives for this call alone; if exportGrid throws, its destructor drops the unfinished
// workbook.
void ExportGridToXlsx(DBGrid& grid, const QString& fileName, const QString& sheetName) {
    XlsxWriter out(fileName, sheetName);
    exportGrid(grid, out);
}

void ExportGridToXls(DBGrid& grid, const QString& fileName, const QString& sheetName) {
    XlsWriter out(fileName, sheetName);
    exportGrid(grid, out);
}

void ExportDataSetToXlsx(db::DataSet& rows, const QString& fileName, const QString& sheetName) {
    XlsxWriter out(fileName, sheetName);
    const int fields = rows.FieldCount();
    for (int c = 0; c < fields; ++c)
        out.text(0, c, rows.Fields(c).DisplayLabel(), false);
    // An inactive dataset still produces a file, holding just the row of labels.
    if (rows.Active()) {
        rows.FetchAll();
        for (int row = 0; row < rows.LoadedRowCount(); ++row) {
            for (int c = 0; c < fields; ++c) {
                const QVariant v = rows.RowValue(row, c);
                if (db::IsNull(v))
                    continue;
                // There is no Boolean case here, unlike in the grid export, so Booleans are
                // written as the field's display text.
                const db::FieldType type = rows.Fields(c).DataType();
                if (isNumber(type))
                    out.number(row + 1, c, v.toDouble(), {}, false);
                else if (type == db::FieldType::Date || type == db::FieldType::DateTime)
                    writeDateTime(out, row + 1, c, v.toDateTime());
                else
                    out.text(row + 1, c, rows.RowDisplayText(row, c), false);
            }
        }
    }
    out.save();
}

} // namespace ui
