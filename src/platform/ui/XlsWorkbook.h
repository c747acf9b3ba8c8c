#pragma once
// A one-sheet workbook in the Excel 97-2003 format (".xls"): a compound document file holding a
// BIFF8 "Workbook" stream. Cells hold text (UTF-16, shared strings), numbers, date-times (as
// date-formatted numbers) and booleans; a cell may be bold and carry a number format; columns may
// have a width. Rows and columns are 0-based.
//
// A number cell holds an IEEE double by the format's nature: an exact decimal reaches the sheet
// as the nearest double.

#include <QDateTime>
#include <QString>
#include <memory>

namespace ui {

class XlsWorkbook {
public:
    // The format's limits: 65,536 rows, 256 columns, 32,767 characters of text in a cell.
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    static constexpr int kMaxTextLength = 32767;

    // The sheet's name is cut to 31 characters; characters the format forbids become '_'.
    explicit XlsWorkbook(const QString& sheetName = QStringLiteral("Planilha1"));
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    // Each Write raises core::Exception for a cell outside the limits or a text that is too long.
    void WriteText(int row, int column, const QString& text, bool bold = false);
    // `format`: a number format in the spreadsheet's notation ("#,##0.00"); empty is General.
    void WriteNumber(int row, int column, double value, const QString& format = {}, bool bold = false);
    // Written as the day number of the 1900 date system with `format` ("dd/mm/yyyy"); a date
    // before 1 January 1900, which that system cannot hold, is written as the text
    // "dd/MM/yyyy[ hh:mm:ss]". An invalid date-time leaves the cell empty.
    void WriteDateTime(int row, int column, const QDateTime& value, const QString& format);
    void WriteBoolean(int row, int column, bool value);
    // Width in characters of the default font (at most 255).
    void SetColumnWidth(int column, double characters);

    // The whole file.
    QByteArray ToBytes() const;
    // Writes the file; raises core::Exception when it cannot be written.
    void Save(const QString& fileName) const;

private:
    struct Cell;
    struct Data;
    void put(int row, int column, Cell cell);
    std::unique_ptr<Data> d;
};

} // namespace ui
