#include "platform/ui/DataLink.h"

#include <QSet>

namespace ui {

namespace {

QSet<DataLink*>& registry() {
    static QSet<DataLink*> links;
    return links;
}

} // namespace

DataLink::DataLink(QObject* control)
    : QObject(control) {
    registry().insert(this);
}

DataLink::~DataLink() {
    registry().remove(this);
}

void DataLink::SetDataSource(db::DataSource* source) {
    if (m_source == source)
        return;
    m_source = source;
    m_modified = false;
    connectSource();
    dataChanged();
    if (OnStateChange)
        OnStateChange();
}

void DataLink::SetFieldName(const QString& name) {
    m_fieldName = name;
    m_modified = false;
    dataChanged();
    if (OnStateChange)
        OnStateChange();
}

void DataLink::connectDataSet() {
    if (m_updateLink)
        disconnect(m_updateLink);
    // A post writes what the control still holds first; a refusal of the field ends the post.
    if (db::DataSet* ds = DataSet())
        m_updateLink = connect(ds, &db::DataSet::updateRecord, this, [this] { UpdateRecord(); });
}

void DataLink::connectSource() {
    for (const auto& c : m_links)
        disconnect(c);
    m_links.clear();
    connectDataSet();
    if (!m_source)
        return;
    m_links << connect(m_source, &db::DataSource::dataSetChanged, this, [this] {
        connectDataSet();
        m_modified = false;
        dataChanged();
        stateChanged();
    });
    m_links << connect(m_source, &db::DataSource::layoutChanged, this, [this] {
        m_modified = false;
        dataChanged();
        stateChanged();
    });
    m_links << connect(m_source, &db::DataSource::scrolled, this, [this] {
        m_modified = false;
        dataChanged();
    });
    m_links << connect(m_source, &db::DataSource::fieldChanged, this, [this](db::Field* f) {
        if (f && f != Field())
            return;
        if (!m_writing)
            m_modified = false;
        dataChanged();
    });
    m_links << connect(m_source, &db::DataSource::stateChanged, this, [this] { stateChanged(); });
}

db::DataSet* DataLink::DataSet() const {
    return m_source ? m_source->GetDataSet() : nullptr;
}

db::Field* DataLink::Field() const {
    db::DataSet* ds = DataSet();
    if (!ds || !ds->Active() || m_fieldName.isEmpty())
        return nullptr;
    return ds->FindField(m_fieldName);
}

bool DataLink::Editing() const {
    db::DataSet* ds = DataSet();
    return ds && (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert);
}

bool DataLink::CanModify() const {
    db::Field* f = Field();
    return f && m_source->Enabled && !f->ReadOnly && !f->Calculated() && DataSet()->CanModify();
}

bool DataLink::Edit() {
    if (Editing())
        return true;
    if (!CanModify() || !m_source->AutoEdit)
        return false;
    // The control asking is holding the user's input: entering edit state (an empty dataset
    // inserts a record) must not reload it over that input.
    m_startingEdit = true;
    try {
        DataSet()->Edit();
    } catch (...) {
        m_startingEdit = false;
        throw;
    }
    m_startingEdit = false;
    return Editing();
}

void DataLink::UpdateRecord() {
    if (!m_modified || !OnUpdateData)
        return;
    if (!Active())
        return;
    m_writing = true;
    try {
        if (Edit())
            OnUpdateData();
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    m_modified = false;
}

void DataLink::Reset() {
    m_modified = false;
    dataChanged();
}

void DataLink::UpdateRecord(db::DataSet& dataSet) {
    const QList<DataLink*> links = registry().values();
    for (DataLink* link : links)
        if (registry().contains(link) && link->DataSet() == &dataSet)
            link->UpdateRecord();
}

void DataLink::dataChanged() {
    if (m_startingEdit)
        return;
    if (OnDataChange)
        OnDataChange();
}

void DataLink::stateChanged() {
    // A post or cancel ends the pending change: what the field holds (restored by a cancel)
    // is shown again.
    if (!Editing()) {
        m_modified = false;
        dataChanged();
    }
    if (OnStateChange)
        OnStateChange();
}

} // namespace ui
