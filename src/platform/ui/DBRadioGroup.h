#pragma once
// Data-aware radio group: one radio button per item, laid out in columns; the field holds the
// value paired with the chosen item (the item's caption when no values are given). A click
// writes the field at once.

#include "platform/ui/DataAware.h"

#include <QButtonGroup>
#include <QGroupBox>

namespace ui {

class DBRadioGroup : public DataAware<QGroupBox> {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ DataSourceName WRITE SetDataSourceName)
    Q_PROPERTY(QString dataField READ DataField WRITE SetDataField)
public:
    explicit DBRadioGroup(QWidget* parent = nullptr);
    DBRadioGroup(const QString& caption, QWidget* parent = nullptr);

    void SetItems(const QStringList& items, const QStringList& values = {});
    const QStringList& Items() const { return m_items; }
    const QStringList& Values() const { return m_values; }
    void SetColumns(int columns);
    int Columns() const { return m_columns; }

    // The chosen item, -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The radio button of an item (named "<group>_<index>").
    QAbstractButton* Button(int index) const;

    void SetReadOnly(bool ro);
    bool ReadOnly() const { return m_readOnly; }

signals:
    // The user chose an item (after the field was written).
    void itemClicked(int index);

private:
    void rebuild();
    void load();
    void clicked(int index);
    QString valueOf(int index) const;

    QButtonGroup* m_group;
    QStringList m_items;
    QStringList m_values;
    int m_columns = 1;
    bool m_readOnly = false;
    bool m_loading = false;
};

} // namespace ui
