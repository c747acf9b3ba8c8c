#pragma once
// Data-aware date edit ("dd/mm/yyyy") with an empty state for Null. The typed date is written
// when the focus leaves; a date picked in the calendar is written at once. Delete or Backspace
// with the whole text selected empties it.

#include "platform/ui/DataAware.h"

#include <QDateEdit>

namespace ui {

class DBDateEdit : public DataAware<QDateEdit> {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ DataSourceName WRITE SetDataSourceName)
    Q_PROPERTY(QString dataField READ DataField WRITE SetDataField)
public:
    explicit DBDateEdit(QWidget* parent = nullptr);

    // The date shown; a null QDate when empty.
    QDate Date() const;
    void SetDate(const QDate& d);
    bool IsEmpty() const { return !Date().isValid(); }

    void SetReadOnly(bool ro) { setReadOnly(ro); }
    bool ReadOnly() const { return isReadOnly(); }

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void load();
    void store();
    void edited();

    bool m_loading = false;
};

} // namespace ui
