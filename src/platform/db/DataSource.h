#pragma once
// Links data-aware controls and grids to a dataset.

#include "platform/db/DataSet.h"

#include <QObject>
#include <QPointer>

namespace db {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr, DataSet* ds = nullptr);
    DataSet* GetDataSet() const { return m_ds; }
    void SetDataSet(DataSet* ds);
    // Typing into a bound control puts the dataset into edit state.
    bool AutoEdit = true;
    bool Enabled = true;

    // Handler lists (see core::Event). OnDataChange: the record moved or its values were read
    // again (field null), or a field of it changed. OnStateChange: the dataset's state changed. Both run
    // after the links.
    core::Event<void(DataSource&, Field*)> OnDataChange;
    core::Event<void(DataSource&)> OnStateChange;

    // Data-aware links: the dataset's notices, and DataSetSwap when this source changes dataset,
    // by direct call, after the signal and before OnDataChange/OnStateChange. A link's refusal
    // (a field refusing a control's pending text) reaches the caller of the dataset operation.
    DataObservers Observers;

signals:
    void dataSetChanged();
    void layoutChanged();
    void scrolled();
    void stateChanged();
    void fieldChanged(db::Field* field);
    void rowChanged(int row);
    void valuesChanged();

private:
    void relay(const DataNotice& notice);

    QPointer<DataSet> m_ds;
    core::ScopedEventHandle m_observing;
    QMetaObject::Connection m_destroyedLink;
};

} // namespace db
