/*
 * Ties a date edit to a dataset field, with one reserved date standing for Null in both
 * directions. User changes arrive through dateChanged and edited(), which puts the record into
 * edit state and marks the link modified; the field itself is written later, on a calendar click
 * or when the focus leaves. SetDate() raises m_loading so that dates set from code skip edited().
 */
#include "platform/ui/DBDateEdit.h"

#include "platform/ui/Application.h"
#include "platform/ui/DateTyping.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

namespace {

// The smallest date stands for "no date" and shows as blank.
const QDate kEmptyDate(1752, 9, 14);

} // namespace

DBDateEdit::DBDateEdit(QWidget* parent)
    : DataAware(parent) {
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(kEmptyDate);
    // A single space is needed because Qt takes an empty special text as none and would show the
    // minimum date itself.
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    QDateEdit::setDate(kEmptyDate);
    TypeDates(this);
    m_link->OnDataChange = [this] {
        load();
    };
    m_link->OnUpdateData = [this] {
        store();
    };
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading)
            edited();
    });
    connect(calendarWidget(), &QCalendarWidget::clicked, this, [this] {
        if (m_link->Modified() && !Run([this] { m_link->UpdateRecord(); }))
            m_link->Reset();
    });
}

QDate DBDateEdit::Date() const {
    return date() == kEmptyDate ? QDate() : date();
}

void DBDateEdit::SetDate(const QDate& d) {
    m_loading = true;
    QDateEdit::setDate(d.isValid() ? d : kEmptyDate);
    m_loading = false;
}

void DBDateEdit::load() {
    db::Field* f = m_link->Field();
    SetDate(f && !f->IsNull() ? f->AsDate() : QDate());
}

void DBDateEdit::store() {
    db::Field* f = m_link->Field();
    if (!f)
        return;
    const QDate d = Date();
    if (!d.isValid())
        f->Clear();
    else
        f->SetAsDate(d);
}

void DBDateEdit::edited() {
    // The date is kept before Edit(), since entering edit state may reload the control with the
    // field's old value.
    const QDate typed = Date();
    bool editing = false;
    if (!Run([&] { editing = m_link->Edit(); }) || !editing) {
        m_link->Reset();
        return;
    }
    if (Date() != typed)
        SetDate(typed);
    m_link->SetModified();
}

void DBDateEdit::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && !isReadOnly() &&
        lineEdit()->selectedText() == lineEdit()->text()) {
        // This calls the base setter and not SetDate(), so dateChanged reaches edited() and the
        // emptied date counts as a user change.
        QDateEdit::setDate(kEmptyDate);
        e->accept();
        return;
    }
    QDateEdit::keyPressEvent(e);
}

void DBDateEdit::focusOutEvent(QFocusEvent* e) {
    QDateEdit::focusOutEvent(e);
    if (m_link->Modified() && !Run([this] { m_link->UpdateRecord(); }))
        m_link->Reset();
}

} // namespace ui
