/*
 * Filters a table by a text of conditions and copies records between datasets. SetFilter reads the
 * text with FilterReader into conditions joined by "and", each a field, an operator and a value
 * already in the field's type, and one handler on OnFilterRecord then has accepts() test the
 * current record against them. CopyRecords matches fields by name and appends the source's rows,
 * removing what it added if a row fails.
 */
#include "platform/db/MemDataSet.h"

#include "platform/db/DatabaseError.h"

namespace db {
namespace {

enum Operator { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

// Reads a filter text into its conditions: (field name, operator, value text) each.
struct FilterReader {
    // The reader only refers to the text, which must outlive it. Each reading method skips leading
    // blanks and leaves pos just after what it read, so the calls must follow the grammar: name,
    // op, value, then conjunction if more text remains.
    const QString& text;
    int pos = 0;

    [[noreturn]] void fail() const { throw DataSetError(QStringLiteral("Invalid filter '%1'").arg(text)); }
    void skipSpaces() {
        while (pos < text.size() && text[pos].isSpace())
            ++pos;
    }
    bool atEnd() {
        skipSpaces();
        return pos >= text.size();
    }
    QString name() {
        skipSpaces();
        const int start = pos;
        while (pos < text.size() && (text[pos].isLetterOrNumber() || text[pos] == QLatin1Char('_')))
            ++pos;
        if (pos == start)
            fail();
        return text.mid(start, pos - start);
    }
    Operator op() {
        skipSpaces();
        const QStringView rest = QStringView(text).mid(pos);
        // Two-character symbols must come first: if "<" were tried before "<=", "Qty<=5" would be
        // read as "<" with the value "=5".
        static const std::pair<const char*, Operator> ops[] = {{"<>", NotEqual},     {"<=", LessEqual},
                                                               {">=", GreaterEqual}, {"=", Equal},
                                                               {"<", Less},          {">", Greater}};
        for (const auto& [symbol, o] : ops)
            if (rest.startsWith(QLatin1String(symbol))) {
                pos += int(qstrlen(symbol));
                return o;
            }
        fail();
    }
    // A 'quoted text' ('' is a quote) or a bare word up to the next blank.
    QString value() {
        skipSpaces();
        if (pos >= text.size())
            fail();
        QString v;
        if (text[pos] == QLatin1Char('\'')) {
            // A doubled quote adds one quote and goes on, so 'it''s' gives it's. A text that ends
            // before the closing quote is an invalid filter.
            for (++pos;; ++pos) {
                if (pos >= text.size())
                    fail();
                if (text[pos] == QLatin1Char('\'')) {
                    if (pos + 1 < text.size() && text[pos + 1] == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        ++pos;
                        continue;
                    }
                    ++pos;
                    return v;
                }
                v += text[pos];
            }
        }
        while (pos < text.size() && !text[pos].isSpace())
            v += text[pos++];
        return v;
    }
    void conjunction() {
        if (name().compare(QLatin1String("and"), Qt::CaseInsensitive) != 0)
            fail();
    }
};

// A value of the filter text in the field's type: numbers are read with '.' as the decimal point.
QVariant filterValue(const Field& f, const QString& text) {
    // For a numeric field '.' is tried first as the decimal point; what Parse cannot read goes to
    // Coerce as typed text. The result takes the field's type, so on an Integer field "Qty = 2.5"
    // compares with 2.
    if (f.IsNumeric())
        if (const auto d = core::Decimal::Parse(text.toStdString()))
            return f.Coerce(QVariant::fromValue(*d));
    return f.Coerce(text);
}

// c is below, at or above zero as the record's value is less than, equal to or greater than the
// condition's; accepts() compares them in that order.
bool holds(int op, int c) {
    switch (op) {
    case Equal:
        return c == 0;
    case NotEqual:
        return c != 0;
    case Less:
        return c < 0;
    case Greater:
        return c > 0;
    case LessEqual:
        return c <= 0;
    default:
        return c >= 0;
    }
}

} // namespace

void MemDataSet::doOpen() {
    // The fields were declared with AddField; the table starts empty.
}

void MemDataSet::EmptyTable() {
    removeAllRecords();
}

void MemDataSet::adjustValue(const Field& f, QVariant& v) const {
    if (f.DataType() != FieldType::String || f.Size() <= 0 || v.typeId() != QMetaType::QString)
        return;
    // With size 5, "abcdefg" is stored as "abcde"; the length counts UTF-16 units. The shortened
    // copy is complete before v is assigned, which matters because text refers into v.
    if (const QString& text = *static_cast<const QString*>(v.constData()); text.size() > f.Size())
        v = QVariant(text.left(f.Size()));
}

void MemDataSet::SetFilter(const QString& text) {
    // Conditions are gathered in a local list, so a text that fails partway leaves the previous
    // filter in force.
    std::vector<Condition> conditions;
    FilterReader reader{text};
    while (!reader.atEnd()) {
        if (!conditions.empty())
            reader.conjunction();
        const Field& f = FieldByName(reader.name());
        const int op = reader.op();
        QVariant value;
        try {
            value = filterValue(f, reader.value());
        } catch (const DataSetError&) {
            reader.fail();
        }
        // The condition keeps a pointer to the field, so the field must live as long as the
        // filter.
        conditions.push_back({&f, op, value});
    }
    m_filter = text;
    m_conditions = std::move(conditions);
    if (m_conditions.empty()) {
        m_filterHandler.Remove();
        m_filterInstalled = false;
    } else if (!m_filterInstalled) {
        // The handler reads m_conditions each time it runs, so a later filter only replaces the
        // list and the handler is installed once.
        m_filterHandler = OnFilterRecord += [this](DataSet&) {
            return accepts();
        };
        m_filterInstalled = true;
    }
    if (Filtered())
        refilter();
}

bool MemDataSet::accepts() const {
    // Value() reads the current record, so the dataset must stand on the row being tested. The
    // first condition that fails decides; an empty list accepts the row.
    for (const Condition& c : m_conditions)
        if (!holds(c.op, CompareFieldValues(c.field->Value(), c.value, c.field->DataType())))
            return false;
    return true;
}

int CopyRecords(DataSet& from, DataSet& to) {
    if (&from == &to)
        throw DataSetError(QStringLiteral("%1: Cannot copy a dataset into itself").arg(to.objectName()));
    from.ensureActive("CopyRecords");
    to.ensureActive("CopyRecords");
    from.CheckBrowseMode();
    from.FetchAll();
    // Pairs of (target field, source field index), by name.
    std::vector<std::pair<Field*, int>> pairs;
    for (int i = 0; i < to.FieldCount(); ++i) {
        Field& target = to.Fields(i);
        if (target.Calculated() || target.ReadOnly)
            continue;
        if (const Field* source = from.FindField(target.FieldName()))
            pairs.emplace_back(&target, source->Index());
    }
    // The target's views redraw once, at the end.
    struct ControlsOff {
        DataSet& ds;
        explicit ControlsOff(DataSet& d)
            : ds(d) {
            ds.DisableControls();
        }
        // Because this is a destructor, the views are enabled again on an exception too, and only
        // after the catch block has removed the appended rows.
        ~ControlsOff() { ds.EnableControls(); }
    } controlsOff(to);
    std::vector<Bookmark> appended;
    try {
        for (int row = 0; row < from.LoadedRowCount(); ++row) {
            to.Append();
            // The bookmark is taken before Post, so a row whose assignment or Post fails is also
            // among those discarded.
            appended.push_back(to.GetBookmark());
            for (const auto& [target, source] : pairs) {
                const QVariant v = from.RowValue(row, source);
                // A Null is not assigned, so the target field keeps whatever Append gave it.
                if (!IsNull(v))
                    target->SetValue(v);
            }
            to.Post();
        }
    } catch (...) {
        // The copy is all or nothing: one failing row removes the earlier ones too, and the error
        // goes on to the caller.
        to.discardRecords(std::move(appended));
        throw;
    }
    return int(appended.size());
}

} // namespace db
