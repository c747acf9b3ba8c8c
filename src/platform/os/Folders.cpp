#include "platform/os/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace os {

QString TempFolder() {
    return QDir::tempPath();
}

QString CommonAppDataFolder() {
    const QStringList dataDirs =
        qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& dir : dataDirs) {
        if (QDir::isAbsolutePath(dir))
            return QDir::cleanPath(dir);
    }
    return QStringLiteral("/usr/local/share");
}

QString UserConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString ApplicationFolder() {
    return QCoreApplication::applicationDirPath();
}

} // namespace os
