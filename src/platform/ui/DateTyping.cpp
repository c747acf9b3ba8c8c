#include "platform/ui/DateTyping.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>

namespace ui {
namespace {

constexpr const char* kName = "DateTyping";

bool empty(const QDateEdit* edit) {
    return !edit->specialValueText().isEmpty() && edit->date() == edit->minimumDate();
}

class DateTyping : public QObject {
public:
    explicit DateTyping(QDateEdit* edit)
        : QObject(edit)
        , m_edit(edit) {
        setObjectName(QLatin1String(kName));
        edit->installEventFilter(this);
        if (edit->calendarPopup()) {
            QCalendarWidget* calendar = edit->calendarWidget();
            calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
            calendar->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_edit) {
            // The popup has just been given the edit's date: an empty one opens on today.
            if (event->type() == QEvent::Show && empty(m_edit)) {
                const QDate today = QDate::currentDate();
                static_cast<QCalendarWidget*>(watched)->setCurrentPage(today.year(), today.month());
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Qt's own tab-order walk, as the key pressed on the window runs it.
            QKeyEvent walk(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(m_edit->window(), &walk);
            return true;
        }
        const QChar c = key->text().size() == 1 ? key->text().front() : QChar();
        const int antes = m_sectionBeforeDigit;
        m_sectionBeforeDigit = -1;
        if (plain && c.isDigit()) {
            if (!m_edit->isReadOnly() && empty(m_edit)) {
                m_edit->setDate(QDate::currentDate());
                m_edit->setSelectedSection(QDateTimeEdit::DaySection);
            }
            m_sectionBeforeDigit = m_edit->currentSectionIndex();
        } else if (plain && (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-')) &&
                   antes >= 0 && m_edit->currentSectionIndex() != antes) {
            // The digit before filled its section and moved on: the separator typed after it is
            // the one already passed.
            return true;
        }
        return false;
    }

private:
    QDateEdit* m_edit;
    // The section a digit was typed into, until the next key.
    int m_sectionBeforeDigit = -1;
};

} // namespace

void TypeDates(QDateEdit* edit) {
    if (edit && !edit->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        new DateTyping(edit);
}

} // namespace ui
