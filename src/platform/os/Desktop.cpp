#include "platform/os/Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace os {

bool OpenWithDesktop(const QString& fileName) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
}

bool PrintFile(const QString& fileName) {
    // An absolute path never starts with '-', so lp cannot take the name for an option.
    return QProcess::startDetached(QStringLiteral("lp"), {QFileInfo(fileName).absoluteFilePath()});
}

} // namespace os
