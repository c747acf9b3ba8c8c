/*
 * Runs unzip to pull the parts of a workbook into memory and walks them with QXmlStreamReader to
 * fill an XlsxSheet. ReadXlsx() takes the sheet's name first, then builds two lookup tables, the
 * shared strings and a date flag for each cell style. The cell pass comes last because a cell
 * holds indexes into both tables. position() turns a cell's reference into its map key and texts()
 * joins the text of a shared or inline string.
 */
#include "support/XlsxReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <set>

namespace testsupport {

namespace {

// Fills `bytes` with one entry of the zip. With -p unzip writes the entry alone to standard
// output, so nothing is left on disk. A process that does not start or runs past 30 seconds, and
// an entry unzip cannot find, end in the same message.
bool part(const QString& file, const QString& name, QByteArray& bytes, QString& error) {
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty()) {
        error = QStringLiteral("unzip is not installed");
        return false;
    }
    QProcess p;
    p.start(unzip, {QStringLiteral("-p"), file, name});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        error = QStringLiteral("cannot read %1 from %2").arg(name, file);
        return false;
    }
    bytes = p.readAllStandardOutput();
    return true;
}

// "B12" -> row 11, column 1.
std::pair<int, int> position(const QString& ref) {
    // The letters are digits in base 26 counted from A = 1, with no zero: "AA" gives 1 * 26 + 1 =
    // 27, returned as column 26 after the final - 1.
    int column = 0;
    int i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    return {ref.mid(i).toInt() - 1, column - 1};
}

// The text of the current element and its descendants' <t> texts.
QString texts(QXmlStreamReader& xml) {
    // Rich text comes in several runs, which are joined without a separator: runs "Ab" and "c"
    // give "Abc".
    QString text;
    // A copy, because readNext() replaces the token that name() refers to.
    const QString end = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

} // namespace

// Null when the sheet holds no cell there. The pointer goes into the map, so it is good as long as
// the sheet keeps that cell.
const XlsxCell* XlsxSheet::cell(int row, int column) const {
    auto it = cells.find({row, column});
    return it == cells.end() ? nullptr : &it->second;
}

// The last row with a cell plus one, gaps included: cells in rows 0 and 4 give 5, an empty sheet
// 0.
int XlsxSheet::rows() const {
    int n = 0;
    for (const auto& [at, c] : cells)
        n = std::max(n, at.first + 1);
    return n;
}

bool ReadXlsx(const QString& fileName, XlsxSheet& sheet, QString& error) {
    QByteArray workbook, strings, styles, data;
    // The chain stops at the first part that fails, so `error` names that one.
    if (!part(fileName, QStringLiteral("xl/workbook.xml"), workbook, error) ||
        !part(fileName, QStringLiteral("xl/styles.xml"), styles, error) ||
        !part(fileName, QStringLiteral("xl/worksheets/sheet1.xml"), data, error))
        return false;
    QString ignored;
    // A workbook without shared strings may lack this part, so its failure does not fail the read:
    // `strings` stays empty and so does the list built from it.
    part(fileName, QStringLiteral("xl/sharedStrings.xml"), strings, ignored);

    QXmlStreamReader book(workbook);
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == QLatin1String("sheet")) {
            sheet.name = book.attributes().value(QLatin1String("name")).toString();
            break;
        }
    }

    // A cell refers to a string by its position here, so an empty <si> must still add an entry or
    // the later ones would shift.
    QStringList shared;
    QXmlStreamReader sst(strings);
    while (!sst.atEnd()) {
        sst.readNext();
        if (sst.isStartElement() && sst.name() == QLatin1String("si"))
            shared << texts(sst);
    }

    // Styles (cellXfs in order) whose number format is a date.
    std::set<int> dateFormats{14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47};
    // Indexed by the position of the <xf> in cellXfs, which is what a cell's `s` attribute holds.
    std::vector<bool> dateStyles;
    QXmlStreamReader st(styles);
    // <xf> also appears under cellStyleXfs; counting those would shift the indexes.
    bool inXfs = false;
    while (!st.atEnd()) {
        st.readNext();
        if (st.isStartElement() && st.name() == QLatin1String("numFmt")) {
            // A day or a year in the code marks a date: "dd/mm/yyyy" does, "#,##0.00" does not.
            // The custom formats precede cellXfs in the part, so their ids are in the set before
            // an <xf> asks for them.
            const QString code = st.attributes().value(QLatin1String("formatCode")).toString();
            if (code.contains(
                    QRegularExpression(QStringLiteral("[dy]"), QRegularExpression::CaseInsensitiveOption)))
                dateFormats.insert(st.attributes().value(QLatin1String("numFmtId")).toInt());
        } else if (st.isStartElement() && st.name() == QLatin1String("cellXfs")) {
            inXfs = true;
        } else if (st.isEndElement() && st.name() == QLatin1String("cellXfs")) {
            inXfs = false;
        } else if (inXfs && st.isStartElement() && st.name() == QLatin1String("xf")) {
            dateStyles.push_back(dateFormats.count(st.attributes().value(QLatin1String("numFmtId")).toInt()) >
                                 0);
        }
    }

    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("c"))
            continue;
        const auto at = position(xml.attributes().value(QLatin1String("r")).toString());
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        // No `s` attribute reads as 0, the first style.
        const int style = xml.attributes().value(QLatin1String("s")).toInt();
        QString value;
        QString inlineText;
        // The value is gathered up to </c> and interpreted afterwards, according to the type.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                value = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == QLatin1String("is"))
                inlineText = texts(xml);
            else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
        }
        XlsxCell cell;
        if (type == QLatin1String("s"))
            cell.value = shared.value(value.toInt());
        else if (type == QLatin1String("inlineStr") || type == QLatin1String("str"))
            cell.value = type == QLatin1String("str") ? value : inlineText;
        else {
            cell.value = value.toDouble();
            // The bound check keeps an index past the table from being read; such a cell is simply
            // no date.
            cell.date = style < int(dateStyles.size()) && dateStyles[style];
        }
        sheet.cells[at] = cell;
    }
    // Malformed XML also ends the loop above, so the check waits until here. The cells read before
    // the error stay in `sheet`.
    if (xml.hasError()) {
        error = xml.errorString();
        return false;
    }
    return true;
}

} // namespace testsupport
