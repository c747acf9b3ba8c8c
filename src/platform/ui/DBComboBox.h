#pragma once
// Data-aware combo box over a fixed list: the field holds the chosen item's text, or, when
// values are given, the value paired with it. Choosing an item writes the field at once; the
// text typed into an editable combo is written when the focus leaves.

#include "platform/ui/DataAware.h"

#include <QComboBox>

namespace ui {

class DBComboBox : public DataAware<QComboBox> {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ DataSourceName WRITE SetDataSourceName)
    Q_PROPERTY(QString dataField READ DataField WRITE SetDataField)
public:
    explicit DBComboBox(QWidget* parent = nullptr);

    // The list; `values` (optional) pairs a stored value with each item.
    void SetItems(const QStringList& items, const QStringList& values = {});
    const QStringList& Values() const { return m_values; }

    void SetReadOnly(bool ro) { m_readOnly = ro; }
    bool ReadOnly() const { return m_readOnly; }

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void showPopup() override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void load();
    void store();
    void chosen();

    QStringList m_values;
    bool m_readOnly = false;
    bool m_loading = false;
};

} // namespace ui
