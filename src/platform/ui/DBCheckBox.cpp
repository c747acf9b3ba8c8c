/*
 * Ties a check box to a dataset field through two callbacks on the link: load() shows the field's
 * value and store() writes the box's state back. A click first asks the link for edit state, then
 * toggles, marks the link modified and has it update the record. If any of this fails inside
 * Run(), the link is reset.
 */
#include "platform/ui/DBCheckBox.h"

#include "platform/ui/Application.h"

namespace ui {

DBCheckBox::DBCheckBox(QWidget* parent)
    : DBCheckBox(QString(), parent) {}

DBCheckBox::DBCheckBox(const QString& caption, QWidget* parent)
    : DataAware(caption, parent) {
    m_link->OnDataChange = [this] {
        load();
    };
    m_link->OnUpdateData = [this] {
        store();
    };
}

void DBCheckBox::SetValues(const QString& checked, const QString& unchecked) {
    ValueChecked = checked;
    ValueUnchecked = unchecked;
    load();
}

bool DBCheckBox::matches(const QString& values, const QString& text) {
    const QStringList list = values.split(QLatin1Char(';'));
    for (const QString& v : list)
        if (v.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void DBCheckBox::load() {
    // Signals are blocked so that showing a field's value does not reach listeners as if the user
    // had toggled the box.
    const QSignalBlocker block(this);
    db::Field* f = m_link->Field();
    if (!f || f->IsNull()) {
        setCheckState(Qt::Unchecked);
        return;
    }
    if (f->DataType() == db::FieldType::Boolean) {
        setChecked(f->AsBoolean());
        return;
    }
    const QString text = f->AsString();
    if (matches(ValueChecked, text))
        setCheckState(Qt::Checked);
    else if (matches(ValueUnchecked, text))
        setCheckState(Qt::Unchecked);
    else
        setCheckState(Qt::Unchecked);
}

void DBCheckBox::store() {
    db::Field* f = m_link->Field();
    if (!f)
        return;
    // With ValueChecked "S;Y", load() ticks the box for "s" or "Y", but a ticked box stores "S".
    if (f->DataType() == db::FieldType::Boolean)
        f->SetAsBoolean(isChecked());
    else
        f->SetText((isChecked() ? ValueChecked : ValueUnchecked).section(QLatin1Char(';'), 0, 0));
}

void DBCheckBox::nextCheckState() {
    if (m_readOnly)
        return;
    const bool ok = Run([this] {
        // Without an active link the box still toggles, as a plain check box.
        if (!m_link->Active()) {
            QCheckBox::nextCheckState();
            return;
        }
        if (!m_link->Edit())
            return;
        // The toggle follows Edit(), so a reload caused by entering edit state cannot undo it.
        QCheckBox::nextCheckState();
        m_link->SetModified();
        m_link->UpdateRecord();
    });
    if (!ok)
        m_link->Reset();
}

} // namespace ui
