/*
 * Finds the folders for temporary files, shared data, user settings and the program itself. Only
 * TempFolder creates anything or keeps state; the others work out their answer on each call.
 */
#include "platform/os/Folders.h"

#include "platform/core/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace os {

QString TempFolder() {
    // One folder per process and base folder, made by mkdtemp (a new name, mode 0700), kept while
    // it is still a folder.
    static std::mutex mutex;
    static QHash<QString, QString> pastas;
    const QString base = QDir::tempPath();
    // Held until the new folder is recorded, so two threads cannot make two folders for one base.
    std::lock_guard lock(mutex);
    if (const auto it = pastas.constFind(base); it != pastas.constEnd() && QFileInfo(it.value()).isDir())
        return it.value();
    // mkdtemp writes the chosen name over the X's, so this must be a writable buffer, and it holds
    // the real path afterwards.
    QByteArray modelo = QFile::encodeName(base + QStringLiteral("/xelpa-XXXXXX"));
    if (!::mkdtemp(modelo.data()))
        throw core::Exception(QStringLiteral("Não foi possível criar a pasta temporária em %1: %2")
                                  .arg(base, QString::fromLocal8Bit(std::strerror(errno))));
    const QString pasta = QFile::decodeName(modelo);
    pastas.insert(base, pasta);
    return pasta;
}

QString CommonAppDataFolder() {
    const QStringList dataDirs =
        qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& dir : dataDirs) {
        // Relative entries are passed over: "share:/opt/data/" gives "/opt/data", with cleanPath
        // dropping the final slash.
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
