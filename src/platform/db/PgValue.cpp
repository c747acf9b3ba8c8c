#include "platform/db/PgValue.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

#include <QDateTime>
#include <QHash>
#include <charconv>
#include <cstring>
#include <libpq-fe.h>

namespace db {
namespace {

FieldType knownType(unsigned int oid, bool* known) {
    *known = true;
    switch (oid) {
    case 16:
        return FieldType::Boolean;
    case 21:
    case 23:
    case 26:
        return FieldType::Integer;
    case 20:
        return FieldType::LargeInt;
    case 700:
    case 701:
        return FieldType::Float;
    case 1700:
        return FieldType::BCD;
    case 1082:
        return FieldType::Date;
    case 1114:
    case 1184:
        return FieldType::DateTime;
    case 17:
        return FieldType::Blob;
    case 25:
    case 1043:
    case 1042:
    case 19:
    case 705:
    case 18:
        return FieldType::String;
    default:
        *known = false;
        return FieldType::String;
    }
}

// One parse function per type, each reading the server's text straight from its bytes.

QVariant parseInteger(const char* data, int length) {
    return QVariant(IntegerFromText(data, length));
}

QVariant parseFloat(const char* data, int length) {
    return QVariant(FloatFromText(data, length));
}

QVariant parseBoolean(const char* data, int length) {
    return QVariant(length > 0 && data[0] == 't');
}

// A run of exactly `count` digits at `p`, or -1.
int digits(const char* p, const char* end, int count) {
    if (end - p < count)
        return -1;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "2026-12-17[ 11:01:58[.123456]][+00][ BC]" (the server's ISO output) as a local date-time; invalid for
// "infinity" and anything else it cannot hold. Fractions finer than a millisecond are cut.
QDateTime dateTimeOf(const char* data, int length) {
    const char* p = data;
    const char* end = data + length;
    int year = 0;
    const char* yearStart = p;
    while (p < end && *p >= '0' && *p <= '9')
        year = year * 10 + (*p++ - '0');
    if (p - yearStart < 4 || p == end || *p != '-')
        return {};
    const int month = digits(p + 1, end, 2);
    if (month < 0 || p + 3 >= end || p[3] != '-')
        return {};
    const int day = digits(p + 4, end, 2);
    if (day < 0)
        return {};
    p += 6;
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (p < end && *p == ' ' && end - p >= 9 && p[3] == ':' && p[6] == ':') {
        hour = digits(p + 1, end, 2);
        minute = digits(p + 4, end, 2);
        second = digits(p + 7, end, 2);
        if (hour < 0 || minute < 0 || second < 0)
            return {};
        p += 9;
        if (p < end && *p == '.') {
            int scale = 100;
            for (++p; p < end && *p >= '0' && *p <= '9'; ++p, scale /= 10)
                ms += (*p - '0') * scale;
        }
    }
    if (end - p >= 3 && std::memcmp(end - 3, " BC", 3) == 0)
        year = -year; // the year before 1 is 1 BC
    const QDate d(year, month, day);
    const QTime t(hour, minute, second, ms);
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

QVariant parseDateTime(const char* data, int length) {
    const QDateTime t = dateTimeOf(data, length);
    return t.isValid() ? QVariant(t) : QVariant();
}

QVariant parseBlob(const char* data, int length) {
    if (length >= 2 && data[0] == '\\' && data[1] == 'x')
        return QVariant(QByteArray::fromHex(QByteArray::fromRawData(data + 2, length - 2)));
    return QVariant(QByteArray(data, length));
}

QVariant parseText(const char* data, int length) {
    return QVariant(QString::fromUtf8(data, length));
}

// A numeric value straight from the server's bytes ("-1234.5600"); NaN, which no decimal holds,
// is an error rather than a made-up number.
core::Decimal numericOf(const char* data, int length) {
    const auto d = core::Decimal::Parse(std::string_view(data, size_t(length)));
    if (!d)
        throw DataSetError(core::TextoNaoNumero(QString::fromLatin1(data, length)));
    return *d;
}

QVariant parseNumeric(const char* data, int length) {
    return QVariant::fromValue(numericOf(data, length));
}

} // namespace

qint64 IntegerFromText(const char* data, int length) {
    qint64 v = 0;
    std::from_chars(data, data + length, v);
    return v;
}

double FloatFromText(const char* data, int length) {
    // "NaN", "Infinity" and "-Infinity" included.
    double v = 0;
    std::from_chars(data, data + length, v);
    return v;
}

core::Decimal DecimalFromText(const char* data, int length) {
    return numericOf(data, length);
}

QDateTime DateTimeFromText(const char* data, int length) {
    return dateTimeOf(data, length);
}

FieldType FieldTypeOfOid(Connection& conn, unsigned int oid) {
    bool known = false;
    const FieldType t = knownType(oid, &known);
    if (known)
        return t;
    // Domains (the orafce date among them) read as their base type; the answer is cached per session.
    static QHash<QPair<PGconn*, unsigned int>, FieldType> cache;
    const auto key = qMakePair(conn.Handle(), oid);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    FieldType result = FieldType::String;
    try {
        BoundValue b;
        b.null = false;
        b.data = QByteArray::number(oid);
        ResultPtr r = conn.ExecRead(
            QStringLiteral("SELECT typbasetype, typname FROM pg_catalog.pg_type WHERE oid = $1::oid"), {b});
        if (PQntuples(r.get()) == 1) {
            const unsigned int base = QByteArray(PQgetvalue(r.get(), 0, 0)).toUInt();
            if (base != 0)
                result = FieldTypeOfOid(conn, base);
        }
    } catch (...) {
        // An unreadable catalogue only means the column reads as text.
    }
    cache.insert(key, result);
    return result;
}

bool ValueTextCanFail(FieldType type) {
    return type == FieldType::BCD;
}

void CheckValueText(const char* data, int length, FieldType type) {
    if (type != FieldType::BCD)
        return;
    // The server writes a number as its plain digits: one of at most kMaxDigits characters always fits.
    // Anything else (NaN, the infinities, more digits) is read to be sure.
    const int sign = length > 0 && data[0] == '-' ? 1 : 0;
    if (length > sign && length <= core::Decimal::kMaxDigits && data[sign] >= '0' && data[sign] <= '9')
        return;
    numericOf(data, length);
}

QVariant ValueFromText(const char* data, int length, FieldType type) {
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return parseInteger(data, length);
    case FieldType::Float:
        return parseFloat(data, length);
    case FieldType::BCD:
        return parseNumeric(data, length);
    case FieldType::Boolean:
        return parseBoolean(data, length);
    case FieldType::Date:
    case FieldType::DateTime:
        return parseDateTime(data, length);
    case FieldType::Blob:
        return parseBlob(data, length);
    default:
        return parseText(data, length);
    }
}

QString ColumnName(const char* name) {
    // Names in plain ASCII, nearly all of them, are turned in place: every opening names each column.
    const size_t length = std::strlen(name);
    bool ascii = true;
    bool capital = false;
    for (size_t i = 0; i < length && ascii; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        ascii = c < 0x80;
        capital = capital || (c >= 'A' && c <= 'Z');
    }
    if (!ascii) {
        const QString n = QString::fromUtf8(name);
        return n == n.toLower() ? n.toUpper() : n;
    }
    QString out = QString::fromLatin1(name, qsizetype(length));
    if (!capital)
        for (QChar& c : out)
            if (c >= u'a' && c <= u'z')
                c = QChar(char16_t(c.unicode() - (u'a' - u'A')));
    return out;
}

} // namespace db
