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

    std::function<void(DataSource&, Field*)> OnDataChange;
    std::function<void(DataSource&)> OnStateChange;

signals:
    void dataSetChanged();
    void layoutChanged();
    void scrolled();
    void stateChanged();
    void fieldChanged(db::Field* field);
    void rowChanged(int row);

private:
    QPointer<DataSet> m_ds;
    QList<QMetaObject::Connection> m_links;
};

} // namespace db
