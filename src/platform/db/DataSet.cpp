#include "platform/db/DataSet.h"
#include "platform/db/HeldNotices.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet_p.h"
#include "platform/db/PgValue.h"
#include "platform/db/UnitOfWork.h"

#include <QMetaMethod>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace db {

namespace detail {

int compareValues(const QVariant& a, const QVariant& b, FieldType type) {
    const bool an = IsNull(a), bn = IsNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::BCD: {
        const auto x = core::DecimalFromVariant(a), y = core::DecimalFromVariant(b);
        if (!x || !y)
            return x ? 1 : -1; // a key that is no number matches no value
        return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Boolean:
        return int(a.toBool()) - int(b.toBool());
    default:
        if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
            return QString::compare(*static_cast<const QString*>(a.constData()),
                                    *static_cast<const QString*>(b.constData()), Qt::CaseSensitive);
        return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    }
}

} // namespace detail

namespace {

const QVariant kNullValue;

const QVariant* valueAt(const QVector<QVariant>& values, int i) {
    return i >= 0 && i < values.size() ? &values.at(i) : &kNullValue;
}

} // namespace

// The dataset as a unit of work first touched it: the edit state, and each record and the record
// order kept just before the unit first changed them (copy on write).
struct DataSet::Journal {
    const UnitOfWork* work = nullptr;
    bool valid = true; // false once the dataset closed inside the unit: nothing is left to put back
    DataSetState state = DataSetState::Browse;
    QVector<QVariant> buffer;
    QVector<bool> assigned;
    bool modified = false;
    Record* pendingInsert = nullptr;
    quint64 currentId = 0;
    struct Kept {
        UpdateStatus status = UpdateStatus::Unmodified;
        std::unique_ptr<RecordValues> values;
    };
    std::unordered_map<Record*, Kept> records;
    std::optional<std::vector<Record*>> order;
    std::unordered_set<Record*> created; // added inside the unit

    void invalidate() {
        valid = false;
        records.clear();
        order.reset();
        created.clear();
        pendingInsert = nullptr;
    }
};

int CompareFieldValues(const QVariant& a, const QVariant& b, FieldType type) {
    return detail::compareValues(a, b, type);
}

DataSet::DataSet(QObject* parent)
    : QObject(parent) {}

// ---------------------------------------------------------------- fields

size_t FieldNameHash::operator()(const QString& name) const noexcept {
    // FNV-1a over the case-folded text: names that compare equal without regard to case hash alike.
    size_t h = 1469598103934665603ull;
    for (const QChar c : name) {
        char16_t u = c.unicode();
        if (u < 0x80) {
            if (u >= u'A' && u <= u'Z')
                u = char16_t(u + (u'a' - u'A'));
        } else {
            u = c.toCaseFolded().unicode();
        }
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

Field* DataSet::FindField(const QString& name) const {
    const auto found = m_fieldByName.find(name);
    return found == m_fieldByName.end() ? nullptr : found->second;
}

Field& DataSet::FieldByName(const QString& name) const {
    if (Field* f = FindField(name))
        return *f;
    throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
}

quint64 DataSet::newFieldsStamp() {
    static std::atomic<quint64> last{0};
    return ++last;
}

Field& DataSet::pushField(std::unique_ptr<Field> f) {
    m_indexKeysKnown = false;
    m_fieldsStamp = newFieldsStamp();
    f->m_index = int(m_fields.size());
    m_fieldByName.try_emplace(f->FieldName(), f.get());
    m_fields.push_back(std::move(f));
    return *m_fields.back();
}

void DataSet::indexFields() {
    m_indexKeysKnown = false;
    m_fieldsStamp = newFieldsStamp();
    m_fieldByName.clear();
    for (int i = 0; i < int(m_fields.size()); ++i) {
        m_fields[size_t(i)]->m_index = i;
        m_fieldByName.try_emplace(m_fields[size_t(i)]->FieldName(), m_fields[size_t(i)].get());
    }
}

Field& DataSet::AddField(const QString& name, FieldType type, int size, FieldKind kind) {
    if (Active())
        throw DataSetError(
            QStringLiteral("%1: Cannot add field '%2' to an open dataset").arg(objectName(), name));
    if (FindField(name))
        throw DataSetError(QStringLiteral("%1: Duplicate field name '%2'").arg(objectName(), name));
    auto f = std::make_unique<Field>(this, name, type, size, kind);
    f->m_persistent = true;
    return pushField(std::move(f));
}

void DataSet::indexPool() {
    m_poolNamed = false;
    m_fieldByName.clear();
    for (size_t i = 0; i < m_fieldPool.size(); ++i)
        if (m_fieldPool[i] && m_fieldPool[i]->Kind() == FieldKind::Data)
            m_poolByName.try_emplace(m_fieldPool[i]->FieldName(), i);
}

bool DataSet::keepFields(const std::vector<FieldType>& types, const std::vector<int>& sizes,
                         const std::function<bool(const Field&, int)>& named) {
    const size_t count = types.size();
    if (!m_poolNamed || !m_fields.empty() || m_fieldPool.size() < count)
        return false;
    for (size_t i = 0; i < m_fieldPool.size(); ++i) {
        const Field* f = m_fieldPool[i].get();
        if (!f || (i < count ? f->Kind() != FieldKind::Data || !named(*f, int(i)) : !f->m_persistent))
            return false;
    }
    // The same fields in the same places: each is found by its name as it was, and the list of fields
    // is the same unless a column's type or size is not its field's.
    m_poolNamed = false;
    m_fields = std::move(m_fieldPool);
    m_fieldPool.clear();
    for (size_t i = 0; i < count; ++i)
        if (Field& f = *m_fields[i]; !f.m_persistent && (f.m_type != types[i] || f.m_size != sizes[i])) {
            f.m_type = types[i];
            f.m_size = sizes[i];
            m_fieldsStamp = newFieldsStamp();
        }
    return true;
}

Field& DataSet::declareField(const QString& name, FieldType type, int size) {
    if (m_poolNamed)
        indexPool();
    // A field of the last opening of this name is taken again, with its settings.
    if (const auto kept = m_poolByName.empty() ? m_poolByName.end() : m_poolByName.find(name);
        kept != m_poolByName.end()) {
        std::unique_ptr<Field> f = std::move(m_fieldPool[kept->second]);
        m_poolByName.erase(kept);
        if (!f->m_persistent) {
            f->m_type = type;
            f->m_size = size;
        }
        return pushField(std::move(f));
    }
    // A repeated column name gets a suffix: ID, ID_1, ID_2.
    QString unique = name;
    for (int n = 1; FindField(unique); ++n)
        unique = name + QStringLiteral("_%1").arg(n);
    return pushField(std::make_unique<Field>(this, unique, type, size, FieldKind::Data));
}

// ---------------------------------------------------------------- open / close

void DataSet::Open() {
    if (Active())
        return;
    fire(BeforeOpen);
    load();
    // Opened inside a unit of work, its rows may hold what the unit's rollback undoes: the rollback
    // reads them again.
    if (Connection* c = Database(); c && c->CurrentWork()) {
        touch();
        if (!m_journals.empty())
            m_journals.back()->invalidate();
    }
    notifyState();
    notifyLayout();
    fire(AfterOpen);
    if (!m_view.empty())
        fire(AfterScroll);
}

void DataSet::refreshRows() {
    ensureActive("Refresh");
    // Inside a unit of work the rows read now may hold what its rollback undoes: the rollback reads
    // them again.
    touch();
    for (auto& j : m_journals)
        j->invalidate();
    const bool browsing = m_state == DataSetState::Browse;
    doClose();
    m_buffer.clear();
    m_assigned.clear();
    m_pendingInsert = nullptr;
    m_modified = false;
    try {
        load();
    } catch (...) {
        // Closed, as a reopening that failed leaves it.
        m_buffer.clear();
        m_bof = m_eof = true;
        notifyState();
        notifyLayout();
        throw;
    }
    if (!browsing)
        notifyState();
    notifyLayout();
    if (!m_view.empty())
        fire(AfterScroll);
}

bool DataSet::refreshValues(const DataSet& source, const QString& keyFields, const QString& sameFields) {
    ensureActive("RefreshValues");
    if (!source.Active() || m_state != DataSetState::Browse || m_pendingInsert || UpdatesPending() ||
        !m_allFetched || !source.m_allFetched || m_filtered || !m_indexFieldNames.isEmpty() ||
        m_records.size() != source.m_records.size())
        return false;
    const int columns = int(m_rawTypes.size());
    const int sourceColumns = int(source.m_rawTypes.size());
    // Each data field of the source goes, as the server's text, into the data field of its name: a
    // column of the rows held, of the same type (-1: the held value stays).
    std::vector<int> from(size_t(columns), -1);
    for (int j = 0; j < source.FieldCount(); ++j) {
        const Field& read = source.Fields(j);
        if (read.Kind() != FieldKind::Data)
            continue;
        const Field* f = FindField(read.FieldName());
        if (!f || f->Kind() != FieldKind::Data || f->DataType() != read.DataType() || f->Index() >= columns ||
            j >= sourceColumns || m_rawTypes[size_t(f->Index())] != source.m_rawTypes[size_t(j)] ||
            from[size_t(f->Index())] >= 0)
            return false;
        from[size_t(f->Index())] = j;
    }
    // The fields compared: each names a column of both (a name either lacks is a mismatch too).
    std::vector<std::pair<int, int>> compared;
    for (const QString& names : {keyFields, sameFields})
        for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const Field* held = FindField(n.trimmed());
            const Field* read = source.FindField(n.trimmed());
            if (!held || !read || held->Index() >= columns || read->Index() >= sourceColumns)
                return false;
            compared.emplace_back(held->Index(), read->Index());
        }
    const auto textOf = [](const Record* r, int column, int* length) -> const char* {
        return r->raw.block->value(r->raw.row, column, length);
    };
    const auto same = [&](const Record* held, int i, const Record* read, int j) {
        if (held->raw.block && (!held->values || held->values->cur.isEmpty())) {
            int la = 0, lb = 0;
            const char* a = textOf(held, i, &la);
            const char* b = textOf(read, j, &lb);
            return (a == nullptr) == (b == nullptr) && la == lb && (!a || std::memcmp(a, b, size_t(la)) == 0);
        }
        return detail::compareValues(currentValue(held, i), source.rawValue(read->raw, j),
                                     m_fields[size_t(i)]->DataType()) == 0;
    };
    qsizetype bytes = 0;
    int rows = 0;
    for (size_t k = 0; k < m_records.size(); ++k) {
        const Record* held = m_records[k];
        const Record* read = source.m_records[k];
        if (held->status != UpdateStatus::Unmodified || read->values || !read->raw.block ||
            (held->raw.block && held->raw.block->columns() != columns))
            return false;
        for (const auto& [i, j] : compared)
            if (!same(held, i, read, j))
                return false;
        if (!held->raw.block)
            continue;
        ++rows;
        for (int c = 0; c < columns; ++c) {
            int length = 0;
            if (from[size_t(c)] >= 0)
                textOf(read, from[size_t(c)], &length);
            else
                textOf(held, c, &length);
            bytes += length;
        }
    }
    if (bytes > RawBlock::kMaxBytes)
        return false;

    // The current record's fields that change (controls showing the others need not load them again),
    // and the calculated ones.
    std::vector<Field*> changed;
    if (const Record* r = current()) {
        const size_t k = size_t(std::find(m_records.begin(), m_records.end(), r) - m_records.begin());
        for (int c = 0; c < columns && k < m_records.size(); ++c)
            if (from[size_t(c)] >= 0 && !same(r, c, source.m_records[k], from[size_t(c)]))
                changed.push_back(m_fields[size_t(c)].get());
        for (const auto& f : m_fields)
            if (f->Calculated())
                changed.push_back(f.get());
    }

    // From here nothing fails but a calculated field's handler. Inside a unit of work the values read
    // now may hold what its rollback undoes: the rollback reads the rows again.
    touch();
    for (auto& j : m_journals)
        j->invalidate();
    auto block = std::make_unique<RawBlock>(columns, rows, bytes);
    int row = 0;
    for (size_t k = 0; k < m_records.size(); ++k) {
        Record* held = m_records[k];
        const Record* read = source.m_records[k];
        if (held->raw.block) {
            for (int c = 0; c < columns; ++c) {
                int length = 0;
                const char* t =
                    from[size_t(c)] >= 0 ? textOf(read, from[size_t(c)], &length) : textOf(held, c, &length);
                if (t)
                    block->appendValue(t, length);
                else
                    block->appendNull();
            }
            held->raw = RawRow{block.get(), row++};
        }
        // Values the record holds itself (a row posted) take the new ones too.
        if (held->values)
            for (QVector<QVariant>* v : {&held->values->cur, &held->values->orig})
                if (!v->isEmpty())
                    for (int c = 0; c < columns; ++c)
                        if (from[size_t(c)] >= 0)
                            (*v)[c] = source.rawValue(read->raw, from[size_t(c)]);
    }
    m_blocks.clear();
    m_blocks.push_back(std::move(block));
    // A calculated field's handler may still refuse: the views then hear of every row anew.
    if (hasCalculatedFields()) {
        try {
            for (Record* r : m_records)
                calcRecord(r);
        } catch (...) {
            notifyLayout();
            throw;
        }
    }
    notifyValues(changed);
    return true;
}

void DataSet::load() {
    clearRecords();
    m_view.clear();
    m_cur = -1;
    m_allFetched = true;
    // Fields of an earlier opening are reused by name (their settings and handlers stay); the
    // source declares its columns in order, then the remaining persistent fields follow.
    m_fieldPool = std::move(m_fields);
    m_fields.clear();
    m_indexKeysKnown = false;
    m_poolByName.clear();
    // The pool's names are indexed at the first field declared (indexPool); a source that takes the
    // fields again as they stand (keepFields) finds them by the names they had.
    m_poolNamed = true;
    try {
        m_state = DataSetState::Browse; // appendRow needs an open dataset
        doOpen();
        if (m_poolNamed) {
            // Nothing declared: no field is found by name but those that follow.
            m_poolNamed = false;
            m_fieldByName.clear();
            m_fieldsStamp = newFieldsStamp();
        }
        // An order is of the whole result: a sorted dataset reads every row before showing one.
        if (!m_indexFieldNames.isEmpty())
            while (!m_allFetched)
                m_allFetched = !doFetchMore();
    } catch (...) {
        m_state = DataSetState::Inactive;
        m_poolNamed = false;
        clearRecords();
        m_view.clear();
        for (auto& f : m_fieldPool)
            if (f)
                m_fields.push_back(std::move(f));
        m_fieldPool.clear();
        m_poolByName.clear();
        indexFields();
        throw;
    }
    // The fields the source declared are numbered and found by name already; persistent fields it
    // did not declare follow them.
    const size_t declared = m_fields.size();
    for (auto& f : m_fieldPool)
        if (f && f->m_persistent)
            m_fields.push_back(std::move(f));
    m_fieldPool.clear();
    m_poolByName.clear();
    if (m_fields.size() != declared)
        indexFields();
    for (auto& r : m_records) {
        // Values given by the source cover the fields it declared; persistent ones follow.
        if (r->values)
            for (QVector<QVariant>* v : {&r->values->cur, &r->values->orig})
                if (!v->isEmpty())
                    v->resize(int(m_fields.size()));
        calcRecord(r);
    }
    rebuildView();
    m_cur = m_view.empty() ? -1 : 0;
    if (m_view.empty())
        fetchNext(); // the first rows may all have been filtered out
    m_bof = true;
    m_eof = m_view.empty();
}

void DataSet::Close() {
    if (!Active())
        return;
    fire(BeforeClose);
    // Its records go now: a unit of work that touched it has nothing left to put back.
    for (auto& j : m_journals)
        j->invalidate();
    doClose();
    clearRecords();
    m_view.clear();
    m_buffer.clear();
    m_assigned.clear();
    m_pendingInsert = nullptr;
    m_modified = false;
    m_cur = -1;
    m_bof = m_eof = true;
    m_state = DataSetState::Inactive;
    notifyState();
    notifyLayout();
    fire(AfterClose);
}

void DataSet::appendRow(QVector<QVariant> values) {
    Record* r = newRecord();
    values.resize(int(m_fields.size()));
    r->values = std::make_unique<RecordValues>();
    r->values->orig = values;
    r->values->cur = std::move(values);
    addRecord(r);
}

void DataSet::appendRawBlock(std::unique_ptr<RawBlock> block) {
    const RawBlock* b = block.get();
    m_blocks.push_back(std::move(block));
    // The first rows of an opening get records of one chunk, and the lists room for a block's rows at
    // once (growing as push_back grows them).
    if (m_recordChunks.empty())
        m_chunkSize = (std::clamp(b->rows(), 16, 4096) + 1) / 2;
    const auto makeRoom = [n = size_t(b->rows())](std::vector<Record*>& list) {
        if (list.capacity() < list.size() + n)
            list.reserve(std::max(list.size() + n, 2 * list.capacity()));
    };
    makeRoom(m_records);
    const bool joinView = m_cur >= 0;
    if (joinView)
        makeRoom(m_view);
    // Without calculated fields' or filter's handlers every row joins the lists as it is.
    const bool plain = !runsCalcFields() && !runsFilter();
    for (int row = 0, rows = b->rows(); row < rows; ++row) {
        Record* r = newRecord();
        r->raw = RawRow{b, row};
        if (!plain) {
            addRecord(r);
            continue;
        }
        m_records.push_back(r);
        if (joinView)
            m_view.push_back(r);
    }
}

DataSet::Record* DataSet::newRecord() {
    // Records are made in chunks, larger as the dataset grows, and live until it closes.
    if (m_recordChunks.empty() || m_chunkUsed == m_chunkSize) {
        m_chunkSize = std::clamp(m_chunkSize * 2, 16, 4096);
        m_recordChunks.push_back(std::make_unique<Record[]>(size_t(m_chunkSize)));
        m_chunkUsed = 0;
    }
    Record* r = &m_recordChunks.back()[size_t(m_chunkUsed++)];
    r->id = m_nextId++;
    return r;
}

void DataSet::clearRecords() {
    m_records.clear();
    m_recordChunks.clear();
    m_chunkSize = m_chunkUsed = 0;
    m_blocks.clear();
}

void DataSet::addRecord(Record* r) {
    m_records.push_back(r);
    // Rows arriving after the opening (incremental fetch) join the view at once.
    if (m_cur >= 0) {
        calcRecord(r);
        if (passesFilter(r))
            m_view.push_back(r);
    }
}

// ---------------------------------------------------------------- record values

QVariant DataSet::rawValue(const RawRow& raw, int i) const {
    if (!raw.block || i >= raw.block->columns() || i >= int(m_rawTypes.size()))
        return {};
    int length = 0;
    const char* text = raw.block->value(raw.row, i, &length);
    if (!text)
        return {};
    const FieldType type = m_rawTypes[size_t(i)];
    QVariant v = ValueFromText(text, length, type);
    // A persistent field of another type gets the value in its own type.
    const Field& f = *m_fields[size_t(i)];
    if (f.DataType() == type)
        return v;
    return f.Coerce(v);
}

const QVariant* DataSet::storedValue(const Record* r, int i) const {
    if (i < 0 || i >= int(m_fields.size()))
        return &kNullValue;
    const bool calculated = m_fields[size_t(i)]->Calculated();
    if (r->values) {
        if (!r->values->cur.isEmpty())
            return valueAt(r->values->cur, i);
        if (calculated)
            return valueAt(r->values->calc, i);
    }
    return calculated ? &kNullValue : nullptr;
}

QVariant DataSet::currentValue(const Record* r, int i) const {
    if (const QVariant* v = storedValue(r, i))
        return *v;
    return rawValue(r->raw, i);
}

QVariant DataSet::oldValue(const Record* r, int i) const {
    if (r->status == UpdateStatus::Inserted || i < 0 || i >= int(m_fields.size()))
        return {};
    if (r->values && !r->values->orig.isEmpty())
        return r->values->orig.value(i);
    return m_fields[size_t(i)]->Calculated() ? QVariant() : rawValue(r->raw, i);
}

QVector<QVariant> DataSet::currentValues(const Record* r) const {
    if (r->values && !r->values->cur.isEmpty())
        return r->values->cur;
    QVector<QVariant> v(int(m_fields.size()));
    for (int i = 0; i < v.size(); ++i)
        v[i] = currentValue(r, i);
    return v;
}

DataSet::RecordValues& DataSet::valuesOf(Record* r) {
    if (!r->values)
        r->values = std::make_unique<RecordValues>();
    return *r->values;
}

DataSet::RowChange DataSet::changeOf(const Record* r, UpdateKind kind) const {
    return RowChange{kind, r, nullptr};
}

QVariant DataSet::changeValue(const RowChange& change, int field, bool old) const {
    if (old)
        return oldValue(change.record, field);
    return change.cur ? change.cur->value(field) : currentValue(change.record, field);
}

bool DataSet::changeOldText(const RowChange& change, int field, const char** text, int* length) const {
    const Record* r = change.record;
    if (!r || r->status == UpdateStatus::Inserted || (r->values && !r->values->orig.isEmpty()) || field < 0 ||
        field >= int(m_fields.size()) || !r->raw.block || field >= r->raw.block->columns() ||
        field >= int(m_rawTypes.size()))
        return false;
    const Field& f = *m_fields[size_t(field)];
    if (f.Calculated() || f.DataType() != m_rawTypes[size_t(field)])
        return false;
    *text = r->raw.block->value(r->raw.row, field, length);
    return true;
}

// ---------------------------------------------------------------- fetching

bool DataSet::fetchNext() {
    if (m_allFetched || !Active())
        return false;
    const size_t before = m_view.size();
    const bool sawCursor = m_cur >= 0;
    // A block whose rows the filter rejects adds nothing: read on until a row shows or none is left.
    while (m_view.size() == before && !m_allFetched) {
        const size_t beforeRecords = m_records.size();
        if (!doFetchMore())
            m_allFetched = true;
        if (!sawCursor) {
            // The view was empty: the new rows were not added by appendRow.
            for (size_t i = beforeRecords; i < m_records.size(); ++i) {
                Record* r = m_records[i];
                calcRecord(r);
                if (passesFilter(r))
                    m_view.push_back(r);
            }
        }
    }
    if (!m_indexFieldNames.isEmpty())
        rebuildView();
    if (!sawCursor && !m_view.empty()) {
        // Rows arriving in an empty view: the first one becomes the current record.
        m_cur = 0;
        m_bof = true;
        m_eof = false;
    }
    if (m_view.size() != before)
        notifyLayout();
    return m_view.size() != before;
}

void DataSet::FetchMore() {
    fetchNext();
}

void DataSet::FetchAll() {
    while (!m_allFetched && Active())
        fetchNext();
}

// ---------------------------------------------------------------- navigation

DataSet::Record* DataSet::current() const {
    if (m_cur < 0 || m_cur >= int(m_view.size()))
        return nullptr;
    return m_view[m_cur];
}

void DataSet::ensureActive(const char* op) const {
    if (!Active())
        throw DataSetError(QStringLiteral("%1: Cannot perform this operation on a closed dataset (%2)")
                               .arg(objectName(), QLatin1String(op)));
}

void DataSet::setCursor(int row, bool fireScroll) {
    m_cur = row;
    notifyScroll();
    if (fireScroll)
        fire(AfterScroll);
}

void DataSet::First() {
    ensureActive("First");
    CheckBrowseMode();
    fire(BeforeScroll);
    if (m_view.empty())
        fetchNext();
    m_bof = true;
    m_eof = m_view.empty();
    setCursor(m_view.empty() ? -1 : 0, true);
}

void DataSet::Last() {
    ensureActive("Last");
    CheckBrowseMode();
    fire(BeforeScroll);
    FetchAll();
    m_eof = true;
    m_bof = m_view.empty();
    setCursor(int(m_view.size()) - 1, true);
}

int DataSet::MoveBy(int distance) {
    ensureActive("MoveBy");
    CheckBrowseMode();
    fire(BeforeScroll);
    int moved = 0;
    m_bof = m_eof = false;
    while (distance > 0) {
        const bool fromNoRecord = m_view.empty();
        if (m_cur + 1 < int(m_view.size()) || fetchNext()) {
            if (!fromNoRecord) // rows fetched into an empty view start on the first one
                ++m_cur;
            ++moved;
            --distance;
        } else {
            m_eof = true;
            break;
        }
    }
    while (distance < 0) {
        if (m_cur > 0) {
            --m_cur;
            --moved;
            ++distance;
        } else {
            m_bof = true;
            break;
        }
    }
    if (m_view.empty())
        m_bof = m_eof = true;
    if (moved > 0 && !m_allFetched && m_cur % kReadOnRows == 0)
        doReadOn();
    setCursor(m_cur, true);
    return moved;
}

void DataSet::Next() {
    MoveBy(1);
}
void DataSet::Prior() {
    MoveBy(-1);
}

bool DataSet::IsEmpty() const {
    return m_view.empty();
}

int DataSet::RecordCount() {
    if (!Active())
        return 0;
    FetchAll();
    return int(m_view.size());
}

int DataSet::RecNo() const {
    return m_cur + 1;
}

void DataSet::SetRecNo(int recNo) {
    ensureActive("RecNo");
    while (recNo > int(m_view.size()) && fetchNext()) {
    }
    if (recNo < 1 || recNo > int(m_view.size()))
        return;
    SetCurrentRow(recNo - 1);
}

void DataSet::SetCurrentRow(int row) {
    ensureActive("SetCurrentRow");
    if (row == m_cur)
        return;
    // The row names a record of the view as it is now; posting the current record may move the
    // records (an index order), so that record is found again after the post.
    const quint64 alvo = row >= 0 && row < int(m_view.size()) ? m_view[row]->id : 0;
    CheckBrowseMode();
    row = alvo ? indexOfRecord(alvo) : -1;
    if (row < 0)
        return;
    if (row == m_cur && current() && current()->id == alvo)
        return;
    fire(BeforeScroll);
    m_bof = m_eof = false;
    setCursor(row, true);
}

bool DataSet::matches(const QVariant& value, const QVariant& key, FieldType type,
                      LocateOptions options) const {
    if (IsNull(key) || IsNull(value))
        return IsNull(key) && IsNull(value);
    if (type == FieldType::String || type == FieldType::Memo || key.metaType().id() == QMetaType::QString) {
        const QString v = VariantToText(value), k = VariantToText(key);
        const Qt::CaseSensitivity cs =
            options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options.testFlag(LocateOption::PartialKey))
            return v.startsWith(k, cs);
        if (type == FieldType::String || type == FieldType::Memo)
            return v.compare(k, cs) == 0;
    }
    return detail::compareValues(value, key, type) == 0;
}

bool DataSet::Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options) {
    ensureActive("Locate");
    CheckBrowseMode();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<Field*> fields;
    for (const QString& n : names)
        fields.push_back(&FieldByName(n.trimmed()));
    QVariantList keys;
    if (fields.size() == 1)
        keys << keyValues;
    else
        keys = keyValues.toList();
    if (keys.size() != int(fields.size()))
        throw DataSetError(QStringLiteral("%1: Locate needs one value per field").arg(objectName()));
    for (int row = 0;; ++row) {
        if (row >= int(m_view.size()) && !fetchNext())
            return false;
        if (row >= int(m_view.size()))
            return false;
        const Record* r = m_view[row];
        bool ok = true;
        for (size_t i = 0; i < fields.size() && ok; ++i)
            ok = matches(currentValue(r, fields[i]->Index()), keys[int(i)], fields[i]->DataType(), options);
        if (ok) {
            fire(BeforeScroll);
            m_bof = m_eof = false;
            setCursor(row, true);
            return true;
        }
    }
}

// ---------------------------------------------------------------- bookmarks

Bookmark DataSet::GetBookmark() const {
    const Record* r = current();
    return r ? r->id : 0;
}

int DataSet::indexOfRecord(quint64 id) const {
    for (int i = 0; i < int(m_view.size()); ++i)
        if (m_view[i]->id == id)
            return i;
    return -1;
}

bool DataSet::BookmarkValid(Bookmark b) const {
    return b != 0 && indexOfRecord(b) >= 0;
}

void DataSet::GotoBookmark(Bookmark b) {
    ensureActive("GotoBookmark");
    CheckBrowseMode();
    const int row = indexOfRecord(b);
    if (row < 0)
        throw DataSetError(QStringLiteral("%1: Record not found").arg(objectName()));
    fire(BeforeScroll);
    m_bof = m_eof = false;
    setCursor(row, true);
}

// ---------------------------------------------------------------- editing

void DataSet::Edit() {
    ensureActive("Edit");
    touch();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (m_view.empty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (m_readOnly)
        throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    fire(BeforeEdit);
    m_buffer = currentValues(current());
    m_assigned = QVector<bool>(int(m_fields.size()), false);
    m_modified = false;
    m_state = DataSetState::Edit;
    notifyState();
    fire(AfterEdit);
}

void DataSet::insertPending(bool append) {
    keepOrder();
    Record* r = newRecord();
    journalCreated(r);
    r->status = UpdateStatus::Inserted;
    r->values = std::make_unique<RecordValues>();
    r->values->cur = QVector<QVariant>(int(m_fields.size()));
    int row;
    if (append || m_view.empty()) {
        m_records.push_back(r);
        row = int(m_view.size());
    } else {
        // Before the current record, in the view and in the record order that applying follows.
        Record* here = current();
        m_records.insert(std::find(m_records.begin(), m_records.end(), here), r);
        row = m_cur;
    }
    m_view.insert(m_view.begin() + row, r);
    m_pendingInsert = r;
    m_cur = row;
}

void DataSet::Insert() {
    beginInsert(false);
}

void DataSet::Append() {
    beginInsert(true);
}

void DataSet::beginInsert(bool append) {
    ensureActive(append ? "Append" : "Insert");
    touch();
    CheckBrowseMode();
    if (m_readOnly)
        throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    fire(BeforeInsert);
    fire(BeforeScroll);
    if (append)
        FetchAll();
    insertPending(append);
    m_buffer = QVector<QVariant>(int(m_fields.size()));
    m_assigned = QVector<bool>(int(m_fields.size()), false);
    m_state = DataSetState::Insert;
    if (append)
        m_eof = true;
    notifyLayout();
    try {
        fire(OnNewRecord);
    } catch (...) {
        eraseRecord(m_pendingInsert);
        m_pendingInsert = nullptr;
        m_state = DataSetState::Browse;
        m_cur = std::min(m_cur, int(m_view.size()) - 1);
        notifyLayout();
        notifyState();
        throw;
    }
    // Defaults set by OnNewRecord do not count as the user's changes.
    m_modified = false;
    notifyState();
    fire(AfterInsert);
    fire(AfterScroll);
}

void DataSet::Post() {
    ensureActive("Post");
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    touch();
    updateRecord();
    fire(BeforePost);
    for (const auto& f : m_fields) {
        if (f->Required && f->Kind() == FieldKind::Data && IsNull(m_buffer.value(f->Index())))
            throw DataSetError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
    }
    Record* r = current();
    const bool inserting = m_state == DataSetState::Insert;
    keepRecord(r);
    if (writesImmediately() && !m_cachedUpdates) {
        // Written at once: a failure leaves the record in edit or insert state with the typed values.
        RowChange change = changeOf(r, inserting ? UpdateKind::Insert : UpdateKind::Modify);
        change.cur = &m_buffer;
        doApply(change);
        valuesOf(r) = RecordValues{m_buffer, m_buffer, {}};
        r->status = UpdateStatus::Unmodified;
    } else if (m_cachedUpdates) {
        RecordValues& v = valuesOf(r);
        v.cur = m_buffer;
        v.calc.clear();
        if (r->status == UpdateStatus::Unmodified)
            r->status = UpdateStatus::Modified;
    } else {
        valuesOf(r) = RecordValues{m_buffer, m_buffer, {}};
        r->status = UpdateStatus::Unmodified;
    }
    calcRecord(r);
    finishEdit();
    if (!m_indexFieldNames.isEmpty()) {
        // The record takes its place in the order (the first one when it left the filter).
        placeInOrder(r);
        notifyLayout();
        notifyScroll();
    }
    notifyRow(m_cur);
    notifyState();
    fire(AfterPost);
}

void DataSet::finishEdit() {
    m_pendingInsert = nullptr;
    m_buffer.clear();
    m_assigned.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
}

void DataSet::eraseRecord(Record* rec) {
    keepOrder();
    keepRecord(rec);
    auto vit = std::find(m_view.begin(), m_view.end(), rec);
    if (vit != m_view.end())
        m_view.erase(vit);
    auto it = std::find(m_records.begin(), m_records.end(), rec);
    if (it != m_records.end())
        m_records.erase(it);
    rec->values.reset(); // the record's place stays until the dataset closes; its values go now
}

void DataSet::Cancel() {
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    touch();
    fire(BeforeCancel);
    const bool inserting = m_state == DataSetState::Insert;
    if (inserting)
        fire(BeforeScroll);
    if (inserting && m_pendingInsert) {
        eraseRecord(m_pendingInsert);
        m_cur = std::min(m_cur, int(m_view.size()) - 1);
    }
    finishEdit();
    if (inserting)
        notifyLayout();
    else
        notifyRow(m_cur);
    notifyState();
    fire(AfterCancel);
    if (inserting)
        fire(AfterScroll);
}

void DataSet::Delete() {
    ensureActive("Delete");
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (m_view.empty())
        throw DataSetError(
            QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
    if (m_readOnly)
        throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    touch();
    fire(BeforeDelete);
    fire(BeforeScroll);
    Record* r = current();
    keepRecord(r);
    if (m_state == DataSetState::Edit)
        finishEdit();
    if (m_cachedUpdates) {
        if (r->status == UpdateStatus::Inserted) {
            eraseRecord(r);
        } else {
            r->status = UpdateStatus::Deleted;
            m_view.erase(m_view.begin() + m_cur);
        }
    } else {
        if (writesImmediately())
            doApply(changeOf(r, UpdateKind::Delete));
        eraseRecord(r);
    }
    m_cur = std::min(m_cur, int(m_view.size()) - 1);
    if (m_view.empty())
        m_bof = m_eof = true;
    notifyLayout();
    notifyState();
    fire(AfterDelete);
    fire(AfterScroll);
}

void DataSet::CheckBrowseMode() {
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    updateRecord();
    if (m_modified)
        Post();
    else
        Cancel();
}

// ---------------------------------------------------------------- field access

const QVariant* DataSet::heldValue(const Field& f, const Record*& fetched) const {
    const int i = f.Index();
    if (m_context) {
        // While calculating into the edit buffer every field reads the buffer; into a record, the
        // calculated fields read the values being set.
        if (m_calcTarget && (f.Calculated() || m_calcTarget == &m_buffer))
            return valueAt(*m_calcTarget, i);
        fetched = m_context;
        return storedValue(m_context, i);
    }
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return valueAt(m_buffer, i);
    fetched = current();
    return fetched ? storedValue(fetched, i) : &kNullValue;
}

const QVariant* DataSet::fieldValueRef(const Field& f) const {
    const Record* fetched = nullptr;
    return heldValue(f, fetched);
}

QVariant DataSet::fieldValue(const Field& f) const {
    const Record* fetched = nullptr;
    if (const QVariant* v = heldValue(f, fetched))
        return *v;
    return rawValue(fetched->raw, f.Index());
}

bool DataSet::fieldRawText(const Field& f, const char** text, int* length) const {
    // A fetched row's column read in the column's own type; a record's values, once it holds them,
    // are read from there.
    const size_t i = size_t(f.Index());
    if (m_context || m_state != DataSetState::Browse || m_cur < 0 || size_t(m_cur) >= m_view.size() ||
        i >= m_rawTypes.size() || f.DataType() != m_rawTypes[i] || f.Calculated())
        return false;
    const Record* r = m_view[size_t(m_cur)];
    const RawBlock* block = r->raw.block;
    if (!block || int(i) >= block->columns() || (r->values && !r->values->cur.isEmpty()))
        return false;
    *text = block->value(r->raw.row, int(i), length);
    return true;
}

QVariant DataSet::fieldOldValue(const Field& f) const {
    const Record* r = m_context ? m_context : current();
    return r ? oldValue(r, f.Index()) : QVariant();
}

bool DataSet::fieldModified(const Field& f) const {
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return false;
    return m_assigned.value(f.Index());
}

void DataSet::setFieldValue(Field& f, QVariant v) {
    const int i = f.Index();
    if (m_state == DataSetState::CalcFields && m_calcTarget) {
        if (!f.Calculated())
            throw DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(f.FieldName()));
        (*m_calcTarget)[i] = std::move(v);
        return;
    }
    if (f.Calculated())
        throw DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(f.FieldName()));
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    if (f.ReadOnly)
        throw DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(f.FieldName()));
    touch();
    adjustValue(f, v);
    // The new value takes the old one's place; the old one is kept aside for a refusal.
    QVariant& slot = m_buffer[i];
    slot.swap(v);
    // The validators read the new value through the field; a refusal restores the old one.
    if (!f.OnValidate.IsEmpty()) {
        try {
            f.OnValidate(f);
        } catch (...) {
            m_buffer[i] = std::move(v);
            throw;
        }
    }
    m_assigned[i] = true;
    m_modified = true;
    if (runsCalcFields())
        calcRecord(current(), &m_buffer);
    notifyField(f);
    f.OnChange(f);
}

bool DataSet::hasCalculatedFields() const {
    return std::any_of(m_fields.begin(), m_fields.end(), [](const auto& f) { return f->Calculated(); });
}

void DataSet::calcRecord(Record* r) {
    if (!r || !runsCalcFields() || !hasCalculatedFields())
        return;
    RecordValues& v = valuesOf(r);
    QVector<QVariant>* target = v.cur.isEmpty() ? &v.calc : &v.cur;
    target->resize(int(m_fields.size()));
    calcRecord(r, target);
}

void DataSet::calcRecord(Record* r, QVector<QVariant>* target) {
    if (!r || !runsCalcFields())
        return;
    bool any = false;
    for (const auto& f : m_fields)
        if (f->Calculated()) {
            any = true;
            (*target)[f->Index()] = QVariant();
        }
    if (!any)
        return;
    Record* savedCtx = m_context;
    QVector<QVariant>* savedTarget = m_calcTarget;
    m_context = r;
    m_calcTarget = target;
    {
        detail::ContextScope scope(m_state, DataSetState::CalcFields);
        try {
            OnCalcFields(*this);
        } catch (...) {
            m_context = savedCtx;
            m_calcTarget = savedTarget;
            throw;
        }
    }
    m_context = savedCtx;
    m_calcTarget = savedTarget;
}

// ---------------------------------------------------------------- observers

namespace {

// What a hold (HeldNotices) kept back of a dataset's notices.
struct Retidas {
    int holds = 0;       // holds open
    bool ending = false; // the outermost hold is ending: EnableControls tells what it kept
    bool layout = false; // rows added, removed, reordered or read again
    bool scroll = false; // the current record moved
    bool state = false;  // the state changed
    bool values = false; // stored or current values changed
    std::vector<Field*> formats;
    int row = -1;            // the current record when the hold began
    QVector<QVariant> start; // its values then
    bool Nothing() const { return !layout && !scroll && !state && !values && formats.empty(); }
};

// Never destroyed: a dataset may outlive the program's statics.
std::unordered_map<const DataSet*, Retidas>& retidas() {
    static auto* r = new std::unordered_map<const DataSet*, Retidas>;
    return *r;
}

Retidas* retidasDe(const DataSet* ds) {
    auto& r = retidas();
    if (r.empty())
        return nullptr;
    const auto it = r.find(ds);
    return it == r.end() ? nullptr : &it->second;
}

bool mesmoValor(const QVariant& a, const QVariant& b) {
    if (IsNull(a) || IsNull(b))
        return IsNull(a) && IsNull(b);
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

DataSet::~DataSet() {
    retidas().erase(this);
}

HeldNotices::HeldNotices(DataSet& ds)
    : m_ds(&ds) {
    if (ds.Active())
        ds.Observers({DataNotice::UpdateRecord});
    Retidas& r = retidas()[&ds];
    if (r.holds++ == 0 && ds.Active() && ds.CurrentRow() >= 0) {
        r.row = ds.CurrentRow();
        r.start.reserve(ds.FieldCount());
        for (int i = 0; i < ds.FieldCount(); ++i)
            r.start.push_back(ds.Fields(i).Value());
    }
    ds.DisableControls();
}

HeldNotices::~HeldNotices() {
    if (!m_ds)
        return;
    Retidas* r = retidasDe(m_ds);
    const bool ultima = r && --r->holds == 0;
    if (ultima)
        r->ending = true;
    m_ds->EnableControls(); // takes what was held when it ends the last hold
    // Still there when an outer DisableControls holds the notices: that one tells them.
    if (ultima)
        retidas().erase(m_ds.data());
}

void DataSet::DisableControls() {
    ++m_disableCount;
}

void DataSet::EnableControls() {
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    Retidas* held = retidasDe(this);
    if (!held || !held->ending) {
        notifyLayout();
        notifyScroll();
        return;
    }
    const Retidas r = std::move(*held);
    retidas().erase(this);
    if (r.Nothing())
        return;
    if (r.layout || r.scroll || !Active() || m_cur != r.row || r.start.size() != FieldCount()) {
        notifyLayout();
        notifyScroll();
    } else if (r.values) {
        std::vector<Field*> changed;
        for (int i = 0; i < FieldCount(); ++i)
            if (!mesmoValor(Fields(i).Value(), r.start[i]))
                changed.push_back(&Fields(i));
        notifyValues(changed);
    }
    for (Field* f : r.formats)
        notifyFormat(*f);
    if (r.state)
        notifyState();
}

// Each notice: the signal first (view refreshes, which cannot fail), then the observers by direct
// call, whose refusals reach the caller of the operation.

void DataSet::notifyLayout() {
    if (m_disableCount) {
        if (Retidas* r = retidasDe(this))
            r->layout = true;
        return;
    }
    emit layoutChanged();
    Observers({DataNotice::Layout});
}

void DataSet::notifyScroll() {
    if (m_disableCount) {
        if (Retidas* r = retidasDe(this))
            r->scroll = true;
        return;
    }
    // A move costs the signal's emission only once something listens to it.
    if (m_scrollHeard)
        emit scrolled();
    Observers({DataNotice::Scroll});
}

void DataSet::connectNotify(const QMetaMethod& signal) {
    static const QMetaMethod scroll = QMetaMethod::fromSignal(&DataSet::scrolled);
    if (signal == scroll)
        m_scrollHeard = true;
    QObject::connectNotify(signal);
}

void DataSet::notifyState() {
    if (m_disableCount) {
        if (Retidas* r = retidasDe(this))
            r->state = true;
        return;
    }
    emit stateChanged();
    Observers({DataNotice::State});
}

void DataSet::notifyRow(int row) {
    if (row < 0)
        return;
    if (m_disableCount) {
        if (Retidas* r = retidasDe(this))
            r->values = true;
        return;
    }
    emit rowChanged(row);
    Observers({DataNotice::Row, nullptr, row});
}

void DataSet::notifyValues(const std::vector<Field*>& current) {
    if (m_disableCount) {
        if (Retidas* r = retidasDe(this))
            r->values = true;
        return;
    }
    emit valuesChanged();
    Observers({DataNotice::Values, nullptr, -1, &current});
}

void DataSet::notifyField(Field& f) {
    if (m_disableCount) {
        if (Retidas* r = retidasDe(this))
            r->values = true;
        return;
    }
    // Until a receiver connects, a value set sends no signal.
    static const QMetaMethod sinal = QMetaMethod::fromSignal(&DataSet::fieldChanged);
    if (isSignalConnected(sinal))
        emit fieldChanged(&f);
    Observers({DataNotice::FieldChange, &f});
}

void DataSet::notifyFormat(Field& f) {
    if (m_disableCount) {
        if (Retidas* r = retidasDe(this))
            r->formats.push_back(&f);
        return;
    }
    Observers({DataNotice::Format, &f});
}

void DataSet::updateRecord() {
    Observers({DataNotice::UpdateRecord});
}

} // namespace db
