#include "platform/ui/LookupKey.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

class F3Filter : public QObject {
public:
    F3Filter(QWidget* field, QAbstractButton* button)
        : QObject(field)
        , m_button(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F3 || key->modifiers() != Qt::NoModifier)
            return false;
        if (m_button && m_button->isEnabled())
            m_button->click();
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace

void SetLookupButton(QWidget* field, QAbstractButton* button) {
    auto* filter = new F3Filter(field, button);
    field->installEventFilter(filter);
    for (QWidget* child : field->findChildren<QWidget*>())
        child->installEventFilter(filter);
}

} // namespace ui
