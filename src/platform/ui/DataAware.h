#pragma once
// The data binding every data-aware control shares: a DataLink to a field of a data source.

#include "platform/ui/DataLink.h"

namespace ui {

template <class Base> class DataAware : public Base {
public:
    explicit DataAware(QWidget* parent)
        : Base(parent)
        , m_link(new DataLink(this)) {}
    // For captioned controls (check box, radio group).
    DataAware(const QString& caption, QWidget* parent)
        : Base(caption, parent)
        , m_link(new DataLink(this)) {}

    void SetDataSource(db::DataSource* source) { m_link->SetDataSource(source); }
    db::DataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataField(const QString& name) { m_link->SetFieldName(name); }
    const QString& DataField() const { return m_link->FieldName(); }
    db::Field* Field() const { return m_link->Field(); }
    DataLink& Link() const { return *m_link; }

protected:
    DataLink* m_link;
};

} // namespace ui
