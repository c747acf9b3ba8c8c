#pragma once
// Export of a data grid to a spreadsheet: the visible columns in their order, their captions as
// the first row, every row of the dataset, and the footer summaries as the last row. Numbers stay
// numbers (with the column's mask as the cell format), dates stay dates, texts stay texts.

#include <QString>

namespace db {
class DataSet;
}

namespace ui {

class DBGrid;

// Writes an XLSX workbook; throws core::Exception when a cell or the file cannot be written, and
// then writes no file.
void ExportGridToXlsx(DBGrid& grid, const QString& fileName,
                      const QString& sheetName = QStringLiteral("Planilha1"));
// The same as an Excel 97-2003 workbook (".xls", see XlsWorkbook): at most 65,536 rows with the
// caption and footer rows, and 256 columns.
void ExportGridToXls(DBGrid& grid, const QString& fileName,
                     const QString& sheetName = QStringLiteral("Planilha1"));

// Every row of a dataset to an XLSX workbook: the fields' display labels on the first row, then
// one row per record; numbers as numbers, dates and date-times as dates, anything else as the
// field's text. Throws core::Exception like ExportGridToXlsx, and then writes no file.
void ExportDataSetToXlsx(db::DataSet& rows, const QString& fileName, const QString& sheetName);

// The spreadsheet number format for a number mask of the system ("###,###,##0.00" -> "#,##0.00").
QString ExcelNumberFormat(const QString& mask);

} // namespace ui
