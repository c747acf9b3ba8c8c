/*
 * Converts column values between the forms the dataset keeps and the types callers ask for. A
 * Field stores no value of its own: reads go to the owning DataSet, several of them first as the
 * raw text of a fetched row and otherwise as a QVariant, and writes end in the owner's
 * setFieldValue. Coerce is the common gate for writing and gives each field type its storage form,
 * with a few setters going round it when the value already has that form. Text typed by a user
 * enters through SetText, which runs the OnSetText handlers, then Coerce, and turns a failed
 * conversion into TypedTextError. DisplayText and Text go the other way, for showing and for
 * editing.
 */
#include "platform/db/Field.h"

#include "platform/db/PgValue.h"

#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace db {
namespace {

// Called without a precision, to_chars writes the fewest digits that read back as the same double,
// with '.' in any locale: 0.1 gives "0.1". The buffer is longer than any such text, so the result
// code needs no test.
QString shortestDouble(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// The formats are tried in order and the first that fits the whole text wins, so slashed dates are
// read day first: "03/04/2024" is 3 April. A text that fits none gives an invalid QDateTime and no
// error; callers decide what that means.
QDateTime parseDateTime(const QString& text) {
    const QString s = text.trimmed();
    static const char* formats[] = {
        "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss",
        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",       "d/M/yyyy",   "dd/MM/yy"};
    for (const char* f : formats) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid()) {
            // Qt places a two-digit year in the 1900s. Years below 1950 move up a century, so "49"
            // becomes 2049 while "50" stays 1950.
            if (qstrcmp(f, "dd/MM/yy") == 0 && dt.date().year() < 1950)
                dt = dt.addYears(100);
            return dt;
        }
    }
    return {};
}

// Text read as an integer, a number or a Boolean, with the platform's error texts.
qint64 textToInt64(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // Overflow also clears ok, so "9223372036854775808" is refused like letters or an empty text,
    // not wrapped.
    if (!ok)
        throw DataSetError(core::TextoNaoInteiro(text));
    return n;
}

// A typed number: "1.234,56" (Brazilian) or "1234.56".
double textToDouble(const QString& text) {
    bool ok = false;
    const double d = text::StrToFloatBR(text, &ok);
    if (!ok)
        throw DataSetError(core::TextoNaoNumero(text));
    return d;
}

core::Decimal textToDecimal(const QString& text) {
    bool ok = false;
    const core::Decimal d = text::StrToDecimalBR(text, &ok);
    if (!ok)
        throw DataSetError(core::TextoNaoNumero(text));
    return d;
}

// Unlike the number readers this one does not throw: a text outside the four accepted words is
// false. Case and outer blanks do not matter, so " s " is true.
bool textToBool(const QString& text) {
    const QString s = text.trimmed().toUpper();
    return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("S") ||
           s == QLatin1String("1");
}

// A number becomes an integer rounded half to even; a value outside the 64-bit
// range cannot be converted.
qint64 roundToInt64(double d) {
    // Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(d);
    // The negated form also catches NaN, for which both comparisons are false. The upper bound is
    // exclusive because 2^63 is one more than the largest qint64, while -2^63 itself fits.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        throw DataSetError(core::TextoNaoInteiro(shortestDouble(d)));
    return qint64(r);
}

// Rounds half to even, as roundToInt64 does; a value outside the 64-bit range cannot be converted.
qint64 decimalToInt64(const core::Decimal& d) {
    // Rounding comes before the range test, so the test sees the number that is returned:
    // 9223372036854775807.4 rounds to the maximum and is accepted.
    const core::Decimal r = d.Round(0, core::RoundingMode::HalfEven);
    if (r < core::Decimal(std::numeric_limits<qint64>::min()) ||
        r > core::Decimal(std::numeric_limits<qint64>::max()))
        throw DataSetError(core::TextoNaoInteiro(d.Normalized().ToString()));
    return r.ToInt64(core::RoundingMode::HalfEven);
}

} // namespace

QString VariantToText(const QVariant& v) {
    if (IsNull(v))
        return {};
    const QMetaType type = v.metaType();
    if (type == QMetaType::fromType<QString>())
        return *static_cast<const QString*>(v.constData());
    // Decimal is a custom type whose meta-type id is known only at run time, so it cannot be a
    // case label and is tested before the switch.
    if (type == QMetaType::fromType<core::Decimal>())
        return static_cast<const core::Decimal*>(v.constData())->Normalized().ToString();
    switch (type.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return shortestDouble(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at midnight is written as a bare date. parseDateTime reads that back as
        // midnight of the same day, so nothing is lost.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

core::Decimal VariantToDecimal(const QVariant& v) {
    if (IsDecimal(v))
        return *static_cast<const core::Decimal*>(v.constData());
    const auto d = core::DecimalFromVariant(v);
    if (!d)
        throw DataSetError(core::TextoNaoNumero(VariantToText(v)));
    return *d;
}

QString FormatNumber(const QString& mask, const QVariant& v) {
    if (IsDecimal(v))
        return text::FormatFloat(mask, v.value<core::Decimal>());
    return text::FormatFloat(mask, v.toDouble());
}

Field::Field(DataSet* owner, QString name, FieldType type, int size, FieldKind kind)
    : m_owner(owner)
    , m_name(std::move(name))
    , m_type(type)
    , m_size(size)
    , m_kind(kind) {
    if (IsNumeric())
        Alignment = Qt::AlignRight;
}

FieldFormat& FieldFormat::operator=(const QString& text) {
    // Assigning an equal text stops here, so code may set the same format repeatedly without
    // making the controls show their values again.
    if (text != m_text) {
        m_text = text;
        m_field.formatChanged();
    }
    return *this;
}

void Field::formatChanged() {
    // A closed dataset is not told, but the new text is already stored and the next DisplayText
    // uses it. This method accepts a field without an owner; the value accessors and setters
    // require one.
    if (m_owner && m_owner->Active())
        m_owner->notifyFormat(*this);
}

// Negative arguments become 0, and scaled() takes scale 0 as "do not round". A scale above
// Decimal::kMaxScale is cut to it, which keeps later Round calls in range.
void Field::SetPrecision(int precision, int scale) {
    m_precision = std::max(precision, 0);
    m_scale = std::clamp(scale, 0, core::Decimal::kMaxScale);
}

// With scale 2, 2.345 becomes 2.35 and -2.345 becomes -2.35; with scale 0 both pass unchanged.
core::Decimal Field::scaled(const core::Decimal& d) const {
    return m_scale > 0 ? d.Round(m_scale, core::RoundingMode::HalfAwayFromZero) : d;
}

bool Field::IsNumeric() const {
    return m_type == FieldType::Integer || m_type == FieldType::LargeInt || m_type == FieldType::Float ||
           m_type == FieldType::BCD;
}

bool Field::IsNull() const {
    // A fetched text is Null only when the server sent none; a date it cannot hold ("infinity") reads
    // as Null too, through its value.
    const char* text = nullptr;
    int length = 0;
    // A true result with a null pointer is a fetched Null; false means there is no raw text to
    // use, and the QVariant decides. An empty text from the server has a pointer and length 0, so
    // it is not Null here.
    if (m_type != FieldType::Date && m_type != FieldType::DateTime &&
        m_owner->fieldRawText(*this, &text, &length))
        return !text;
    QVariant made;
    // The db:: prefix is required, since inside the class IsNull names the member function, which
    // takes no argument.
    return db::IsNull(valueRef(made));
}
QVariant Field::Value() const {
    return m_owner->fieldValue(*this);
}
// The reference points either into the dataset or at the caller's `made`. Keep `made` alive as
// long as the reference is used, and do not hold the reference across a change to the record.
const QVariant& Field::valueRef(QVariant& made) const {
    if (const QVariant* v = m_owner->fieldValueRef(*this))
        return *v;
    made = m_owner->fieldValue(*this);
    return made;
}
QString Field::AsString() const {
    // A text of a fetched row is read as it came; every other value through its QVariant.
    const char* text = nullptr;
    int length = 0;
    if ((m_type == FieldType::String || m_type == FieldType::Memo) &&
        m_owner->fieldRawText(*this, &text, &length))
        return text ? QString::fromUtf8(text, length) : QString();
    QVariant made;
    return VariantToText(valueRef(made));
}

int Field::AsInteger() const {
    // A value outside the integer range is an error, never a wrapped number.
    const qint64 n = AsLargeInt();
    // The range is tested on the 64-bit value before narrowing, so 3000000000 raises an error.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw DataSetError(core::TextoNaoInteiro(QString::number(n)));
    return int(n);
}

qint64 Field::AsLargeInt() const {
    const char* text = nullptr;
    int length = 0;
    if ((m_type == FieldType::Integer || m_type == FieldType::LargeInt) &&
        m_owner->fieldRawText(*this, &text, &length))
        return text ? IntegerFromText(text, length) : 0;
    QVariant made;
    const QVariant& v = valueRef(made);
    if (db::IsNull(v))
        return 0;
    // The field's type picks the conversion. Float and BCD round half to even, so 2.5 reads as 2
    // from either, and a text field that holds no number raises an error instead of reading as 0.
    if (m_type == FieldType::Float)
        return roundToInt64(v.toDouble());
    if (m_type == FieldType::BCD)
        return decimalToInt64(VariantToDecimal(v));
    if (m_type == FieldType::String || m_type == FieldType::Memo)
        return textToInt64(v.toString());
    return v.toLongLong();
}

double Field::AsFloat() const {
    // A number of a fetched row, a decimal's too, is its text read as the nearest double.
    const char* text = nullptr;
    int length = 0;
    if ((m_type == FieldType::Float || m_type == FieldType::BCD) &&
        m_owner->fieldRawText(*this, &text, &length))
        return text ? FloatFromText(text, length) : 0.0;
    QVariant made;
    const QVariant& v = valueRef(made);
    if (db::IsNull(v))
        return 0.0;
    if (IsDecimal(v))
        return v.value<core::Decimal>().ToDouble();
    if (m_type == FieldType::String || m_type == FieldType::Memo)
        return textToDouble(v.toString());
    return v.toDouble();
}

core::Decimal Field::AsBCD() const {
    const char* text = nullptr;
    int length = 0;
    // Only a BCD field takes its digits straight from the raw text. A Float field goes on to
    // VariantToDecimal, and a text field to the reader for typed numbers.
    if (m_type == FieldType::BCD && m_owner->fieldRawText(*this, &text, &length))
        return text ? DecimalFromText(text, length) : core::Decimal();
    QVariant made;
    const QVariant& v = valueRef(made);
    if (db::IsNull(v))
        return {};
    if (m_type == FieldType::String || m_type == FieldType::Memo)
        return textToDecimal(v.toString());
    return VariantToDecimal(v);
}

bool Field::AsBoolean() const {
    QVariant made;
    const QVariant& v = valueRef(made);
    if (db::IsNull(v))
        return false;
    // QVariant's own conversion takes most non-empty texts as true, "N" included, so a String
    // field goes through textToBool, where "N" is false.
    if (m_type == FieldType::String)
        return textToBool(v.toString());
    if (IsDecimal(v))
        return !v.value<core::Decimal>().IsZero();
    return v.toBool();
}

QDateTime Field::AsDateTime() const {
    const char* text = nullptr;
    int length = 0;
    if ((m_type == FieldType::Date || m_type == FieldType::DateTime) &&
        m_owner->fieldRawText(*this, &text, &length))
        return text ? DateTimeFromText(text, length) : QDateTime();
    QVariant made;
    const QVariant& v = valueRef(made);
    if (db::IsNull(v))
        return {};
    // Unreadable text gives an invalid date-time without an error, unlike the number accessors, so
    // callers must test isValid().
    if (v.metaType().id() == QMetaType::QString)
        return parseDateTime(v.toString());
    return v.toDateTime();
}

QByteArray Field::AsBytes() const {
    QVariant made;
    const QVariant& v = valueRef(made);
    if (db::IsNull(v))
        return {};
    // This uses QVariant's toString and not VariantToText, so a Boolean gives "true" where
    // AsString gives "True".
    return v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// A null QVariant in the result means Null. Results must have the type the accessors expect for
// the field: qint64 for both integer types, Decimal for BCD, QDateTime for Date as well as
// DateTime.
QVariant Field::Coerce(const QVariant& v) const {
    if (db::IsNull(v))
        return {};
    const bool isText = v.metaType().id() == QMetaType::QString;
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo: {
        const QString s = VariantToText(v);
        // Only a text of length zero becomes Null. Blanks are data in a text field, whereas the
        // number and date cases below trim them away.
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Integer:
    case FieldType::LargeInt: {
        if (isText)
            return v.toString().trimmed().isEmpty() ? QVariant()
                                                    : QVariant(textToInt64(v.toString().trimmed()));
        // Doubles and decimals are caught before the plain conversion so that they round half to
        // even and are range-checked. The limit is that of 64 bits even for an Integer field:
        // 3000000000 passes here, and AsInteger refuses it on reading.
        if (v.metaType().id() == QMetaType::Double)
            return roundToInt64(v.toDouble());
        if (IsDecimal(v))
            return decimalToInt64(v.value<core::Decimal>());
        return v.toLongLong();
    }
    case FieldType::Float: {
        if (isText)
            return v.toString().trimmed().isEmpty() ? QVariant() : QVariant(textToDouble(v.toString()));
        if (IsDecimal(v))
            return v.value<core::Decimal>().ToDouble();
        return v.toDouble();
    }
    case FieldType::BCD: {
        if (isText && v.toString().trimmed().isEmpty())
            return {};
        const core::Decimal d = isText ? textToDecimal(v.toString()) : VariantToDecimal(v);
        return QVariant::fromValue(scaled(d));
    }
    case FieldType::Boolean:
        return isText ? textToBool(v.toString()) : v.toBool();
    case FieldType::Date:
    case FieldType::DateTime: {
        QDateTime dt;
        if (isText) {
            if (v.toString().trimmed().isEmpty())
                return {};
            dt = parseDateTime(v.toString());
            // Text that matches no format raises an error, so a mistyped date does not silently
            // become Null.
            if (!dt.isValid())
                throw DataSetError(core::TextoNaoData(v.toString()));
        } else if (v.metaType().id() == QMetaType::QDate) {
            dt = QDateTime(v.toDate(), QTime(0, 0));
        } else {
            dt = v.toDateTime();
        }
        // Text has been checked above, so only a non-text value can still be invalid here, and it
        // is stored as Null.
        if (!dt.isValid())
            return {};
        // A Date field drops the time, so 05/03/2024 14:30 is stored as midnight of that day and
        // VariantToText writes it without a time.
        if (m_type == FieldType::Date)
            dt.setTime(QTime(0, 0));
        return dt;
    }
    case FieldType::Blob:
        return v.metaType().id() == QMetaType::QByteArray ? v : QVariant(v.toString().toUtf8());
    case FieldType::Unknown:
        return v;
    }
    return v;
}

void Field::SetValue(const QVariant& v) {
    // Coerce finishes before the dataset is called, so a value it refuses leaves the record
    // untouched.
    m_owner->setFieldValue(*this, Coerce(v));
}
// A value of the field's own type is stored without a conversion through a loose value; any other
// goes through Coerce.
void Field::SetAsString(const QString& v) {
    // A shortcut must store just what Coerce would have stored; here that means an empty text as
    // Null.
    if (m_type == FieldType::String || m_type == FieldType::Memo)
        m_owner->setFieldValue(*this, v.isEmpty() ? QVariant() : QVariant(v));
    else
        SetValue(v);
}
void Field::SetAsInteger(qint64 v) {
    if (m_type == FieldType::Integer || m_type == FieldType::LargeInt)
        m_owner->setFieldValue(*this, QVariant(v));
    else
        SetValue(QVariant(v));
}
void Field::SetAsFloat(double v) {
    if (m_type == FieldType::Float)
        m_owner->setFieldValue(*this, QVariant(v));
    else
        SetValue(QVariant(v));
}
void Field::SetAsBCD(const core::Decimal& v) {
    // Going round Coerce means rounding to the scale here. The other branch passes the value
    // unrounded, because the target type has its own conversion.
    if (m_type == FieldType::BCD)
        m_owner->setFieldValue(*this, QVariant::fromValue(scaled(v)));
    else
        SetValue(QVariant::fromValue(v));
}
void Field::SetAsBoolean(bool v) {
    if (m_type == FieldType::Boolean)
        m_owner->setFieldValue(*this, QVariant(v));
    else
        SetValue(QVariant(v));
}
void Field::SetAsDateTime(const QDateTime& v) {
    // There is no shortcut for DateTime fields: Coerce has to remove the time when the field is a
    // Date. An invalid value clears the field.
    SetValue(v.isValid() ? QVariant(v) : QVariant());
}
void Field::SetAsDate(const QDate& v) {
    SetValue(v.isValid() ? QVariant(QDateTime(v, QTime(0, 0))) : QVariant());
}
void Field::SetAsBytes(const QByteArray& v) {
    // An empty array is stored as Null, so a blob of length zero cannot be told from a missing one
    // after this call.
    SetValue(v.isEmpty() ? QVariant() : QVariant(v));
}
void Field::Clear() {
    m_owner->setFieldValue(*this, QVariant());
}

QVariant Field::OldValue() const {
    return m_owner->fieldOldValue(*this);
}
QVariant Field::NewValue() const {
    return Value();
}
bool Field::Modified() const {
    return m_owner->fieldModified(*this);
}

QString Field::DisplayText() const {
    // Handlers take over completely: DisplayFormat is ignored once there is one, and they also run
    // for Null, with an empty text to start from. The const_cast is needed because the event
    // passes a mutable Field.
    if (OnGetText) {
        QString t = AsString();
        OnGetText(const_cast<Field&>(*this), t, true);
        return t;
    }
    QVariant made;
    const QVariant& v = valueRef(made);
    if (db::IsNull(v))
        return {};
    // A format on a field that is neither a number nor a date has no effect, and control falls
    // through to the plain forms below.
    if (!DisplayFormat.isEmpty()) {
        if (IsNumeric())
            return FormatNumber(DisplayFormat, v);
        if (m_type == FieldType::Date || m_type == FieldType::DateTime)
            return text::FormatDateTime(DisplayFormat, v.toDateTime());
    }
    if (m_type == FieldType::Date)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    // Numbers shown to the user carry the Brazilian decimal comma.
    if (m_type == FieldType::Float)
        return text::FloatToStrBR(v.toDouble());
    if (m_type == FieldType::BCD)
        return text::DecimalToStrBR(VariantToDecimal(v));
    return AsString();
}

// DisplayFormat plays no part here: the text goes into an editor and comes back through SetText,
// and Coerce could not read a number dressed with a mask's extra characters.
QString Field::Text() const {
    if (OnGetText) {
        QString t = AsString();
        OnGetText(const_cast<Field&>(*this), t, false);
        return t;
    }
    if (m_type == FieldType::Date && !IsNull())
        return Value().toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    if (m_type == FieldType::Float && !IsNull())
        return text::FloatToStrBR(AsFloat());
    if (m_type == FieldType::BCD && !IsNull())
        return text::DecimalToStrBR(AsBCD());
    return AsString();
}

// All three markers are filled by one arg() call, in a single pass, so a typed text that itself
// contains "%2" appears as typed. Chained calls would replace it.
TypedTextError::TypedTextError(const QString& text, const Field& field)
    : TypedTextError(QStringLiteral("'%1' não é %2 para o campo %3.")
                         .arg(text,
                              field.DataType() == FieldType::Date || field.DataType() == FieldType::DateTime
                                  ? QStringLiteral("uma data válida")
                                  : QStringLiteral("um valor válido"),
                              field.DisplayLabel()),
                     text, field.DisplayLabel(),
                     field.DataType() == FieldType::Date || field.DataType() == FieldType::DateTime) {}

void Field::SetText(const QString& text) {
    QString stored = text;
    // This runs outside the try, so an exception from a handler reaches the caller as thrown.
    // Without handlers the text goes on unchanged.
    OnSetText(*this, stored);
    // Only the conversion is the typing's fault; the dataset's own refusals pass as they are.
    QVariant value;
    try {
        value = Coerce(stored);
    } catch (const DataSetError&) {
        // The error quotes the text as the handlers left it, which may differ from what was typed.
        // TypedTextError is itself a DataSetError, so callers that catch the base type still
        // receive it.
        throw TypedTextError(stored, *this);
    } catch (const core::DecimalError&) {
        throw TypedTextError(stored, *this);
    }
    m_owner->setFieldValue(*this, std::move(value));
}

} // namespace db
