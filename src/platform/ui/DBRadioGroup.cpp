/*
 * Shows a field's value as the checked button of a radio group and writes the value paired with a
 * clicked button. Button ids in m_group equal item indexes, which ties the buttons to m_items and
 * m_values. rebuild() recreates the buttons whenever items or columns change and ends in load(),
 * which checks the one matching the field. Clicks go through the link, whose OnUpdateData callback
 * reads the choice back from the group.
 */
#include "platform/ui/DBRadioGroup.h"

#include "platform/ui/Application.h"

#include <QGridLayout>
#include <QRadioButton>

namespace ui {

DBRadioGroup::DBRadioGroup(QWidget* parent)
    : DBRadioGroup(QString(), parent) {}

DBRadioGroup::DBRadioGroup(const QString& caption, QWidget* parent)
    : DataAware(caption, parent)
    , m_group(new QButtonGroup(this)) {
    m_group->setExclusive(true);
    new QGridLayout(this);
    m_link->OnDataChange = [this] {
        load();
    };
    m_link->OnUpdateData = [this] {
        if (db::Field* f = m_link->Field()) {
            const int index = ItemIndex();
            if (index < 0)
                f->Clear();
            else
                f->SetText(valueOf(index));
        }
    };
    connect(m_group, &QButtonGroup::idClicked, this, &DBRadioGroup::clicked);
}

void DBRadioGroup::SetItems(const QStringList& items, const QStringList& values) {
    m_items = items;
    m_values = values;
    rebuild();
}

void DBRadioGroup::SetColumns(int columns) {
    // At least one column, since rebuild() divides by this number.
    m_columns = qMax(1, columns);
    rebuild();
}

void DBRadioGroup::rebuild() {
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    // Rounded up: 5 items in 2 columns give (5 + 1) / 2 = 3 rows, so items 0 to 2 fill the first
    // column and item 4 lands in row 1 of the second.
    const int rows = (int(m_items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_items.size(); ++i) {
        auto* button = new QRadioButton(m_items[i], this);
        button->setObjectName(objectName() + QLatin1Char('_') + QString::number(i));
        button->setEnabled(!m_readOnly);
        m_group->addButton(button, i);
        // Items run down the first column, then the next.
        grid->addWidget(button, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    load();
}

QString DBRadioGroup::valueOf(int index) const {
    // Items beyond the end of the values list stand for their own caption. The index must not be
    // negative.
    return index < m_values.size() ? m_values[index] : m_items.value(index);
}

int DBRadioGroup::ItemIndex() const {
    return m_group->checkedId();
}

void DBRadioGroup::SetItemIndex(int index) {
    m_loading = true;
    if (index < 0 || index >= m_items.size()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while all are cleared.
        m_group->setExclusive(false);
        for (QAbstractButton* b : m_group->buttons())
            b->setChecked(false);
        m_group->setExclusive(true);
    } else if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
    }
    m_loading = false;
}

QAbstractButton* DBRadioGroup::Button(int index) const {
    return m_group->button(index);
}

void DBRadioGroup::SetReadOnly(bool ro) {
    m_readOnly = ro;
    for (QAbstractButton* b : m_group->buttons())
        b->setEnabled(!ro);
}

void DBRadioGroup::load() {
    db::Field* f = m_link->Field();
    if (!f) {
        // Without a data source the group is used unbound, and the choice set by SetItemIndex() is
        // left alone.
        if (m_link->DataSource())
            SetItemIndex(-1);
        return;
    }
    const QString text = f->AsString();
    int index = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        // A null field selects nothing, even when an item's value is the empty string.
        if (!f->IsNull() && valueOf(i) == text) {
            index = i;
            break;
        }
    }
    SetItemIndex(index);
}

void DBRadioGroup::clicked(int index) {
    if (m_loading)
        return;
    const bool ok = Run([this] {
        // Without an active link there is nothing to write, and the click is only announced.
        if (m_link->Active()) {
            if (!m_link->Edit()) {
                m_link->Reset();
                return;
            }
            m_link->SetModified();
            m_link->UpdateRecord();
        }
    });
    if (!ok) {
        m_link->Reset();
        return;
    }
    emit itemClicked(index);
}

} // namespace ui
