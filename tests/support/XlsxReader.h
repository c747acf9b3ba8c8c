#pragma once
// Reads back the first sheet of an XLSX workbook for tests: the cells with their values (shared
// and inline strings resolved) and whether a number cell has a date format. The parts are taken
// out of the zip with unzip (installed by scripts/deps.sh).

#include <QString>
#include <QVariant>
#include <map>

namespace testsupport {

struct XlsxCell {
    // QString, or double for a number.
    QVariant value;
    // A number with a date or date-time format.
    bool date = false;
};

struct XlsxSheet {
    QString name;
    std::map<std::pair<int, int>, XlsxCell> cells; // by row, column (0-based)
    const XlsxCell* cell(int row, int column) const;
    int rows() const;
};

// The first sheet of the file; `error` says what was wrong when it returns false.
bool ReadXlsx(const QString& fileName, XlsxSheet& sheet, QString& error);

} // namespace testsupport
