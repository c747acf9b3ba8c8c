#pragma once
// Per-user key/values (the system's registry keys): an INI file under
// the user's XDG configuration folder. Key paths are written as the system writes registry
// paths, with backslashes: "Software\\Xelpa\\DadosXML\\caminho" is the value "caminho" of the
// key "Software\\Xelpa\\DadosXML". Every call reads or writes the file, so values written by
// another instance or process are seen at once.

#include <QString>

namespace os {

class Settings {
public:
    // The current user's store: <XDG_CONFIG_HOME or ~/.config>/Xelpa/Xelpa.ini.
    Settings();
    // A store in the given INI file.
    explicit Settings(QString fileName);

    // The current user's store file, from the environment as it is now.
    static QString UserFileName();

    const QString& FileName() const { return m_fileName; }

    // The value at the key path, or `defaultValue` when there is none.
    QString ReadString(const QString& keyPath, const QString& defaultValue = QString()) const;
    // Writes the value and flushes the file; raises core::Exception when the file cannot be written.
    void WriteString(const QString& keyPath, const QString& value);
    bool ValueExists(const QString& keyPath) const;
    void DeleteValue(const QString& keyPath);

private:
    QString m_fileName;
};

} // namespace os
