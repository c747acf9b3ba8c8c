/*
 * Switches form fields between an editable and a read-only appearance, changing write access,
 * focus policy and background together. SetEditableLook drives the change through SetFieldReadOnly
 * and records the state in a dynamic property on the widget, which HasEditableLook reads back.
 */
#include "platform/ui/EditLook.h"

#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ui {

QColor EditableColor() {
    return QColor(Qt::white);
}

QColor ReadOnlyColor() {
    return QApplication::palette().color(QPalette::Window);
}

// Returns false for null too, since qobject_cast then matches nothing.
bool SetFieldReadOnly(QWidget* field, bool readOnly) {
    if (auto* e = qobject_cast<QLineEdit*>(field))
        e->setReadOnly(readOnly);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(field))
        m->setReadOnly(readOnly);
    else if (auto* t = qobject_cast<QTextEdit*>(field))
        t->setReadOnly(readOnly);
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(field))
        s->setReadOnly(readOnly);
    else if (auto* c = qobject_cast<DBCheckBox*>(field))
        c->SetReadOnly(readOnly);
    else if (auto* cb = qobject_cast<DBComboBox*>(field))
        cb->SetReadOnly(readOnly);
    else if (auto* lk = qobject_cast<DBLookupComboBox*>(field))
        lk->SetReadOnly(readOnly);
    else if (auto* rg = qobject_cast<DBRadioGroup*>(field))
        rg->SetReadOnly(readOnly);
    else
        return false;
    return true;
}

void SetEditableLook(QWidget* field, bool editable) {
    if (!field)
        return;
    // The result is ignored: a widget without a read-only switch still gets the focus and colour
    // changes.
    SetFieldReadOnly(field, !editable);
    const bool memo = qobject_cast<QPlainTextEdit*>(field) || qobject_cast<QTextEdit*>(field);
    if (editable) {
        field->setEnabled(true);
        field->setFocusPolicy(Qt::FocusPolicy(field->focusPolicy() | Qt::StrongFocus));
    } else if (!memo) {
        // Clears only the Tab bit, so a StrongFocus field can still be clicked into, for instance
        // to copy its text.
        field->setFocusPolicy(Qt::FocusPolicy(field->focusPolicy() & ~Qt::TabFocus));
    }
    QPalette pal = field->palette();
    const QColor colour = editable ? EditableColor() : ReadOnlyColor();
    // Both roles are set because edits paint their background from Base, while button-like
    // controls may use Button.
    pal.setColor(QPalette::Base, colour);
    pal.setColor(QPalette::Button, colour);
    field->setPalette(pal);
    field->setProperty("xelpaEditable", editable);
}

bool HasEditableLook(const QWidget* field) {
    const QVariant v = field->property("xelpaEditable");
    // A field never switched has no such property and counts as editable.
    return v.isValid() ? v.toBool() : true;
}

} // namespace ui
