/*
 * Sets a wait cursor and undoes it once, or does nothing without a QApplication.
 */
#include "platform/ui/HourGlass.h"

#include <QApplication>
#include <QCursor>

namespace ui {

HourGlass::HourGlass() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_active = true;
    }
}

HourGlass::~HourGlass() {
    Restore();
}

void HourGlass::Restore() {
    if (!m_active)
        return;
    // Keeps the destructor from popping another scope's cursor.
    m_active = false;
    QApplication::restoreOverrideCursor();
}

} // namespace ui
