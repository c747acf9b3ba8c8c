/*
 * Ties a combo box to a dataset field: load() picks the item that matches the field, and store()
 * writes the item's text or its paired value. Choosing an item updates the record at once, while
 * typed text only marks the link modified and waits for the focus to leave. m_loading is set while
 * the code fills the control, so those changes are not taken for the user's.
 */
#include "platform/ui/DBComboBox.h"

#include "platform/ui/Application.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

DBComboBox::DBComboBox(QWidget* parent)
    : DataAware(parent) {
    m_link->OnDataChange = [this] {
        load();
    };
    m_link->OnUpdateData = [this] {
        store();
    };
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] { chosen(); });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        // Setting text from code clears the line edit's modified flag, so only typing gets through
        // to start an edit.
        if (!m_loading && isEditable() && lineEdit() && lineEdit()->isModified()) {
            if (Run([this] { m_link->Edit(); }))
                m_link->SetModified();
        }
    });
}

void DBComboBox::SetItems(const QStringList& items, const QStringList& values) {
    m_loading = true;
    clear();
    addItems(items);
    m_values = values;
    m_loading = false;
    load();
}

void DBComboBox::load() {
    m_loading = true;
    db::Field* f = m_link->Field();
    const QString text = f ? f->AsString() : QString();
    // With values "1" and "2", a field holding "2" selects index 1; a value that is not in the
    // list gives -1.
    int index = m_values.isEmpty() ? findText(text) : int(m_values.indexOf(text));
    if (f && f->IsNull())
        index = -1;
    setCurrentIndex(index);
    if (isEditable() && index < 0)
        setEditText(text);
    m_loading = false;
}

void DBComboBox::store() {
    db::Field* f = m_link->Field();
    if (!f)
        return;
    const int index = currentIndex();
    // Text that is not the current item's is stored as typed, without going through m_values.
    if (isEditable() && (index < 0 || currentText() != itemText(index))) {
        f->SetText(currentText());
        return;
    }
    if (index < 0)
        f->Clear();
    else
        f->SetText(m_values.isEmpty() ? itemText(index) : m_values.value(index));
}

void DBComboBox::chosen() {
    if (m_loading)
        return;
    const bool ok = Run([this] {
        if (!m_link->Active())
            return;
        // The combo already shows the new choice here, so a refused edit needs the reset to bring
        // the field's value back.
        if (!m_link->Edit()) {
            m_link->Reset();
            return;
        }
        m_link->SetModified();
        m_link->UpdateRecord();
    });
    if (!ok)
        m_link->Reset();
}

void DBComboBox::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    if (m_link->Modified() && !Run([this] { m_link->UpdateRecord(); }))
        m_link->Reset();
}

void DBComboBox::showPopup() {
    if (!m_readOnly)
        QComboBox::showPopup();
}

void DBComboBox::keyPressEvent(QKeyEvent* e) {
    if (m_readOnly && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DBComboBox::wheelEvent(QWheelEvent* e) {
    if (m_readOnly)
        return;
    QComboBox::wheelEvent(e);
}

} // namespace ui
