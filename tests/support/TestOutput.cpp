#include "support/TestOutput.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

QString TestOutputPath(const QString& folder, const QString& name) {
    const QString dir = QStringLiteral(XELPA_BINARY_DIR "/test-output/") + folder;
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

void SettleLayouts() {
    // A nested layout asks its parent to lay out again by a posted event, one level at a time:
    // the events are handled until none is left.
    QApplication::processEvents(QEventLoop::AllEvents, 1000);
}

bool SavePicture(QWidget& widget, const QString& folder, const QString& name) {
    SettleLayouts();
    return widget.grab().save(TestOutputPath(folder, name));
}

} // namespace testsupport
