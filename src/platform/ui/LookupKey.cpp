/*
 * Routes an unmodified F3 press in a field to a search function through an event filter. The
 * filter is owned by the field and installed on it and on the child widgets it has at the time of
 * the call, so an editor created later is not covered. The button variant passes a search that
 * clicks the button.
 */
#include "platform/ui/LookupKey.h"

#include "platform/ui/Application.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

class F3Filter : public QObject {
public:
    F3Filter(QWidget* field, std::function<void()> search)
        : QObject(field)
        , m_search(std::move(search)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F3 || key->modifiers() != Qt::NoModifier)
            return false;
        Run(m_search);
        return true;
    }

private:
    std::function<void()> m_search;
};

} // namespace

void SetLookupKey(QWidget* field, std::function<void()> search) {
    auto* filter = new F3Filter(field, std::move(search));
    field->installEventFilter(filter);
    for (QWidget* child : field->findChildren<QWidget*>())
        child->installEventFilter(filter);
}

void SetLookupButton(QWidget* field, QAbstractButton* button) {
    // QPointer turns null when the button is destroyed, so a later F3 runs nothing; the key is
    // still consumed.
    SetLookupKey(field, [guarded = QPointer<QAbstractButton>(button)] {
        if (guarded && guarded->isEnabled())
            guarded->click();
    });
}

} // namespace ui
