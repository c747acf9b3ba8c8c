#include "platform/ui/XlsWorkbook.h"

#include "platform/core/Exception.h"

#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace ui {

namespace {

// ---------------------------------------------------------------- little-endian bytes

class Bytes {
public:
    QByteArray data;

    qsizetype size() const { return data.size(); }
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v) {
        u8(quint8(v & 0xFF));
        u8(quint8(v >> 8));
    }
    void u32(quint32 v) {
        u16(quint16(v & 0xFFFF));
        u16(quint16(v >> 16));
    }
    void f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(quint32(bits & 0xFFFFFFFFu));
        u32(quint32(bits >> 32));
    }
    void set32(qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = char((v >> (8 * i)) & 0xFF);
    }
    void fill(qsizetype count, quint8 v) { data.append(count, char(v)); }
    // Characters one byte each (Latin-1) or two (UTF-16LE).
    void chars(QStringView s, bool wide) {
        for (const QChar c : s) {
            if (wide)
                u16(c.unicode());
            else
                u8(quint8(c.unicode()));
        }
    }
    // One BIFF record: type, payload size, payload.
    void record(quint16 type, const Bytes& payload) {
        u16(type);
        u16(quint16(payload.size()));
        data += payload.data;
    }
};

bool needsWide(QStringView s) {
    for (const QChar c : s)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

// A name of at most 255 characters with its length in one byte.
void shortString(Bytes& b, const QString& s) {
    const bool wide = needsWide(s);
    b.u8(quint8(s.size()));
    b.u8(wide ? 1 : 0);
    b.chars(s, wide);
}

// ---------------------------------------------------------------- BIFF8 records

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint16 kColInfo = 0x007D;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kBoolErr = 0x0205;
constexpr quint16 kWindow2 = 0x023E;

// Largest payload of one record; longer data goes on in CONTINUE records.
constexpr int kMaxPayload = 8224;
// The first number format index free for the workbook's own formats.
constexpr int kFirstCustomFormat = 164;
// Cell formats 0-14 are the style formats, 15 the default cell format.
constexpr int kDefaultCellXf = 15;
// Font records are numbered 0, 1, 2, 3, 5, ...: the fifth record, the bold one, is number 5.
constexpr quint16 kBoldFont = 5;

void bof(Bytes& out, quint16 substream) {
    Bytes p;
    p.u16(0x0600); // BIFF8
    p.u16(substream);
    p.u16(0x0DBB); // build and year of the writing application's format version
    p.u16(0x07CC);
    p.u32(0);
    p.u32(0x06); // lowest version that can read every record
    out.record(kBof, p);
}

void eof(Bytes& out) {
    out.record(kEof, Bytes());
}

void font(Bytes& out, bool bold) {
    Bytes p;
    p.u16(200);               // 10 points, in twentieths
    p.u16(bold ? 0x0001 : 0); // the old bold flag, which some readers still take; not italic
    p.u16(0x7FFF);            // automatic colour
    p.u16(bold ? 700 : 400);
    p.u16(0); // neither super- nor subscript
    p.u8(0);  // not underlined
    p.u8(2);  // swiss family
    p.u8(0);  // ANSI character set
    p.u8(0);  // reserved
    shortString(p, QStringLiteral("Arial"));
    out.record(kFont, p);
}

void xf(Bytes& out, quint16 fontIndex, quint16 formatIndex, bool style) {
    Bytes p;
    p.u16(fontIndex);
    p.u16(formatIndex);
    // Locked; a style format has no parent (0xFFF), a cell format's parent is the Normal style.
    p.u16(style ? 0xFFF5 : 0x0001);
    p.u8(0x20); // general horizontal alignment, bottom vertical alignment
    p.u8(0);    // no rotation
    p.u8(0);    // no indent
    // A cell format says which attributes differ from its style: the number format, the font.
    quint8 used = 0;
    if (!style && formatIndex != 0)
        used |= 0x04;
    if (!style && fontIndex != 0)
        used |= 0x08;
    p.u8(used);
    p.u32(0);      // no borders
    p.u32(0);      // no fill pattern
    p.u16(0x20C0); // automatic pattern colours
    out.record(kXf, p);
}

// The shared strings (SST) with their CONTINUE records and the index into them (EXTSST). `base`
// is the position in the stream at which the SST record will start.
void sharedStrings(Bytes& out, const QStringList& strings, quint32 textCells, qsizetype base) {
    const int perBucket = std::max(8, int((strings.size() + 127) / 128));
    Bytes ext;
    ext.u16(quint16(perBucket));

    Bytes records;
    Bytes rec;
    quint16 type = kSst;
    rec.u32(textCells);
    rec.u32(quint32(strings.size()));
    auto flush = [&] {
        records.record(type, rec);
        rec = Bytes();
        type = kContinue;
    };
    for (int i = 0; i < strings.size(); ++i) {
        const QString& s = strings[i];
        const bool wide = needsWide(s);
        const int unit = wide ? 2 : 1;
        // The length and flags never split from the first character.
        if (rec.size() + 3 + (s.isEmpty() ? 0 : unit) > kMaxPayload)
            flush();
        if (i % perBucket == 0) {
            const qsizetype inRecord = 4 + rec.size();
            ext.u32(quint32(base + records.size() + inRecord));
            ext.u16(quint16(inRecord));
            ext.u16(0);
        }
        rec.u16(quint16(s.size()));
        rec.u8(wide ? 1 : 0);
        QStringView rest(s);
        for (;;) {
            const qsizetype room = (kMaxPayload - rec.size()) / unit;
            const qsizetype n = std::min(room, rest.size());
            rec.chars(rest.left(n), wide);
            rest = rest.mid(n);
            if (rest.isEmpty())
                break;
            // A string split between records goes on after one byte that repeats its width.
            flush();
            rec.u8(wide ? 1 : 0);
        }
    }
    flush();
    out.data += records.data;
    out.record(kExtSst, ext);
}

// ---------------------------------------------------------------- compound document

constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;
constexpr int kIdsPerSector = kSector / 4;
constexpr int kHeaderDifat = 109;
// Streams shorter than this would belong in the small-block stream; the workbook is padded to it.
constexpr int kMiniStreamCutoff = 4096;

void directoryEntry(Bytes& out, const QString& name, quint8 type, quint32 child, quint32 start,
                    quint32 size) {
    const qsizetype at = out.size();
    out.chars(name, true);
    out.fill(64 - name.size() * 2, 0);
    out.u16(quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
    out.u8(type);
    out.u8(1); // black
    out.u32(kNoStream);
    out.u32(kNoStream);
    out.u32(child);
    out.fill(16 + 4 + 8 + 8, 0); // class id, state bits, creation and modification times
    out.u32(start);
    out.u32(size);
    out.u32(0);
    Q_ASSERT(out.size() - at == 128);
}

// The compound document file holding one stream named "Workbook".
QByteArray compoundFile(QByteArray stream) {
    if (stream.size() < kMiniStreamCutoff)
        stream.append(kMiniStreamCutoff - stream.size(), '\0');
    const quint32 streamSectors = quint32((stream.size() + kSector - 1) / kSector);
    const quint32 dirSectors = 1;
    // Allocation-table and extra index sectors, until they cover every sector including themselves.
    quint32 fat = 1, difat = 0;
    for (;;) {
        const quint32 total = streamSectors + dirSectors + fat + difat;
        const quint32 needFat = (total + kIdsPerSector - 1) / kIdsPerSector;
        const quint32 needDifat = needFat > quint32(kHeaderDifat)
                                      ? (needFat - kHeaderDifat + kIdsPerSector - 2) / (kIdsPerSector - 1)
                                      : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    const quint32 dirStart = streamSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fat;

    std::vector<quint32> table(size_t(fat) * kIdsPerSector, kFreeSector);
    for (quint32 i = 0; i < streamSectors; ++i)
        table[i] = i + 1 < streamSectors ? i + 1 : kEndOfChain;
    table[dirStart] = kEndOfChain;
    for (quint32 i = 0; i < fat; ++i)
        table[fatStart + i] = kFatSector;
    for (quint32 i = 0; i < difat; ++i)
        table[difatStart + i] = kDifatSector;

    Bytes out;
    out.data.reserve(qsizetype(kSector) * (1 + difatStart + difat));
    // Header.
    for (const quint8 b : {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})
        out.u8(b);
    out.fill(16, 0); // class id
    out.u16(0x003E); // minor version
    out.u16(0x0003); // major version: 512-byte sectors
    out.u16(0xFFFE); // little-endian
    out.u16(9);      // sector size 2^9
    out.u16(6);      // small sector size 2^6
    out.fill(6, 0);  // reserved
    out.u32(0);      // directory sectors (always 0 in version 3)
    out.u32(fat);
    out.u32(dirStart);
    out.u32(0); // transaction signature
    out.u32(kMiniStreamCutoff);
    out.u32(kEndOfChain); // no small-block allocation table
    out.u32(0);
    out.u32(difat ? difatStart : kEndOfChain);
    out.u32(difat);
    for (int i = 0; i < kHeaderDifat; ++i)
        out.u32(quint32(i) < fat ? fatStart + quint32(i) : kFreeSector);

    // The stream, then the directory: the root and the workbook stream.
    out.data += stream;
    out.fill((kSector - stream.size() % kSector) % kSector, 0);
    directoryEntry(out, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    directoryEntry(out, QStringLiteral("Workbook"), 2, kNoStream, 0, quint32(stream.size()));
    directoryEntry(out, QString(), 0, kNoStream, 0, 0);
    directoryEntry(out, QString(), 0, kNoStream, 0, 0);

    for (const quint32 id : table)
        out.u32(id);
    // Allocation-table sectors beyond the header's 109, 127 to an index sector, then the next one.
    for (quint32 s = 0; s < difat; ++s) {
        for (quint32 i = 0; i < quint32(kIdsPerSector - 1); ++i) {
            const quint32 n = kHeaderDifat + s * (kIdsPerSector - 1) + i;
            out.u32(n < fat ? fatStart + n : kFreeSector);
        }
        out.u32(s + 1 < difat ? difatStart + s + 1 : kEndOfChain);
    }
    return out.data;
}

// ---------------------------------------------------------------- values

// The day number of the 1900 date system (1 is 1 January 1900; the system counts a 29 February
// 1900 that never was, so days from 1 March 1900 on are one higher), or a negative number when
// the date lies before that system's start.
double serialDate(const QDateTime& dt) {
    qint64 days = QDate(1899, 12, 30).daysTo(dt.date());
    if (days < 61)
        --days;
    if (days < 1)
        return -1;
    return double(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// The 30-bit RK form of a number when it holds the number exactly: an integer, or a hundredth
// of one.
std::optional<quint32> rkValue(double v) {
    constexpr double kMin = -536870912.0, kMax = 536870911.0;
    if (!std::isfinite(v) || (v == 0 && std::signbit(v)))
        return std::nullopt;
    if (std::trunc(v) == v && v >= kMin && v <= kMax)
        return (quint32(qint32(v)) << 2) | 0x2;
    const double hundredths = std::round(v * 100);
    if (hundredths >= kMin && hundredths <= kMax && hundredths / 100 == v)
        return (quint32(qint32(hundredths)) << 2) | 0x3;
    return std::nullopt;
}

QString sheetNameFor(const QString& name) {
    QString s = name.left(31);
    for (QChar& c : s)
        if (QStringLiteral(":\\/?*[]").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return s.isEmpty() ? QStringLiteral("Planilha1") : s;
}

} // namespace

// ---------------------------------------------------------------- the workbook

struct XlsWorkbook::Cell {
    enum class Kind { Text, Number, Boolean } kind = Kind::Number;
    double number = 0;
    int text = 0; // index into the shared strings
    bool boolean = false;
    int xf = kDefaultCellXf;
};

struct XlsWorkbook::Data {
    QString sheetName;
    std::map<std::pair<int, int>, Cell> cells; // by row, then column: the order of the stream
    std::map<int, quint16> widths;             // column -> width in 1/256 of a character
    QStringList strings;
    QHash<QString, int> stringIndex;
    QStringList formats;                          // the workbook's own number formats, from index 164 on
    std::vector<std::pair<quint16, quint16>> xfs; // font, format of cell formats from 16 on

    int text(const QString& s) {
        const auto it = stringIndex.constFind(s);
        if (it != stringIndex.constEnd())
            return *it;
        strings.append(s);
        stringIndex.insert(s, int(strings.size()) - 1);
        return int(strings.size()) - 1;
    }
    int xfFor(const QString& format, bool bold) {
        quint16 formatIndex = 0;
        if (!format.isEmpty() && format.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0) {
            qsizetype i = formats.indexOf(format);
            if (i < 0) {
                formats.append(format);
                i = formats.size() - 1;
            }
            formatIndex = quint16(kFirstCustomFormat + i);
        }
        const std::pair<quint16, quint16> key{bold ? kBoldFont : 0, formatIndex};
        if (key == std::pair<quint16, quint16>{0, 0})
            return kDefaultCellXf;
        for (size_t i = 0; i < xfs.size(); ++i)
            if (xfs[i] == key)
                return kDefaultCellXf + 1 + int(i);
        xfs.push_back(key);
        return kDefaultCellXf + int(xfs.size());
    }
};

XlsWorkbook::XlsWorkbook(const QString& sheetName)
    : d(std::make_unique<Data>()) {
    d->sheetName = sheetNameFor(sheetName);
}

XlsWorkbook::~XlsWorkbook() = default;

void XlsWorkbook::put(int row, int column, Cell cell) {
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        throw core::Exception(QStringLiteral(
            "Uma planilha XLS comporta no máximo 65.536 linhas e 256 colunas; use o formato XLSX."));
    d->cells[{row, column}] = cell;
}

void XlsWorkbook::WriteText(int row, int column, const QString& text, bool bold) {
    if (text.size() > kMaxTextLength)
        throw core::Exception(
            QStringLiteral("Um texto de mais de 32.767 caracteres não cabe numa célula de planilha."));
    Cell c;
    c.kind = Cell::Kind::Text;
    c.xf = d->xfFor({}, bold);
    put(row, column, c);
    // Kept only once the cell is: a refused cell adds no shared string.
    d->cells[{row, column}].text = d->text(text);
}

void XlsWorkbook::WriteNumber(int row, int column, double value, const QString& format, bool bold) {
    Cell c;
    c.number = value;
    c.xf = d->xfFor(format, bold);
    put(row, column, c);
}

void XlsWorkbook::WriteDateTime(int row, int column, const QDateTime& value, const QString& format) {
    if (!value.isValid())
        return;
    const double serial = serialDate(value);
    if (serial < 0) {
        const bool withTime = value.time() != QTime(0, 0);
        WriteText(
            row, column,
            value.toString(withTime ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : QStringLiteral("dd/MM/yyyy")));
        return;
    }
    WriteNumber(row, column, serial, format);
}

void XlsWorkbook::WriteBoolean(int row, int column, bool value) {
    Cell c;
    c.kind = Cell::Kind::Boolean;
    c.boolean = value;
    put(row, column, c);
}

void XlsWorkbook::SetColumnWidth(int column, double characters) {
    if (column < 0 || column >= kMaxColumns)
        return;
    d->widths[column] = quint16(std::clamp(characters, 0.0, 255.0) * 256);
}

QByteArray XlsWorkbook::ToBytes() const {
    // Workbook globals.
    Bytes globals;
    bof(globals, 0x0005);
    {
        Bytes p;
        p.u16(1200); // texts are UTF-16
        globals.record(kCodePage, p);
    }
    {
        Bytes p;
        for (const quint16 v : {0, 0, 0x3A20, 0x2670, 0x0038, 0, 0, 1, 0x0258})
            p.u16(v);
        globals.record(kWindow1, p);
    }
    {
        Bytes p;
        p.u16(0); // dates count from 1900
        globals.record(kDateMode, p);
    }
    for (int i = 0; i < 5; ++i)
        font(globals, i == 4);
    for (int i = 0; i < d->formats.size(); ++i) {
        Bytes p;
        const QString& f = d->formats[i];
        const bool wide = needsWide(f);
        p.u16(quint16(kFirstCustomFormat + i));
        p.u16(quint16(f.size()));
        p.u8(wide ? 1 : 0);
        p.chars(f, wide);
        globals.record(kFormat, p);
    }
    for (int i = 0; i < kDefaultCellXf; ++i)
        xf(globals, 0, 0, true);
    xf(globals, 0, 0, false);
    for (const auto& [fontIndex, formatIndex] : d->xfs)
        xf(globals, fontIndex, formatIndex, false);
    {
        Bytes p;
        p.u16(0x8000); // the built-in Normal style, on format 0
        p.u8(0);
        p.u8(0xFF);
        globals.record(kStyle, p);
    }
    qsizetype sheetPosition = 0;
    {
        Bytes p;
        p.u32(0); // the sheet's position, set below
        p.u8(0);  // visible
        p.u8(0);  // worksheet
        shortString(p, d->sheetName);
        sheetPosition = globals.size() + 4;
        globals.record(kBoundSheet, p);
    }
    quint32 textCells = 0;
    for (const auto& [at, cell] : d->cells)
        textCells += cell.kind == Cell::Kind::Text ? 1 : 0;
    sharedStrings(globals, d->strings, textCells, globals.size());
    eof(globals);
    globals.set32(sheetPosition, quint32(globals.size()));

    // The sheet.
    Bytes sheet;
    bof(sheet, 0x0010);
    for (const auto& [column, width] : d->widths) {
        Bytes p;
        p.u16(quint16(column));
        p.u16(quint16(column));
        p.u16(width);
        p.u16(kDefaultCellXf);
        p.u16(0);
        p.u16(0);
        sheet.record(kColInfo, p);
    }
    {
        int firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1;
        if (!d->cells.empty()) {
            firstRow = d->cells.begin()->first.first;
            lastRow = d->cells.rbegin()->first.first;
            firstColumn = kMaxColumns;
            for (const auto& [at, cell] : d->cells) {
                firstColumn = std::min(firstColumn, at.second);
                lastColumn = std::max(lastColumn, at.second);
            }
        }
        Bytes p;
        p.u32(quint32(firstRow));
        p.u32(quint32(lastRow + 1));
        p.u16(quint16(firstColumn));
        p.u16(quint16(lastColumn + 1));
        p.u16(0);
        sheet.record(kDimensions, p);
    }
    for (const auto& [at, cell] : d->cells) {
        Bytes p;
        p.u16(quint16(at.first));
        p.u16(quint16(at.second));
        p.u16(quint16(cell.xf));
        switch (cell.kind) {
        case Cell::Kind::Text:
            p.u32(quint32(cell.text));
            sheet.record(kLabelSst, p);
            break;
        case Cell::Kind::Boolean:
            p.u8(cell.boolean ? 1 : 0);
            p.u8(0); // a boolean, not an error
            sheet.record(kBoolErr, p);
            break;
        case Cell::Kind::Number:
            if (const auto rk = rkValue(cell.number)) {
                p.u32(*rk);
                sheet.record(kRk, p);
            } else {
                p.f64(cell.number);
                sheet.record(kNumber, p);
            }
            break;
        }
    }
    {
        Bytes p;
        for (const quint16 v : {0x06B6, 0, 0, 0x40, 0, 0, 0})
            p.u16(v);
        p.u32(0);
        sheet.record(kWindow2, p);
    }
    eof(sheet);

    return compoundFile(globals.data + sheet.data);
}

void XlsWorkbook::Save(const QString& fileName) const {
    const QByteArray bytes = ToBytes();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw core::Exception(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(fileName, file.errorString()));
}

} // namespace ui
