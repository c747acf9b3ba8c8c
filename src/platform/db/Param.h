#pragma once
// Parameters of queries and stored procedures. A parameter's type decides how it is bound.

#include "platform/db/Types.h"

#include <QByteArray>
#include <QDateTime>
#include <deque>

namespace db {

class Param {
public:
    Param() = default;
    Param(QString name, ParamType type = ParamType::Unknown, ParamDirection dir = ParamDirection::Input)
        : m_name(std::move(name))
        , m_type(type)
        , m_direction(dir) {}

    const QString& Name() const { return m_name; }
    ParamType DataType() const { return m_type; }
    void SetDataType(ParamType t) { m_type = t; }
    ParamDirection Direction() const { return m_direction; }
    void SetDirection(ParamDirection d) { m_direction = d; }
    // True once a value (Null included) was assigned.
    bool Bound() const { return m_bound; }

    bool IsNull() const { return db::IsNull(m_value); }
    QVariant Value() const { return m_value; }
    QVariant AsVariant() const { return m_value; }
    QString AsString() const;
    qint64 AsInteger() const;
    core::Chave AsChave() const { return core::Chave(AsInteger()); }
    double AsFloat() const;
    // The exact value (a double gives the shortest decimal that reads back as it).
    core::Decimal AsBCD() const;
    core::Decimal AsCurrency() const { return AsBCD(); }
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBlob() const;

    void SetAsString(const QString& v);
    void SetAsInteger(qint64 v);
    void SetAsChave(core::Chave v) { SetAsInteger(v.valor()); }
    // A double binds as the shortest decimal that reads back as it; a decimal binds exactly.
    void SetAsFloat(double v);
    void SetAsBCD(const core::Decimal& v);
    void SetAsCurrency(const core::Decimal& v) { SetAsBCD(v); }
    void SetAsBoolean(bool v);
    void SetAsDate(const QDate& v);
    void SetAsDateTime(const QDateTime& v);
    void SetAsBlob(const QByteArray& v);
    // Takes the type from the variant (an invalid QVariant is Null and keeps the type).
    void SetValue(const QVariant& v);
    // Assigns the value converted to the parameter's own type (text when it has none).
    void SetTypedValue(const QVariant& v);
    void SetAsVariant(const QVariant& v) { SetValue(v); }
    void Clear();

private:
    QString m_name;
    ParamType m_type = ParamType::Unknown;
    ParamDirection m_direction = ParamDirection::Input;
    QVariant m_value;
    bool m_bound = false;
};

// Parameters by name (case-insensitive). References stay valid while the list is not rebuilt.
class Params {
public:
    int Count() const { return int(m_items.size()); }
    Param& operator[](int i) { return m_items.at(i); }
    const Param& operator[](int i) const { return m_items.at(i); }
    Param* FindParam(const QString& name);
    const Param* FindParam(const QString& name) const;
    // Throws DataSetError "Parameter 'NAME' not found" when absent.
    Param& ParamByName(const QString& name);
    Param& CreateParam(ParamType type, const QString& name, ParamDirection dir = ParamDirection::Input);
    void Clear() { m_items.clear(); }
    // Rebuilds the list with these names, keeping the type and value of names already present.
    void Rebuild(const QStringList& names);

private:
    std::deque<Param> m_items;
};

// The parameter type that carries a field's values (Unknown for an unknown field type).
ParamType ParamTypeOfField(FieldType type);

// "SCHEMA.PKG.ROUTINE" -> "schema_pkg.routine"; "SCHEMA.ROUTINE" -> "schema.routine" (lower case).
QString MapRoutineName(const QString& name);

} // namespace db
