#include "platform/ui/GridExport.h"

#include "platform/core/Exception.h"
#include "platform/ui/DBGrid.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <xlsxwriter.h>

namespace ui {

namespace {

// Closes the workbook when the export leaves early.
struct Workbook {
    lxw_workbook* wb;
    ~Workbook() {
        if (wb)
            workbook_close(wb);
    }
    lxw_error close() {
        lxw_error e = workbook_close(wb);
        wb = nullptr;
        return e;
    }
};

lxw_datetime toExcel(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
}

bool isNumber(db::FieldType t) {
    return t == db::FieldType::Integer || t == db::FieldType::LargeInt || t == db::FieldType::Float ||
           t == db::FieldType::BCD;
}

} // namespace

QString ExcelNumberFormat(const QString& mask) {
    const QString section = mask.section(QLatin1Char(';'), 0, 0);
    if (section.isEmpty())
        return QStringLiteral("General");
    const bool thousands = section.contains(QLatin1Char(','));
    const int dot = int(section.indexOf(QLatin1Char('.')));
    const QString whole = dot >= 0 ? section.left(dot) : section;
    const QString fraction = dot >= 0 ? section.mid(dot + 1) : QString();
    const int wholeZeros = std::max<int>(1, int(whole.count(QLatin1Char('0'))));
    const int fracZeros = int(fraction.count(QLatin1Char('0')));
    const int fracHashes = int(fraction.count(QLatin1Char('#')));
    QString format = thousands ? QStringLiteral("#,##") : QString();
    format += QString(wholeZeros, QLatin1Char('0'));
    if (thousands && wholeZeros > 1)
        format = QStringLiteral("#,") + QString(wholeZeros, QLatin1Char('0'));
    if (fracZeros + fracHashes > 0)
        format +=
            QLatin1Char('.') + QString(fracZeros, QLatin1Char('0')) + QString(fracHashes, QLatin1Char('#'));
    return format;
}

void ExportGridToXlsx(DBGrid& grid, const QString& fileName, const QString& sheetName) {
    DataSetModel& model = grid.Model();
    model.FetchAll();

    Workbook book{workbook_new(fileName.toUtf8().constData())};
    if (!book.wb)
        throw core::Exception(QStringLiteral("Não foi possível criar o arquivo %1.").arg(fileName));
    lxw_worksheet* sheet = workbook_add_worksheet(book.wb, sheetName.left(31).toUtf8().constData());
    lxw_format* bold = workbook_add_format(book.wb);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(book.wb);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format* dateTimeFormat = workbook_add_format(book.wb);
    format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm:ss");
    QMap<QString, lxw_format*> numberFormats;
    auto numberFormat = [&](const QString& mask, bool boldCell) -> lxw_format* {
        if (mask.isEmpty())
            return boldCell ? bold : nullptr;
        const QString key = (boldCell ? QStringLiteral("b:") : QString()) + mask;
        if (!numberFormats.contains(key)) {
            lxw_format* f = workbook_add_format(book.wb);
            format_set_num_format(f, ExcelNumberFormat(mask).toUtf8().constData());
            if (boldCell)
                format_set_bold(f);
            numberFormats.insert(key, f);
        }
        return numberFormats.value(key);
    };

    // Visible columns in the order the user sees them.
    QList<int> columns;
    QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid.isColumnHidden(logical))
            columns.append(logical);
    }

    for (int c = 0; c < columns.size(); ++c) {
        const int col = columns[c];
        worksheet_write_string(sheet, 0, lxw_col_t(c), model.ColumnCaption(col).toUtf8().constData(), bold);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(8.0, grid.columnWidth(col) / 7.0),
                             nullptr);
    }

    const int rows = model.rowCount();
    for (int row = 0; row < rows; ++row) {
        const lxw_row_t xr = lxw_row_t(row + 1);
        for (int c = 0; c < columns.size(); ++c) {
            const int col = columns[c];
            const lxw_col_t xc = lxw_col_t(c);
            const db::Field* f = model.ColumnField(col);
            const QVariant v = model.Value(row, col);
            if (!f || db::IsNull(v))
                continue;
            const db::FieldType type = f->DataType();
            if (isNumber(type)) {
                worksheet_write_number(sheet, xr, xc, v.toDouble(),
                                       numberFormat(model.Column(col).displayFormat, false));
            } else if (type == db::FieldType::Date || type == db::FieldType::DateTime) {
                const QDateTime dt = v.toDateTime();
                if (!dt.isValid())
                    continue;
                lxw_datetime x = toExcel(dt);
                worksheet_write_datetime(sheet, xr, xc, &x,
                                         dt.time() == QTime(0, 0) ? dateFormat : dateTimeFormat);
            } else if (type == db::FieldType::Boolean) {
                worksheet_write_boolean(sheet, xr, xc, v.toBool() ? 1 : 0, nullptr);
            } else {
                worksheet_write_string(sheet, xr, xc, model.DisplayText(row, col).toUtf8().constData(),
                                       nullptr);
            }
        }
    }

    if (model.HasSummaries()) {
        const lxw_row_t xr = lxw_row_t(rows + 1);
        for (int c = 0; c < columns.size(); ++c) {
            const int col = columns[c];
            const QVariant v = model.Summary(col);
            if (db::IsNull(v))
                continue;
            QString mask = model.Column(col).footerFormat;
            // "Total:,0": the literal text before the number is not part of the cell format.
            const int first = int(mask.indexOf(QRegularExpression(QStringLiteral("[#0,.]"))));
            if (first > 0)
                mask = mask.mid(first);
            worksheet_write_number(sheet, xr, lxw_col_t(c), v.toDouble(), numberFormat(mask, true));
        }
    }

    const lxw_error error = book.close();
    if (error != LXW_NO_ERROR)
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                  .arg(fileName, QString::fromUtf8(lxw_strerror(error))));
}

} // namespace ui
