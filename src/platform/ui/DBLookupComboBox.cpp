/*
 * Fills a combo box from the rows of a list dataset and keeps the selected row in step with the
 * key in the bound field, or with m_unboundKey when there is no field. Keys come in through
 * load(), which runs on a data change and at the end of each completed RefreshList(). The user's
 * choice goes out through chosen() to writeKey(), which needs the dataset in edit state before it
 * sets the field. Read-only mode is enforced in the event handlers, so the widget itself stays
 * enabled.
 */
#include "platform/ui/DBLookupComboBox.h"

#include "platform/ui/Application.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

namespace ui {

namespace {

// Two nulls match, but a null never matches a value. Numbers compare as doubles, so an integer 5
// finds a key of 5.0. With a string on either side the texts are compared, so "05" does not match
// 5.
bool sameKey(const QVariant& a, const QVariant& b) {
    if (db::IsNull(a) || db::IsNull(b))
        return db::IsNull(a) && db::IsNull(b);
    if (a.canConvert<double>() && b.canConvert<double>() && a.typeId() != QMetaType::QString &&
        b.typeId() != QMetaType::QString)
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

} // namespace

DBLookupComboBox::DBLookupComboBox(QWidget* parent)
    : DataAware(parent) {
    m_link->OnDataChange = [this] {
        load();
    };
    connect(this, qOverload<int>(&QComboBox::activated), this, &DBLookupComboBox::chosen);
}

void DBLookupComboBox::SetListSource(db::DataSource* source) {
    m_listSourceName.Clear();
    // With a null source nothing is assigned below, so the old subscription must go here, or the
    // previous source would still trigger refreshes.
    m_listObserving.Remove();
    m_listSource = source;
    // A direct call: reading the rest of the list may fail, and the failure belongs to whoever
    // opened or refreshed the list.
    if (source)
        m_listObserving = source->Observers += [this](const db::DataNotice& n) {
            if (n.kind == db::DataNotice::Layout || n.kind == db::DataNotice::Values)
                RefreshList();
        };
    RefreshList();
}

void DBLookupComboBox::BindNamedSources(const DataSourceLookup& find) {
    DataAware::BindNamedSources(find);
    m_listSourceName.Bind(find, [this](db::DataSource* source) { SetListSource(source); });
}

void DBLookupComboBox::SetKeyField(const QString& name) {
    m_keyField = name;
    RefreshList();
}

void DBLookupComboBox::SetListField(const QString& names) {
    m_listField = names;
    RefreshList();
}

// Rebuilds all items and then lets load() select the current key again, since clear() loses the
// selection. Without an open list dataset, a key field name or a matching key field the list stays
// empty.
void DBLookupComboBox::RefreshList() {
    // Fetching the rest of the list announces new rows, which would refresh the list again
    // while this refresh is filling it.
    if (m_refreshing)
        return;
    const QScopedValueRollback refreshing(m_refreshing, true);
    m_loading = true;
    clear();
    db::DataSet* ds = m_listSource ? m_listSource->GetDataSet() : nullptr;
    if (ds && ds->Active() && !m_keyField.isEmpty()) {
        const db::Field* key = ds->FindField(m_keyField);
        QList<const db::Field*> shown;
        for (const QString& name : m_listField.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (const db::Field* f = ds->FindField(name.trimmed()))
                shown.append(f);
        // Names that match no field are skipped; when none is left, the key itself is the text.
        if (shown.isEmpty() && key)
            shown.append(key);
        if (key) {
            // The loop below sees loaded rows only, so the rest has to be fetched first.
            ds->FetchAll();
            for (int row = 0; row < ds->LoadedRowCount(); ++row) {
                QStringList parts;
                for (const db::Field* f : shown)
                    parts.append(ds->RowDisplayText(row, f->Index()));
                // With "CODIGO;NOME" a row reads like "12 - Ana". The key travels as item data,
                // where load() and chosen() look it up.
                addItem(parts.join(QStringLiteral(" - ")), ds->RowValue(row, key->Index()));
                setItemData(count() - 1, parts.value(0), Qt::AccessibleTextRole);
            }
        }
    }
    m_loading = false;
    load();
}

QVariant DBLookupComboBox::KeyValue() const {
    return currentIndex() >= 0 ? currentData() : QVariant();
}

void DBLookupComboBox::SetKeyValue(const QVariant& key) {
    if (m_link->Active()) {
        writeKey(key);
        return;
    }
    m_unboundKey = key;
    load();
    emit keyValueChanged();
}

void DBLookupComboBox::load() {
    m_loading = true;
    db::Field* f = m_link->Field();
    const QVariant key = f ? f->Value() : m_unboundKey;
    // Stays -1 when no row has the key, which shows an empty combo and leaves the field as it is.
    // With duplicate keys the first row wins.
    int index = -1;
    for (int i = 0; i < count(); ++i) {
        if (sameKey(itemData(i), key)) {
            index = i;
            break;
        }
    }
    setCurrentIndex(index);
    m_loading = false;
}

void DBLookupComboBox::writeKey(const QVariant& key) {
    const bool ok = Run([&] {
        // Reached without an active link from a user's choice or the Delete key; SetKeyValue()
        // handles that case itself.
        if (!m_link->Active()) {
            m_unboundKey = key;
            load();
            return;
        }
        if (!m_link->Edit()) {
            m_link->Reset();
            return;
        }
        m_link->Field()->SetValue(key);
    });
    if (!ok)
        m_link->Reset();
    emit keyValueChanged();
}

void DBLookupComboBox::chosen(int index) {
    if (m_loading)
        return;
    writeKey(index >= 0 ? itemData(index) : QVariant());
}

void DBLookupComboBox::showPopup() {
    if (!m_readOnly)
        QComboBox::showPopup();
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* e) {
    // Tab and Backtab still move the focus. Other keys are ignored, not swallowed, so the parent
    // widget can act on them.
    if (m_readOnly && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
        writeKey(QVariant());
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DBLookupComboBox::wheelEvent(QWheelEvent* e) {
    // The base class would change the selection on a wheel turn.
    if (m_readOnly)
        return;
    QComboBox::wheelEvent(e);
}

} // namespace ui
