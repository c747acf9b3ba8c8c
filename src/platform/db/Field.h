#pragma once
// One column of a dataset, read and written through the current record.

#include "platform/core/Event.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Types.h"

#include <QByteArray>
#include <QDateTime>

namespace db {

class DataSet;
class Field;

// A presentation text of a field: its display format or its edit mask. Assigning another text
// tells the open dataset's controls and grids, which show the value again with it, so a format
// set after the controls have read the field (in AfterOpen, or later) is seen at once.
class FieldFormat {
public:
    explicit FieldFormat(Field& field)
        : m_field(field) {}
    FieldFormat(const FieldFormat&) = delete;
    FieldFormat& operator=(const FieldFormat& other) { return *this = other.m_text; }
    FieldFormat& operator=(const QString& text);

    operator const QString&() const { return m_text; }
    const QString& Text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    void clear() { *this = QString(); }

private:
    Field& m_field;
    QString m_text;
};

class Field {
public:
    Field(DataSet* owner, QString name, FieldType type, int size, FieldKind kind);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    DataSet* Owner() const { return m_owner; }
    const QString& FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    FieldKind Kind() const { return m_kind; }
    bool Calculated() const { return m_kind == FieldKind::Calculated; }
    int Size() const { return m_size; }
    int Index() const { return m_index; }
    bool IsBlob() const { return m_type == FieldType::Memo || m_type == FieldType::Blob; }
    bool IsNumeric() const;
    // A numeric column's declared precision and scale (numeric(15,2): 15 and 2), as the row
    // description gives them; 0 for an unbounded numeric or any other type. A decimal set into a
    // field with a scale is rounded to it, halves away from zero as the database rounds, so the
    // record holds what the column will store; integer columns and those of scale 0 are left alone.
    int Precision() const { return m_precision; }
    int Scale() const { return m_scale; }
    void SetPrecision(int precision, int scale);

    // Reading (Null reads as "", 0, false or an invalid date-time).
    bool IsNull() const;
    QVariant Value() const;
    QVariant AsVariant() const { return Value(); }
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    // The record key the field holds (0, "no record", for Null).
    core::Chave AsChave() const { return core::Chave(AsLargeInt()); }
    double AsFloat() const;
    // The exact value (a double field gives the shortest decimal that reads back as it). The two
    // names are one accessor: a currency value keeps every decimal it has.
    core::Decimal AsBCD() const;
    core::Decimal AsCurrency() const { return AsBCD(); }
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QDate AsDate() const { return AsDateTime().date(); }
    QByteArray AsBytes() const;

    // Writing: the dataset must be in edit or insert state (or computing calculated fields).
    // OnValidate runs before the value is stored (a refusal keeps the old value), OnChange after.
    // An empty text is stored as Null.
    void SetValue(const QVariant& v);
    void SetAsVariant(const QVariant& v) { SetValue(v); }
    void SetAsString(const QString& v);
    void SetAsInteger(qint64 v);
    void SetAsChave(core::Chave v) { SetAsInteger(v.valor()); }
    void SetAsFloat(double v);
    void SetAsBCD(const core::Decimal& v);
    void SetAsCurrency(const core::Decimal& v) { SetAsBCD(v); }
    void SetAsBoolean(bool v);
    void SetAsDateTime(const QDateTime& v);
    void SetAsDate(const QDate& v);
    void SetAsBytes(const QByteArray& v);
    void Clear();

    // Value of the record before this edit (as read from the database or last confirmed), and now.
    QVariant OldValue() const;
    QVariant NewValue() const;
    // Assigned since the current edit or insert began.
    bool Modified() const;

    // Text for display (OnGetText, else DisplayFormat, else AsString) and for editing.
    QString DisplayText() const;
    QString Text() const;
    // Writes typed text, as OnSetText leaves it, converted to the field's type; a text the type
    // cannot hold raises TypedTextError.
    void SetText(const QString& text);

    // Presentation, used by grids and data-aware controls.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void SetDisplayLabel(const QString& v) { m_displayLabel = v; }
    FieldFormat DisplayFormat{*this};
    FieldFormat EditMask{*this};
    int DisplayWidth = 0;
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    Qt::Alignment Alignment = Qt::AlignLeft;

    // Events, each a list of handlers run in the order they were added (see core::Event).
    // OnValidate: every validator runs; the first refusal (exception) keeps the old value.
    core::Event<void(Field&)> OnChange;
    core::Event<void(Field&)> OnValidate;
    // OnGetText: the text starts as AsString(); each handler receives the text the previous one
    // left and may change it. `displayText` is false for the text offered for editing.
    core::Event<void(Field&, QString& text, bool displayText)> OnGetText;
    // OnSetText: the typed text passes through each handler in turn, which may change it (or throw
    // to refuse it); the field stores the text the last one left.
    core::Event<void(Field&, QString& text)> OnSetText;

    // Converts a value to this field's storage type (throws DataSetError when it cannot).
    QVariant Coerce(const QVariant& v) const;

private:
    friend class DataSet;
    friend class FieldFormat;
    void formatChanged();
    // A decimal rounded to the field's scale (halves away from zero); as it is without a scale.
    core::Decimal scaled(const core::Decimal& d) const;
    // The current value without a copy where the dataset holds it; else made into `made`.
    const QVariant& valueRef(QVariant& made) const;

    DataSet* m_owner;
    QString m_name;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    int m_index = -1;
    int m_precision = 0;
    int m_scale = 0;
    bool m_persistent = false;
    QString m_displayLabel;
};

// Typed text that the field's type cannot hold (letters in a number, a day that does not exist).
// Message() names the text and the field's DisplayLabel in Portuguese; the data-aware controls
// give it in the session's language.
class TypedTextError : public DataSetError {
public:
    TypedTextError(const QString& message, QString text, QString label, bool date)
        : DataSetError(message)
        , Text(std::move(text))
        , Label(std::move(label))
        , Date(date) {}
    TypedTextError(const QString& text, const Field& field);
    QString Text;
    QString Label;
    bool Date = false;
};

// Text form of a value as the dataset layer writes it: numbers with '.' (decimals without
// trailing zeros), dates "dd/mm/yyyy" (with " hh:mm:ss" when the time is not midnight).
QString VariantToText(const QVariant& v);

// A value read as a decimal: a decimal as it is, integers and Booleans, a double as the shortest
// decimal that reads back as it, '.' text; anything else raises DataSetError.
core::Decimal VariantToDecimal(const QVariant& v);

// A number value formatted with a mask (text::FormatFloat): an exact decimal keeps every digit,
// anything else is read as a double.
QString FormatNumber(const QString& mask, const QVariant& v);

} // namespace db
