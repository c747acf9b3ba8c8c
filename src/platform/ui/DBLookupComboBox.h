#pragma once
// Data-aware lookup combo: lists the rows of another dataset (ListSource), shows ListField
// ("NOME" or "CODIGO;NOME") and writes the chosen row's KeyField into the bound field at once.
// Delete clears the field.

#include "platform/ui/DataAware.h"

#include <QComboBox>
#include <QPointer>

namespace ui {

class DBLookupComboBox : public DataAware<QComboBox> {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ DataSourceName WRITE SetDataSourceName)
    Q_PROPERTY(QString dataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString listSource READ ListSourceName WRITE SetListSourceName)
    Q_PROPERTY(QString keyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString listField READ ListField WRITE SetListField)
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void SetListSource(db::DataSource* source);
    db::DataSource* ListSource() const { return m_listSource; }
    QString ListSourceName() const { return m_listSourceName.Name(m_listSource); }
    void SetListSourceName(const QString& name) { m_listSourceName.SetName(name); }
    void SetKeyField(const QString& name);
    const QString& KeyField() const { return m_keyField; }
    // One or more field names separated by ';'; the first is the text shown when closed.
    void SetListField(const QString& names);
    const QString& ListField() const { return m_listField; }

    // The key of the shown row (invalid when none); setting it without a data field selects a row.
    QVariant KeyValue() const;
    void SetKeyValue(const QVariant& key);

    void SetReadOnly(bool ro) { m_readOnly = ro; }
    bool ReadOnly() const { return m_readOnly; }

    // Reloads the list from the list dataset.
    void RefreshList();

    void BindNamedSources(const DataSourceLookup& find) override;

signals:
    void keyValueChanged();

protected:
    void showPopup() override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void load();
    void chosen(int index);
    void writeKey(const QVariant& key);

    QPointer<db::DataSource> m_listSource;
    SourceName m_listSourceName;
    QString m_keyField;
    QString m_listField;
    QVariant m_unboundKey;
    bool m_readOnly = false;
    bool m_loading = false;
    bool m_refreshing = false;
    core::ScopedEventHandle m_listObserving;
};

} // namespace ui
