/*
 * Stores string settings in an INI file through a QSettings opened afresh in each call, so an
 * object holds no state but its file name. Key paths are normalised first, so different spellings
 * of a path reach the same entry. A change is synced before the call returns, and the file's
 * permissions are then narrowed to its owner.
 */
#include "platform/os/Settings.h"

#include "platform/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace os {

namespace {

// "Software\\Xelpa\\DadosXML\\caminho" -> "Software/Xelpa/DadosXML/caminho"
QString settingsKey(const QString& keyPath) {
    QString key = keyPath;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Leading, trailing and doubled separators vanish: "\\A\\\\b" becomes "A/b", and separators
    // alone give an empty key.
    const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

// The store holds service tokens among its values: it is its user's alone.
void soDoUsuario(const QString& fileName) {
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

Settings::Settings()
    : m_fileName(UserFileName()) {}

Settings::Settings(QString fileName)
    : m_fileName(std::move(fileName)) {}

QString Settings::UserFileName() {
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(configHome).filePath(QStringLiteral("Xelpa/Xelpa.ini"));
}

QString Settings::ReadString(const QString& keyPath, const QString& defaultValue) const {
    const QSettings store(m_fileName, QSettings::IniFormat);
    return store.value(settingsKey(keyPath), defaultValue).toString();
}

void Settings::WriteString(const QString& keyPath, const QString& value) {
    const QString key = settingsKey(keyPath);
    if (key.isEmpty())
        throw core::Exception(QStringLiteral("Chave de configuração vazia."));
    QSettings store(m_fileName, QSettings::IniFormat);
    store.setValue(key, value);
    // setValue changes only memory; a failed write shows in status() after this flush.
    store.sync();
    if (store.status() != QSettings::NoError)
        throw core::Exception(
            QStringLiteral("Não foi possível gravar a configuração em %1.").arg(m_fileName));
    soDoUsuario(m_fileName);
}

bool Settings::ValueExists(const QString& keyPath) const {
    const QSettings store(m_fileName, QSettings::IniFormat);
    return store.contains(settingsKey(keyPath));
}

void Settings::DeleteValue(const QString& keyPath) {
    const QString key = settingsKey(keyPath);
    // QSettings::remove with an empty key would clear the whole store, so such a path deletes
    // nothing.
    if (key.isEmpty())
        return;
    QSettings store(m_fileName, QSettings::IniFormat);
    store.remove(key);
    store.sync();
    soDoUsuario(m_fileName);
}

} // namespace os
