/*
 * Passes the notices of one dataset on to whatever is attached to this source, so the dataset can
 * be swapped without attaching again. SetDataSet moves the subscription, and relay turns each
 * notice into a Qt signal where one exists, then calls Observers, then the event handlers.
 */
#include "platform/db/DataSource.h"

namespace db {

DataSource::DataSource(QObject* parent, DataSet* ds)
    : QObject(parent) {
    SetDataSet(ds);
}

void DataSource::SetDataSet(DataSet* ds) {
    m_observing.Remove();
    // Cut before m_ds changes, so that destroying the old dataset later does not clear the new
    // one.
    disconnect(m_destroyedLink);
    m_ds = ds;
    if (ds) {
        m_observing = ds->Observers += [this](const DataNotice& n) {
            relay(n);
        };
        // Queued: a dataset is often destroyed together with its form, whose controls must not
        // refresh while the form's children are being deleted.
        m_destroyedLink = connect(
            ds, &QObject::destroyed, this, [this] { SetDataSet(nullptr); }, Qt::QueuedConnection);
    }
    emit dataSetChanged();
    Observers({DataNotice::DataSetSwap});
}

void DataSource::relay(const DataNotice& n) {
    switch (n.kind) {
    case DataNotice::Layout:
        emit layoutChanged();
        break;
    case DataNotice::Scroll:
        emit scrolled();
        break;
    case DataNotice::State:
        emit stateChanged();
        break;
    case DataNotice::FieldChange:
        emit fieldChanged(n.field);
        break;
    case DataNotice::Row:
        emit rowChanged(n.row);
        break;
    case DataNotice::Values:
        emit valuesChanged();
        break;
    // These have no signal of their own but still reach Observers below.
    case DataNotice::UpdateRecord:
    case DataNotice::DataSetSwap:
    case DataNotice::Format:
        break;
    }
    Observers(n);
    // A null field means the whole record may have changed; Layout and Row notices raise no event.
    switch (n.kind) {
    case DataNotice::Scroll:
    case DataNotice::Values:
        OnDataChange(*this, nullptr);
        break;
    case DataNotice::FieldChange:
        OnDataChange(*this, n.field);
        break;
    case DataNotice::State:
        OnStateChange(*this);
        break;
    default:
        break;
    }
}

} // namespace db
