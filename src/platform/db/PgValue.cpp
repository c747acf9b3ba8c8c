#include "platform/db/PgValue.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

#include <QDateTime>
#include <QHash>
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

QDateTime parseTimestamp(const QByteArray& s) {
    // "2026-12-17 11:01:58[.123456][+00]" (ISO output of the server)
    if (s.size() < 10)
        return {};
    const QDate d(s.mid(0, 4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt());
    if (!d.isValid())
        return {};
    QTime t(0, 0);
    if (s.size() >= 19) {
        int ms = 0;
        if (s.size() > 20 && s[19] == '.') {
            QByteArray frac;
            for (int i = 20; i < s.size() && frac.size() < 3 && isdigit(uchar(s[i])); ++i)
                frac += s[i];
            while (frac.size() < 3)
                frac += '0';
            ms = frac.toInt();
        }
        t = QTime(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt(), ms);
    }
    return QDateTime(d, t);
}

// A numeric value straight from the server's bytes ("-1234.5600"); NaN, which no decimal holds,
// is an error rather than a made-up number.
QVariant numericValue(const char* data, int length) {
    const auto d = core::Decimal::Parse(std::string_view(data, size_t(length)));
    if (!d)
        throw DataSetError(
            QStringLiteral("'%1' is not a valid BCD value").arg(QString::fromLatin1(data, length)));
    return QVariant::fromValue(*d);
}

} // namespace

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
        ResultPtr r = conn.Exec(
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

QVariant ValueFromText(const char* data, int length, FieldType type) {
    const QByteArray s = QByteArray::fromRawData(data, length);
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QVariant(s.toLongLong());
    case FieldType::Float:
        return QVariant(s.toDouble());
    case FieldType::BCD:
        return numericValue(data, length);
    case FieldType::Boolean:
        return QVariant(length > 0 && data[0] == 't');
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDateTime dt = parseTimestamp(s);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Blob:
        if (s.startsWith("\\x"))
            return QVariant(QByteArray::fromHex(s.mid(2)));
        return QVariant(QByteArray(data, length));
    default:
        return QVariant(QString::fromUtf8(data, length));
    }
}

QString ColumnName(const char* name) {
    const QString n = QString::fromUtf8(name);
    return n == n.toLower() ? n.toUpper() : n;
}

} // namespace db
