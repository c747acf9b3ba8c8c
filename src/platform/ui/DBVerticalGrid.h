#pragma once
// The record view: one row per field of the current record, captions on the left and values on
// the right; follows the dataset's current record.

#include "platform/db/DataSource.h"
#include "platform/ui/DataBinding.h"

#include <QTableView>

namespace ui {

class RecordModel;

struct RecordRow {
    QString fieldName;
    // Empty: the field's display label.
    QString caption;
    // Number or date mask; empty: the field's display text.
    QString displayFormat;
};

class DBVerticalGrid : public QTableView, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ DataSourceName WRITE SetDataSourceName)
public:
    explicit DBVerticalGrid(QWidget* parent = nullptr);

    void SetDataSource(db::DataSource* source);
    db::DataSource* DataSource() const;
    // The data source by name, as a .ui gives it.
    QString DataSourceName() const { return m_sourceName.Name(DataSource()); }
    void SetDataSourceName(const QString& name) { m_sourceName.SetName(name); }
    void BindNamedSources(const DataSourceLookup& find) override;
    // Rows; without any, every visible field is a row.
    int AddRow(const RecordRow& row);
    int RowCount() const;
    QString Caption(int row) const;
    QString DisplayText(int row) const;

private:
    RecordModel* m_model;
    SourceName m_sourceName;
};

} // namespace ui
