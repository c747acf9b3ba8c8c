// The dataset's part in a unit of work: what it held when the unit touched it first, given back
// when the unit rolls back, merged into the parent unit when a nested one is released.
#include "platform/db/DataSet.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet_p.h"
#include "platform/db/UnitOfWork.h"

#include <algorithm>

namespace db {

// ---------------------------------------------------------------- units of work

DataSet::Journal* DataSet::journal() const {
    if (m_journals.empty() || !m_journals.back()->valid)
        return nullptr;
    return m_journals.back().get();
}

void DataSet::touch() {
    if (!Active())
        return;
    Connection* c = Database();
    UnitOfWork* w = c ? c->CurrentWork() : nullptr;
    if (!w || (!m_journals.empty() && m_journals.back()->work == w))
        return;
    auto j = std::make_unique<Journal>();
    j->work = w;
    j->state = m_state;
    j->buffer = m_buffer;
    j->assigned = m_assigned;
    j->modified = m_modified;
    j->pendingInsert = m_pendingInsert;
    const Record* r = current();
    j->currentId = r ? r->id : 0;
    m_journals.push_back(std::move(j));
    w->enlist(*this);
}

void DataSet::keepRecord(Record* r) {
    Journal* j = journal();
    if (!j || !r || j->created.count(r) || j->records.count(r))
        return;
    Journal::Kept k;
    k.status = r->status;
    if (r->values)
        k.values = std::make_unique<RecordValues>(*r->values);
    j->records.emplace(r, std::move(k));
}

void DataSet::keepOrder() {
    if (Journal* j = journal(); j && !j->order)
        j->order = m_records;
}

void DataSet::journalCreated(Record* r) {
    if (Journal* j = journal())
        j->created.insert(r);
}

void DataSet::restoreJournal(const UnitOfWork* work) {
    if (m_journals.empty() || m_journals.back()->work != work)
        return;
    const std::unique_ptr<Journal> j = std::move(m_journals.back());
    m_journals.pop_back();
    if (!Active())
        return;
    if (!j->valid) {
        // Closed and opened again inside the unit: its rows may hold what the rollback undid.
        Close();
        Open();
        return;
    }
    if (j->order) {
        // Rows fetched while the unit was open stay, after the ones it had.
        std::unordered_set<Record*> had(j->order->begin(), j->order->end());
        std::vector<Record*> order = std::move(*j->order);
        for (Record* r : m_records)
            if (!had.count(r) && !j->created.count(r))
                order.push_back(r);
        m_records = std::move(order);
    }
    for (Record* r : j->created)
        r->values.reset();
    for (auto& [r, kept] : j->records) {
        r->status = kept.status;
        r->values = std::move(kept.values);
    }
    m_state = j->state;
    m_buffer = j->buffer;
    m_assigned = j->assigned;
    m_modified = j->modified;
    m_pendingInsert = j->pendingInsert;
    m_view.clear();
    rebuildView();
    const int row = indexOfRecord(j->currentId);
    m_cur = row >= 0 ? row : (m_view.empty() ? -1 : 0);
    m_bof = m_eof = m_view.empty();
    for (auto& [r, kept] : j->records)
        calcRecord(r);
    notifyLayout();
    notifyScroll();
    notifyState();
}

void DataSet::mergeJournal(const UnitOfWork* work, UnitOfWork* parent) {
    if (m_journals.empty() || m_journals.back()->work != work)
        return;
    std::unique_ptr<Journal> j = std::move(m_journals.back());
    m_journals.pop_back();
    Journal* below =
        !m_journals.empty() && m_journals.back()->work == parent ? m_journals.back().get() : nullptr;
    if (!below) {
        // The parent had not touched the dataset: it was then as this unit found it.
        j->work = parent;
        m_journals.push_back(std::move(j));
        return;
    }
    if (!below->valid)
        return;
    if (!j->valid) {
        below->invalidate();
        return;
    }
    for (auto& [r, kept] : j->records)
        if (!below->records.count(r) && !below->created.count(r))
            below->records.emplace(r, std::move(kept));
    if (!below->order && j->order)
        below->order = std::move(j->order);
    below->created.insert(j->created.begin(), j->created.end());
}

void DataSet::dropJournal(const UnitOfWork* work) {
    if (!m_journals.empty() && m_journals.back()->work == work)
        m_journals.pop_back();
}

} // namespace db
