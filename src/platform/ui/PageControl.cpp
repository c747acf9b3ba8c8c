/*
 * Finds tab pages by widget or object name and turns them into tab indexes for QTabWidget; a page
 * that is not found changes nothing and counts as not visible.
 */
#include "platform/ui/PageControl.h"

namespace ui {

PageControl::PageControl(QWidget* parent)
    : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, [this] { emit Change(); });
}

QWidget* PageControl::AddPage(const QString& name, const QString& caption) {
    auto* page = new QWidget(this);
    page->setObjectName(name);
    // Qt makes the first added tab current, which would reach Change() through currentChanged; the
    // blocker silences this object until the return.
    const QSignalBlocker block(this);
    addTab(page, caption);
    return page;
}

QWidget* PageControl::Page(const QString& name) const {
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == name)
            return widget(i);
    return nullptr;
}

void PageControl::SetActivePage(QWidget* page) {
    const int index = indexOf(page);
    if (index >= 0)
        setCurrentIndex(index);
}

void PageControl::SetTabVisible(QWidget* page, bool visible) {
    const int index = indexOf(page);
    if (index < 0)
        return;
    setTabVisible(index, visible);
    if (!visible && currentIndex() == index) {
        // Looks to the right and wraps around: with 4 tabs and index 2 hidden it tries 3, 0, 1.
        for (int i = 1; i < count(); ++i) {
            const int next = (index + i) % count();
            if (isTabVisible(next)) {
                setCurrentIndex(next);
                break;
            }
        }
    }
}

bool PageControl::TabVisible(QWidget* page) const {
    const int index = indexOf(page);
    return index >= 0 && isTabVisible(index);
}

} // namespace ui
