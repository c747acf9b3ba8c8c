#pragma once
// Binding of the data-aware controls a screen declares in its .ui file: each control names the
// data source it shows (an object of the form, by objectName) in its `dataSource` property and its
// field in `dataField`. BindDataControls, called once after setupUi, connects every control of the
// form to the data source it names.

#include <QString>
#include <functional>

class QWidget;

namespace db {
class DataSource;
}

namespace ui {

// Finds a data source of the form by name; raises when the form has none of that name.
using DataSourceLookup = std::function<db::DataSource*(const QString& name)>;

// A control that refers to data sources by name.
class DataBound {
public:
    // Binds the data sources named since the control was last bound.
    virtual void BindNamedSources(const DataSourceLookup& find) = 0;

protected:
    ~DataBound() = default;
};

// One data-source reference of a control, held by name until the form binds it.
class SourceName {
public:
    // The name of the bound source, else the name waiting to be bound.
    QString Name(const db::DataSource* bound) const;
    void SetName(const QString& name) { m_pending = name; }
    // A source set in code replaces the name.
    void Clear() { m_pending.clear(); }
    // Calls `bind` with the named source when a name is waiting.
    void Bind(const DataSourceLookup& find, const std::function<void(db::DataSource*)>& bind);

private:
    QString m_pending;
};

// Binds every data-aware control of the form to the data sources it names; the controls and data
// sources of another window the form owns (a dialog it created) are that window's own. A name that
// is no data source of the form raises core::Exception: the screen's .ui and its code disagree.
void BindDataControls(QWidget* form);

} // namespace ui
