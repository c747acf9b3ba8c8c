#pragma once
// The data binding every data-aware control shares: a DataLink to a field of a data source. A
// screen's .ui names both (the `dataSource` and `dataField` properties each control declares);
// BindDataControls resolves the data source's name.

#include "platform/ui/DataBinding.h"
#include "platform/ui/DataLink.h"

namespace ui {

template <class Base> class DataAware : public Base, public DataBound {
public:
    explicit DataAware(QWidget* parent)
        : Base(parent)
        , m_link(new DataLink(this)) {}
    // For captioned controls (check box, radio group).
    DataAware(const QString& caption, QWidget* parent)
        : Base(caption, parent)
        , m_link(new DataLink(this)) {}

    void SetDataSource(db::DataSource* source) {
        m_sourceName.Clear();
        m_link->SetDataSource(source);
    }
    db::DataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataField(const QString& name) { m_link->SetFieldName(name); }
    const QString& DataField() const { return m_link->FieldName(); }
    db::Field* Field() const { return m_link->Field(); }
    DataLink& Link() const { return *m_link; }

    // The data source by name, as a .ui gives it.
    QString DataSourceName() const { return m_sourceName.Name(DataSource()); }
    void SetDataSourceName(const QString& name) { m_sourceName.SetName(name); }
    void BindNamedSources(const DataSourceLookup& find) override {
        m_sourceName.Bind(find, [this](db::DataSource* source) { m_link->SetDataSource(source); });
    }

protected:
    DataLink* m_link;

private:
    SourceName m_sourceName;
};

} // namespace ui
