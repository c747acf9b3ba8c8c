/*
 * Reads an .xls file with one worksheet into an XlsSheet, strictly enough to test a writer.
 * workbookStream follows the sector chains of the compound document to get the Workbook stream;
 * ReadXls then cuts it into records and walks them once, in order. Fonts, formats, cell formats
 * and shared strings are collected on the way, so they must come before the cells that refer to
 * them by number. A failed check throws, and ReadXls turns the exception into false and an error
 * text.
 */
#include "support/XlsReader.h"

#include <QStringList>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void require(bool ok, const char* what) {
    if (!ok)
        throw Failure(what);
}

// The other number readers are built on this one, so its bounds check covers them too. The low
// byte comes first: 34 12 gives 0x1234. The casts to quint8 keep bytes above 0x7F from turning
// negative.
quint16 u16(const QByteArray& b, qsizetype at) {
    require(at >= 0 && at + 2 <= b.size(), "read past the end");
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 u32(const QByteArray& b, qsizetype at) {
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

double f64(const QByteArray& b, qsizetype at) {
    const quint64 bits = quint64(u32(b, at)) | quint64(u32(b, at + 4)) << 32;
    double v;
    // Copying the bits gives the double without reading one type through a pointer to another.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

constexpr quint32 kEndOfChain = 0xFFFFFFFE;

// The "Workbook" stream of a compound document.
QByteArray workbookStream(const QByteArray& file) {
    require(file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")), "no compound document signature");
    require(u16(file, 0x1E) == 9, "sector size is not 512");
    constexpr int sector = 512;
    auto sectorAt = [&](quint32 id) {
        // The header fills the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048.
        const qsizetype at = qsizetype(id + 1) * sector;
        require(at + sector <= file.size(), "sector outside the file");
        return file.mid(at, sector);
    };
    const quint32 fatCount = u32(file, 0x2C);
    std::vector<quint32> fatSectors;
    // The header has room for 109 numbers of allocation table sectors; the loop below gets the
    // rest.
    for (quint32 i = 0; i < std::min<quint32>(fatCount, 109); ++i)
        fatSectors.push_back(u32(file, 0x4C + 4 * i));
    quint32 difat = u32(file, 0x44);
    for (quint32 n = u32(file, 0x48); n > 0; --n) {
        const QByteArray s = sectorAt(difat);
        // Each extra sector holds 127 numbers and, in its last four bytes, the next extra sector.
        // With 200 table sectors, 109 come from the header and 91 from the first extra one.
        for (int i = 0; i < 127 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(s, 4 * i));
        difat = u32(s, 508);
    }
    require(fatSectors.size() == fatCount, "allocation table sectors missing");
    std::vector<quint32> fat;
    for (const quint32 id : fatSectors) {
        const QByteArray s = sectorAt(id);
        // After this, fat[id] is the sector that follows sector id in its chain.
        for (int i = 0; i < 128; ++i)
            fat.push_back(u32(s, 4 * i));
    }
    auto chain = [&](quint32 start) {
        QByteArray out;
        for (quint32 id = start, steps = 0; id != kEndOfChain; id = fat.at(id)) {
            // A chain without a loop cannot have more steps than the table has entries, so the
            // count stops one that runs in circles.
            require(id < fat.size() && ++steps <= fat.size(), "broken sector chain");
            out += sectorAt(id);
        }
        return out;
    };
    const QByteArray dir = chain(u32(file, 0x30));
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        const int nameBytes = u16(dir, at + 0x40);
        QString name;
        // The length counts bytes and includes the closing zero character: "Workbook" has 18
        // bytes, and the loop takes 8 characters.
        for (int i = 0; i + 2 < nameBytes; i += 2)
            name += QChar(u16(dir, at + i));
        if (name == QLatin1String("Workbook") && dir[at + 0x42] == 2) {
            const quint32 size = u32(dir, at + 0x78);
            require(size >= 4096, "a short stream would live in the small-block stream");
            QByteArray s = chain(u32(dir, at + 0x74));
            require(s.size() >= qsizetype(size), "stream shorter than its size");
            // The chain gives whole sectors: a stream of 5000 bytes comes as 5120, and the surplus
            // is cut off.
            return s.left(size);
        }
    }
    throw Failure("no Workbook stream");
}

struct Record {
    quint16 type;
    qsizetype offset; // of the header in the stream
    QByteArray data;
};

// Characters of a string that may go on in the next segments (CONTINUE records), each of which
// then starts with a byte telling the width of what follows.
class Segments {
public:
    explicit Segments(std::vector<QByteArray> parts)
        : m_parts(std::move(parts)) {}
    // The order of the tests matters: rest() may be called only while m_part is a valid index.
    bool atEnd() const { return m_part >= m_parts.size() || (m_part + 1 == m_parts.size() && rest() == 0); }
    quint8 byte() {
        next();
        return quint8(m_parts[m_part][m_at++]);
    }
    quint16 word() {
        next();
        // Two bytes must lie in the same segment; only the characters of a string may be divided.
        require(rest() >= 2, "string header split between records");
        const quint16 v = u16(m_parts[m_part], m_at);
        m_at += 2;
        return v;
    }
    QString chars(int count, bool wide) {
        QString s;
        while (s.size() < count) {
            // Moves on only when more characters are needed, so a string ending exactly at the
            // border leaves the next segment untouched. If 6 of 10 characters fit, the next
            // segment's first byte sets the width of the other 4, which can differ from the first
            // 6.
            if (rest() == 0) {
                require(m_part + 1 < m_parts.size(), "string runs past the last record");
                ++m_part;
                m_at = 0;
                wide = (byte() & 1) != 0;
            }
            if (wide) {
                require(rest() >= 2, "character split between records");
                s += QChar(u16(m_parts[m_part], m_at));
                m_at += 2;
            } else {
                s += QChar(quint8(m_parts[m_part][m_at++]));
            }
        }
        return s;
    }

private:
    qsizetype rest() const { return m_parts[m_part].size() - m_at; }
    // Skips used-up and empty segments, so that m_at points at an unread byte afterwards.
    void next() {
        while (m_part < m_parts.size() && rest() == 0) {
            ++m_part;
            m_at = 0;
        }
        require(m_part < m_parts.size(), "read past the last record");
    }
    std::vector<QByteArray> m_parts;
    size_t m_part = 0;
    qsizetype m_at = 0;
};

// Takes a length byte, a byte whose lowest bit tells the width, then the characters; unlike
// Segments, it cannot go on in another record.
QString shortString(const QByteArray& b, qsizetype at) {
    const int n = quint8(b[at]);
    const bool wide = b[at + 1] & 1;
    QString s;
    for (int i = 0; i < n; ++i)
        s += wide ? QChar(u16(b, at + 2 + 2 * i)) : QChar(quint8(b[at + 2 + i]));
    return s;
}

// Unpacks a number stored in 32 bits. Bit 1 marks an integer in the upper 30 bits, and bit 0 a
// division by 100: 49383 is 12345 * 4 + 3, so it gives 123.45.
double rk(quint32 v) {
    double d;
    if (v & 2) {
        // The shift is done on the signed value, so negative integers keep their sign.
        d = double(qint32(v) >> 2);
    } else {
        // The value holds the top bits of a double and the rest are zero: 0x3FF00000 gives 1.0.
        const quint64 bits = quint64(v & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return (v & 1) ? d / 100 : d;
}

} // namespace

// Returns null for a cell that no record wrote. The pointer is into the map, so it lasts as long
// as that entry.
const XlsCell* XlsSheet::cell(int row, int column) const {
    const auto it = cells.find({row, column});
    return it == cells.end() ? nullptr : &it->second;
}

// Adds to the sheet without clearing it, so pass an empty one; after a failure it keeps what was
// read until then.
bool ReadXls(const QByteArray& file, XlsSheet& sheet, QString& error) {
    try {
        const QByteArray stream = workbookStream(file);
        std::vector<Record> records;
        for (qsizetype at = 0; at + 4 <= stream.size();) {
            const quint16 type = u16(stream, at);
            const quint16 size = u16(stream, at + 2);
            require(size <= 8224, "record longer than 8224 bytes");
            require(at + 4 + size <= stream.size(), "record past the end of the stream");
            records.push_back({type, at, stream.mid(at + 4, size)});
            at += 4 + size;
            // After the last EOF the stream holds only padding.
            if (type == 0x000A && records.size() > 1 && at > 0) {
                bool rest = false;
                // An EOF also closes the globals, before the sheet, so reading stops only when
                // nothing but zeros follows. Read as records, the padding would make the check for
                // a last EOF fail.
                for (qsizetype i = at; i < stream.size() && !rest; ++i)
                    rest = stream[i] != 0;
                if (!rest)
                    break;
            }
        }
        require(!records.empty() && records[0].type == 0x0809, "no BOF first");
        require(u16(records[0].data, 0) == 0x0600 && u16(records[0].data, 2) == 0x0005, "not BIFF8 globals");

        std::vector<bool> fontBold;
        std::map<int, QString> formats;
        std::vector<std::pair<int, int>> xfs; // font, format
        QStringList strings;
        quint32 sheetOffset = 0;
        bool inSheet = false;
        for (size_t i = 0; i < records.size(); ++i) {
            const Record& r = records[i];
            ++sheet.recordCounts[r.type];
            const QByteArray& d = r.data;
            switch (r.type) {
            case 0x0809:
                if (u16(d, 2) == 0x0010) {
                    // The offset was stored by the BOUNDSHEET record, which has to come earlier in
                    // the stream.
                    require(quint32(r.offset) == sheetOffset, "the sheet's BOF is not where BOUNDSHEET says");
                    inSheet = true;
                }
                break;
            case 0x0031:
                fontBold.push_back(u16(d, 6) >= 700);
                // The filler keeps positions equal to font numbers: the fifth font in the file
                // gets number 5.
                if (fontBold.size() == 4)
                    fontBold.push_back(false); // font number 4 does not exist
                break;
            case 0x041E: {
                const int n = u16(d, 2);
                const bool wide = d[4] & 1;
                QString f;
                for (int k = 0; k < n; ++k)
                    f += wide ? QChar(u16(d, 5 + 2 * k)) : QChar(quint8(d[5 + k]));
                formats[u16(d, 0)] = f;
                break;
            }
            case 0x00E0:
                require(d.size() == 20, "XF record is not 20 bytes");
                // Cells refer to these by position, so each record is added in file order.
                xfs.emplace_back(u16(d, 0), u16(d, 2));
                break;
            case 0x0085:
                sheetOffset = u32(d, 0);
                sheet.name = shortString(d, 6);
                break;
            case 0x00FC: {
                std::vector<QByteArray> parts{d.mid(8)};
                // Takes the continuation records here and moves i past them; the outer loop will
                // not see them, so they are counted here as well.
                while (i + 1 < records.size() && records[i + 1].type == 0x003C) {
                    parts.push_back(records[++i].data);
                    ++sheet.recordCounts[0x003C];
                }
                const quint32 unique = u32(d, 4);
                Segments seg(parts);
                for (quint32 k = 0; k < unique; ++k) {
                    const int n = seg.word();
                    const quint8 flags = seg.byte();
                    require((flags & 0x0C) == 0, "rich or extended strings are not written");
                    strings << seg.chars(n, flags & 1);
                }
                // Catches a string count that is lower than what was written.
                require(seg.atEnd(), "bytes left after the shared strings");
                break;
            }
            case 0x007D:
                // One record covers a range of columns: 2 to 4 sets the same width for columns 2,
                // 3 and 4.
                for (int c = u16(d, 0); c <= u16(d, 2); ++c)
                    sheet.widths[c] = u16(d, 4);
                break;
            case 0x00FD:
            case 0x0203:
            case 0x027E:
            case 0x0205: {
                // These four types share their start: row at 0, column at 2, cell format at 4. The
                // value follows from 6 and differs by type.
                require(inSheet, "cell outside the sheet");
                const int xf = u16(d, 4);
                require(xf < int(xfs.size()), "cell format out of range");
                XlsCell c;
                if (r.type == 0x00FD) {
                    const quint32 k = u32(d, 6);
                    require(k < quint32(strings.size()), "shared string out of range");
                    c.value = strings[k];
                } else if (r.type == 0x0203) {
                    c.value = f64(d, 6);
                } else if (r.type == 0x027E) {
                    c.value = rk(u32(d, 6));
                } else {
                    require(d[7] == 0, "error cell");
                    c.value = d[6] != 0;
                }
                const auto [fontIndex, formatIndex] = xfs[xf];
                require(fontIndex < int(fontBold.size()), "font out of range");
                c.bold = fontBold[fontIndex];
                // Format 0 needs no record and leaves the cell's format text as it was created.
                if (formatIndex != 0) {
                    require(formats.count(formatIndex) == 1, "number format without a FORMAT record");
                    c.format = formats[formatIndex];
                }
                // A second record for the same row and column replaces the first.
                sheet.cells[{u16(d, 0), u16(d, 2)}] = c;
                break;
            }
            default:
                break;
            }
        }
        require(inSheet, "no worksheet");
        require(records.back().type == 0x000A, "no EOF last");
        return true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace testsupport
