#pragma once
// Reads back an Excel 97-2003 workbook (a compound document holding a BIFF8 "Workbook" stream)
// as far as the tests need: the first sheet's cells, each cell's number format and weight, and
// the column widths. Anything malformed fails with a message.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <map>

namespace testsupport {

struct XlsCell {
    QVariant value; // QString, double or bool
    QString format; // the number format, "" for General
    bool bold = false;
};

struct XlsSheet {
    QString name;
    std::map<std::pair<int, int>, XlsCell> cells; // by row, column (0-based)
    std::map<int, int> widths;                    // column -> width in 1/256 of a character
    // Records of each kind seen in the sheet and in the globals (SST, CONTINUE, RK, NUMBER...).
    std::map<quint16, int> recordCounts;

    const XlsCell* cell(int row, int column) const;
};

// The first sheet of the file's bytes; `error` says what was wrong when it returns false.
bool ReadXls(const QByteArray& file, XlsSheet& sheet, QString& error);

} // namespace testsupport
