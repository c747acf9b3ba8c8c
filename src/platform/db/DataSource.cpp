#include "platform/db/DataSource.h"

namespace db {

DataSource::DataSource(QObject* parent, DataSet* ds)
    : QObject(parent) {
    SetDataSet(ds);
}

void DataSource::SetDataSet(DataSet* ds) {
    for (const auto& c : m_links)
        disconnect(c);
    m_links.clear();
    m_ds = ds;
    if (ds) {
        m_links << connect(ds, &DataSet::layoutChanged, this, &DataSource::layoutChanged);
        m_links << connect(ds, &DataSet::scrolled, this, [this] {
            emit scrolled();
            if (OnDataChange)
                OnDataChange(*this, nullptr);
        });
        m_links << connect(ds, &DataSet::stateChanged, this, [this] {
            emit stateChanged();
            if (OnStateChange)
                OnStateChange(*this);
        });
        m_links << connect(ds, &DataSet::fieldChanged, this, [this](Field* f) {
            emit fieldChanged(f);
            if (OnDataChange)
                OnDataChange(*this, f);
        });
        m_links << connect(ds, &DataSet::rowChanged, this, &DataSource::rowChanged);
        // Queued: a dataset is often destroyed together with its form, whose controls must not
        // refresh while the form's children are being deleted.
        m_links << connect(
            ds, &QObject::destroyed, this, [this] { SetDataSet(nullptr); }, Qt::QueuedConnection);
    }
    emit dataSetChanged();
}

} // namespace db
