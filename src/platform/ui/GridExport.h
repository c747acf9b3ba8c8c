#pragma once
// Export of a data grid to an XLSX workbook: the visible columns in their order, their captions
// as the first row, every row of the dataset, and the footer summaries as the last row. Numbers
// stay numbers (with the column's mask as the cell format), dates stay dates.

#include <QString>

namespace ui {

class DBGrid;

// Writes the workbook; throws core::Exception when the file cannot be written.
void ExportGridToXlsx(DBGrid& grid, const QString& fileName,
                      const QString& sheetName = QStringLiteral("Planilha1"));

// The spreadsheet number format for a number mask of the system ("###,###,##0.00" -> "#,##0.00").
QString ExcelNumberFormat(const QString& mask);

} // namespace ui
