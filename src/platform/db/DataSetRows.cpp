/*
 * Keeps the record list and the rows shown from it in step. m_records holds the records in their
 * own order, deleted ones included until their change is settled; m_view points to those that pass
 * the filter, sorted by the index fields, and m_cur is a row in it. Cached changes live as a
 * status on the record until they are committed or cancelled. Committing, cancelling and
 * discarding call touch before they alter records, so that a unit of work's journal takes the
 * earlier state first.
 */
#include "platform/db/DataSet.h"

#include "platform/db/DataSet_p.h"

#include <algorithm>

namespace db {

// ---------------------------------------------------------------- cached updates

void DataSet::SetCachedUpdates(bool on) {
    if (on == m_cachedUpdates)
        return;
    if (!on && UpdatesPending())
        throw DataSetError(QStringLiteral("%1: Cached updates are still pending").arg(objectName()));
    m_cachedUpdates = on;
}

// An insert still being entered does not count, whatever its status, so it does not stop cached
// updates from being switched off.
bool DataSet::UpdatesPending() const {
    for (const auto& r : m_records)
        if (r->status != UpdateStatus::Unmodified && r != m_pendingInsert)
            return true;
    return false;
}

UpdateStatus DataSet::GetUpdateStatus() const {
    const Record* r = current();
    return r ? r->status : UpdateStatus::Unmodified;
}

// Sends deletes first, then modifications and inserts in record order, so that an insert can reuse
// a key freed by a delete. Records A inserted, B deleted and C modified go out as B, A, C. The
// statuses are not reset here but in CommitUpdates.
void DataSet::ApplyUpdates() {
    ensureActive("ApplyUpdates");
    if (!m_cachedUpdates)
        throw DataSetError(QStringLiteral("%1: Cached updates not enabled").arg(objectName()));
    // Comes before CheckBrowseMode, which may end an open edit: the journal has to hold the state
    // and buffer from before that.
    touch();
    CheckBrowseMode();
    std::vector<RowChange> changes;
    for (const auto& r : m_records)
        if (r->status == UpdateStatus::Deleted)
            changes.push_back(changeOf(r, UpdateKind::Delete));
    for (const auto& r : m_records) {
        if (r->status == UpdateStatus::Modified)
            changes.push_back(changeOf(r, UpdateKind::Modify));
        else if (r->status == UpdateStatus::Inserted)
            changes.push_back(changeOf(r, UpdateKind::Insert));
    }
    if (!changes.empty())
        doApplyUpdates(changes);
}

void DataSet::doApplyUpdates(const std::vector<RowChange>& changes) {
    for (const RowChange& c : changes)
        doApply(c);
}

void DataSet::CommitUpdates() {
    if (!Active())
        return;
    touch();
    // Status and values must be kept before the steps below overwrite them. keepOrder copies the
    // list at most once per journal, and not at all when no record has changed.
    if (journal()) {
        for (Record* r : m_records)
            if (r->status != UpdateStatus::Unmodified && r != m_pendingInsert) {
                keepOrder();
                keepRecord(r);
            }
    }
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                   [](const auto& r) { return r->status == UpdateStatus::Deleted; }),
                    m_records.end());
    for (auto& r : m_records) {
        if (r == m_pendingInsert)
            continue;
        if (r->values && !r->values->cur.isEmpty())
            r->values->orig = r->values->cur;
        r->status = UpdateStatus::Unmodified;
    }
}

// Undoes the pending changes in memory: inserted records leave the list, modified ones get their
// original values back, and deleted ones become Unmodified, so rebuildView shows them again.
void DataSet::CancelUpdates() {
    if (!Active())
        return;
    touch();
    if (journal()) {
        for (Record* r : m_records)
            if (r->status != UpdateStatus::Unmodified) {
                keepOrder();
                keepRecord(r);
            }
    }
    Cancel();
    const Record* cur = current();
    const quint64 keep = cur ? cur->id : 0;
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                   [](const auto& r) { return r->status == UpdateStatus::Inserted; }),
                    m_records.end());
    for (auto& r : m_records) {
        if (r->status != UpdateStatus::Unmodified) {
            if (r->values)
                r->values->cur = r->values->orig; // empty again for a fetched row: its text is current
            r->status = UpdateStatus::Unmodified;
            calcRecord(r);
        }
    }
    m_view.clear(); // the erased records must not be looked at again
    rebuildView();
    const int row = indexOfRecord(keep);
    m_cur = row >= 0 ? row : (m_view.empty() ? -1 : std::min(std::max(m_cur, 0), int(m_view.size()) - 1));
    notifyLayout();
    notifyScroll();
}

// ---------------------------------------------------------------- filter and order

bool DataSet::passesFilter(Record* r) {
    if (!runsFilter() || r == m_pendingInsert)
        return true;
    Record* saved = m_context;
    // The handler reads its fields through the dataset, so r must be the context record while it
    // runs. The context is put back by hand on both ways out, the state by ContextScope.
    m_context = r;
    bool ok = false;
    {
        detail::ContextScope scope(m_state, DataSetState::Filter);
        try {
            ok = OnFilterRecord.Accepts(*this);
        } catch (...) {
            m_context = saved;
            throw;
        }
    }
    m_context = saved;
    return ok;
}

// The cursor stays on its record if that is still shown; otherwise it goes to the first row, or to
// -1 in an empty view. Notices, m_bof and m_eof are left to the caller.
void DataSet::rebuildView() {
    const Record* cur = current();
    const quint64 keep = cur ? cur->id : 0;
    m_view.clear();
    m_view.reserve(m_records.size());
    for (auto& r : m_records)
        if (r->status != UpdateStatus::Deleted && passesFilter(r))
            m_view.push_back(r);
    if (!m_indexFieldNames.isEmpty()) {
        const std::vector<const Field*>& keys = indexKeys();
        // Each record's keys are read once, not at every comparison.
        const size_t width = keys.size();
        // One flat table, row after row: with two keys, the second key of row 1 is at 1 * 2 + 1 =
        // 3.
        std::vector<QVariant> values(m_view.size() * width);
        for (size_t row = 0; row < m_view.size(); ++row)
            for (size_t k = 0; k < width; ++k)
                values[row * width + k] = currentValue(m_view[row], keys[k]->Index());
        std::vector<size_t> order(m_view.size());
        for (size_t row = 0; row < order.size(); ++row)
            order[row] = row;
        // Sorts row numbers, so the key table need not move. The sort is stable and leaves equal
        // keys in record order: keys B, A, B give 1, 0, 2.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            for (size_t k = 0; k < width; ++k) {
                const int c =
                    detail::compareValues(values[a * width + k], values[b * width + k], keys[k]->DataType());
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
        std::vector<Record*> sorted(m_view.size());
        for (size_t row = 0; row < order.size(); ++row)
            sorted[row] = m_view[order[row]];
        m_view = std::move(sorted);
    }
    const int row = keep ? indexOfRecord(keep) : -1;
    m_cur = row >= 0 ? row : (m_view.empty() ? -1 : 0);
}

void DataSet::SetFiltered(bool on) {
    if (m_filtered == on)
        return;
    m_filtered = on;
    refilter();
}

void DataSet::refilter() {
    if (!Active())
        return;
    CheckBrowseMode();
    rebuildView();
    notifyLayout();
    First();
}

// Moves one changed record to its place without a full sort. It must be the record at m_cur, whose
// row is erased first, and the rest of the view must already be in order.
void DataSet::placeInOrder(Record* r) {
    m_view.erase(m_view.begin() + m_cur);
    if (!passesFilter(r)) {
        m_cur = m_view.empty() ? -1 : 0;
        return;
    }
    const std::vector<const Field*>& keys = indexKeys();
    std::vector<QVariant> mine;
    for (const Field* k : keys)
        mine.push_back(currentValue(r, k->Index()));
    // The other record's keys against this one's, read where the record holds them.
    const auto compare = [&](const Record* other) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int i = keys[k]->Index();
            const QVariant* held = storedValue(other, i);
            if (const int c = detail::compareValues(held ? *held : rawValue(other->raw, i), mine[k],
                                                    keys[k]->DataType()))
                return c;
        }
        return 0;
    };
    // Binary search in the view, which is in order: the first record whose keys come after this
    // one's (upper), or do not come before them.
    const auto bound = [&](bool upper) {
        size_t lo = 0, hi = m_view.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            const int c = compare(m_view[mid]);
            if (c < 0 || (upper && c == 0))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    // For keys 10, 20, 20, 30 and a new 20 this is 3. Without index fields all records compare
    // equal and it is the end of the view.
    size_t row = bound(true);
    // Among equal keys the records keep their record order, as a full sort leaves them; an appended
    // record (the last one) goes after them without a look at the others.
    if (r != m_records.back() && row > 0 && compare(m_view[row - 1]) == 0) {
        // The equal records fill rows first to row - 1, in that example 1 and 2. r goes after
        // those that precede it in m_records: if one does, at row 2.
        const size_t first = bound(false);
        std::vector<const Record*> equal(m_view.begin() + first, m_view.begin() + row);
        // Address order serves only the lookup below; std::less gives a total order even for
        // unrelated pointers.
        std::sort(equal.begin(), equal.end(), std::less<>());
        size_t before = 0;
        for (const Record* rec : m_records) {
            if (rec == r)
                break;
            before += std::binary_search(equal.begin(), equal.end(), rec, std::less<>()) ? 1 : 0;
        }
        row = first + before;
    }
    m_view.insert(m_view.begin() + row, r);
    m_cur = int(row);
}

// Names are looked up on first use and cached; "City; Name;" gives two keys. The list is built
// aside, so an exception from FieldByName leaves the flag unset.
const std::vector<const Field*>& DataSet::indexKeys() const {
    if (!m_indexKeysKnown) {
        std::vector<const Field*> keys;
        for (const QString& n : m_indexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            keys.push_back(&FieldByName(n.trimmed()));
        m_indexKeys = std::move(keys);
        m_indexKeysKnown = true;
    }
    return m_indexKeys;
}

// Takes the records out of both lists without marking them Deleted, so ApplyUpdates sends nothing
// for them.
void DataSet::discardRecords(std::vector<Bookmark> marks) {
    touch();
    keepOrder();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        finishEdit();
        notifyState();
    }
    std::sort(marks.begin(), marks.end());
    const auto marked = [&](const Record* r) {
        return std::binary_search(marks.begin(), marks.end(), r->id);
    };
    const Record* cur = current();
    // Read before the erase. It is 0 if the current record is itself discarded; the cursor then
    // goes to the last remaining row, or to -1 if there is none.
    const quint64 keep = cur && !marked(cur) ? cur->id : 0;
    std::erase_if(m_view, marked);
    std::erase_if(m_records, [&](Record* r) {
        if (!marked(r))
            return false;
        r->values.reset(); // its place stays until the dataset closes
        return true;
    });
    const int row = keep ? indexOfRecord(keep) : -1;
    m_cur = row >= 0 ? row : int(m_view.size()) - 1;
    if (m_view.empty())
        m_bof = m_eof = true;
    notifyLayout();
    notifyScroll();
}

// Invalid journals make restoreJournal close and reopen the dataset rather than put records back.
void DataSet::removeAllRecords() {
    if (!Active())
        return;
    Cancel();
    // Its records go now: a unit of work that touched it has nothing left to put back.
    for (auto& j : m_journals)
        j->invalidate();
    clearRecords();
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    notifyLayout();
    notifyScroll();
}

void DataSet::SetIndexFieldNames(const QString& names) {
    m_indexFieldNames = names;
    m_indexKeysKnown = false;
    if (!Active())
        return;
    CheckBrowseMode();
    // Rows not fetched yet would be missing from the sorted view.
    FetchAll();
    rebuildView();
    notifyLayout();
    notifyScroll();
}

// ---------------------------------------------------------------- grid access

QVariant DataSet::RowValue(int row, int fieldIndex) const {
    if (row < 0 || row >= int(m_view.size()))
        return {};
    // During an edit the new values are in the buffer, not yet in the record.
    if (row == m_cur && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return m_buffer.value(fieldIndex);
    return currentValue(m_view[row], fieldIndex);
}

QString DataSet::RowDisplayText(int row, int fieldIndex) const {
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return {};
    if (row == m_cur)
        return m_fields[fieldIndex]->DisplayText();
    // The field formats the context record, so another row is lent to it for the call and the old
    // context is put back even if formatting throws.
    auto* self = const_cast<DataSet*>(this);
    Record* saved = self->m_context;
    self->m_context = m_view[row];
    QString text;
    try {
        text = m_fields[fieldIndex]->DisplayText();
    } catch (...) {
        self->m_context = saved;
        throw;
    }
    self->m_context = saved;
    return text;
}

} // namespace db
