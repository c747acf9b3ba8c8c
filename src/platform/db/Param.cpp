/*
 * Holds each parameter's value in one QVariant beside a type and a bound flag, and converts on the
 * way in and out. The typed setters write all three together; SetValue picks the setter from the
 * variant's own type, SetTypedValue from the type the parameter already has. The readers convert
 * whatever is held, whichever setter stored it. A query's parameter list is rebuilt when its SQL
 * text changes, and binding raises an error for a parameter that was never assigned, so values
 * must be set or cleared before the query runs.
 */
#include "platform/db/Param.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"

namespace db {

QString Param::AsString() const {
    return VariantToText(m_value);
}
// Null reads as 0, the same as a stored 0: callers that must tell them apart check IsNull first.
qint64 Param::AsInteger() const {
    return IsNull() ? 0 : m_value.toLongLong();
}
double Param::AsFloat() const {
    return IsNull() ? 0.0 : m_value.toDouble();
}
core::Decimal Param::AsBCD() const {
    return IsNull() ? core::Decimal() : VariantToDecimal(m_value);
}
bool Param::AsBoolean() const {
    return !IsNull() && m_value.toBool();
}
QDateTime Param::AsDateTime() const {
    return IsNull() ? QDateTime() : m_value.toDateTime();
}
QByteArray Param::AsBlob() const {
    return IsNull() ? QByteArray() : m_value.toByteArray();
}

void Param::SetAsString(const QString& v) {
    m_type = ParamType::String;
    m_value = v;
    m_bound = true;
}

void Param::SetAsInteger(qint64 v) {
    m_type = ParamType::Integer;
    m_value = v;
    m_bound = true;
}

void Param::SetAsFloat(double v) {
    m_type = ParamType::Float;
    m_value = v;
    m_bound = true;
}

void Param::SetAsBCD(const core::Decimal& v) {
    m_type = ParamType::BCD;
    m_value = QVariant::fromValue(v);
    m_bound = true;
}

void Param::SetAsBoolean(bool v) {
    m_type = ParamType::Boolean;
    m_value = v;
    m_bound = true;
}

void Param::SetAsDate(const QDate& v) {
    m_type = ParamType::Date;
    // Stored as midnight of the day, so AsDateTime reads it like any date-time. An invalid date
    // becomes a bound Null that still has the Date type.
    m_value = v.isValid() ? QVariant(QDateTime(v, QTime(0, 0))) : QVariant();
    m_bound = true;
}

void Param::SetAsDateTime(const QDateTime& v) {
    m_type = ParamType::DateTime;
    m_value = v.isValid() ? QVariant(v) : QVariant();
    m_bound = true;
}

void Param::SetAsBlob(const QByteArray& v) {
    m_type = ParamType::Blob;
    m_value = v;
    m_bound = true;
}

void Param::SetValue(const QVariant& v) {
    if (db::IsNull(v)) {
        Clear();
        return;
    }
    // Tested before the switch: a decimal is a custom metatype with no case there, and would end
    // up as text in the default branch.
    if (IsDecimal(v)) {
        SetAsBCD(v.value<core::Decimal>());
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        SetAsInteger(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        SetAsFloat(v.toDouble());
        break;
    case QMetaType::Bool:
        SetAsBoolean(v.toBool());
        break;
    case QMetaType::QDate:
        SetAsDate(v.toDate());
        break;
    case QMetaType::QDateTime:
        SetAsDateTime(v.toDateTime());
        break;
    case QMetaType::QByteArray:
        SetAsBlob(v.toByteArray());
        break;
    default:
        SetAsString(v.toString());
        break;
    }
}

void Param::SetTypedValue(const QVariant& v) {
    if (db::IsNull(v)) {
        Clear();
        return;
    }
    switch (m_type) {
    case ParamType::Integer:
        // A decimal rounds half to even: 2.5 gives 2 and 3.5 gives 4.
        SetAsInteger(IsDecimal(v) ? v.value<core::Decimal>().ToInt64(core::RoundingMode::HalfEven)
                                  : v.toLongLong());
        break;
    // A decimal turns the parameter's type into BCD, so the next SetTypedValue takes the BCD
    // branch.
    case ParamType::Float:
        // Both bind as numeric: a decimal keeps its exact digits.
        if (IsDecimal(v))
            SetAsBCD(v.value<core::Decimal>());
        else
            SetAsFloat(v.toDouble());
        break;
    case ParamType::BCD:
        SetAsBCD(VariantToDecimal(v));
        break;
    case ParamType::Boolean:
        SetAsBoolean(v.toBool());
        break;
    case ParamType::Date:
        // The time of day is dropped: 14:30 on a day is stored as 00:00 of that day.
        SetAsDate(v.toDateTime().date());
        break;
    case ParamType::DateTime:
        SetAsDateTime(v.toDateTime());
        break;
    case ParamType::Blob:
        SetAsBlob(v.toByteArray());
        break;
    case ParamType::String:
    // An untyped parameter becomes String here and stays so for later calls.
    case ParamType::Unknown:
        SetAsString(VariantToText(v));
        break;
    }
}

ParamType ParamTypeOfField(FieldType type) {
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return ParamType::String;
    case FieldType::Integer:
    case FieldType::LargeInt:
        return ParamType::Integer;
    case FieldType::Float:
        return ParamType::Float;
    case FieldType::BCD:
        return ParamType::BCD;
    case FieldType::Boolean:
        return ParamType::Boolean;
    case FieldType::Date:
        return ParamType::Date;
    case FieldType::DateTime:
        return ParamType::DateTime;
    case FieldType::Blob:
        return ParamType::Blob;
    case FieldType::Unknown:
        break;
    }
    return ParamType::Unknown;
}

// Null counts as an assigned value: the parameter then binds as Null instead of raising an error.
// The type is kept.
void Param::Clear() {
    m_value = QVariant();
    m_bound = true;
}

Param* Params::FindParam(const QString& name) {
    for (Param& p : m_items)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const Param* Params::FindParam(const QString& name) const {
    return const_cast<Params*>(this)->FindParam(name);
}

Param& Params::ParamByName(const QString& name) {
    if (Param* p = FindParam(name))
        return *p;
    throw DataSetError(QStringLiteral("Parameter '%1' not found").arg(name));
}

Param& Params::CreateParam(ParamType type, const QString& name, ParamDirection dir) {
    // Appending to a deque leaves references to earlier parameters valid. Names are not checked
    // for duplicates; FindParam returns the first match.
    m_items.emplace_back(name, type, dir);
    return m_items.back();
}

void Params::Rebuild(const QStringList& names) {
    std::deque<Param> next;
    for (const QString& n : names) {
        if (const Param* old = FindParam(n)) {
            Param p = *old;
            // An unbound parameter takes the new text's spelling of the name; a bound one is
            // copied whole, old spelling included. Lookups ignore case, so both are found.
            next.push_back(Param(n, p.DataType(), p.Direction()));
            if (p.Bound()) {
                next.back() = p;
            }
        } else {
            next.emplace_back(n);
        }
    }
    // Parameters absent from the new names are dropped, and pointers or references taken before
    // this point no longer hold.
    m_items.swap(next);
}

QString MapRoutineName(const QString& name) {
    const QStringList parts = name.trimmed().toLower().split(QLatin1Char('.'));
    if (parts.size() == 3)
        return parts[0] + QLatin1Char('_') + parts[1] + QLatin1Char('.') + parts[2];
    // Other part counts are only trimmed and lower-cased. Four parts keep three dots, which
    // ExecProc rejects as an invalid routine name.
    return parts.join(QLatin1Char('.'));
}

} // namespace db
