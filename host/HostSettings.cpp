/*
 * Builds the connection settings from the command line and an INI file, and refuses a file whose
 * owner or permissions break the rules for it. The checks on who may change the file come before
 * any value is read from it; the check on who may read it comes last, because it matters only once
 * a password has been found. With --db the file is optional and adds just the company and the
 * language.
 */
#include "HostSettings.h"

#include "ConnInfo.h"
#include "HostError.h"

#include <QFileInfo>
#include <QSettings>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

// QSettings reads an unquoted value with commas as a list; a connection string may hold commas
// (several hosts), so the pieces are joined back.
QString textValue(const QSettings& s, const QString& key) {
    const QVariant v = s.value(key);
    // "host=a,b port=1" arrives as the pieces "host=a" and "b port=1" and leaves as it was
    // written.
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// A missing or blank key gives the fallback. Text that is present must parse completely: "0",
// "-1", "1.5" and a number too large for an int all throw instead of falling back.
int positiveInt(const QSettings& s, const QString& key, int fallback, const QString& file) {
    const QString text = textValue(s, key).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0)
        throw HostError(
            QStringLiteral("%1 em %2 deve ser um número inteiro positivo: \"%3\".").arg(key, file, text));
    return value;
}

// A file that another user can change could point the login at another server or company: its
// group or everybody may write it, or it belongs to someone else (root aside).
std::optional<QString> writableByOthers(const QString& file) {
    const QFileInfo info(file);
    if (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        return QStringLiteral("O arquivo de configuração %1 pode ser alterado por outros usuários; "
                              "restrinja a gravação ao dono (chmod go-w).")
            .arg(file);
    if (info.ownerId() != ::geteuid() && info.ownerId() != 0)
        return QStringLiteral("O arquivo de configuração %1 pertence a outro usuário; use um arquivo seu.")
            .arg(file);
    // A folder that others may write (without the sticky bit) lets them replace the file.
    const QString folder = info.absolutePath();
    struct stat st {};
    // A folder with mode 1777, like /tmp, passes: under the sticky bit only the owner of the file,
    // the owner of the folder or root can rename or remove an entry. Mode 775 without that bit is
    // refused.
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) &&
        !(st.st_mode & S_ISVTX))
        return QStringLiteral("A pasta %1 do arquivo de configuração pode ser alterada por outros usuários; "
                              "restrinja a gravação ao dono (chmod go-w).")
            .arg(folder);
    return std::nullopt;
}

// Any group or other bit for reading or writing counts: 640 and 644 give true, 600 gives false. A
// file without a password may still be 644, since LoadSettings asks this only when one is stored.
bool readableByOthers(const QString& file) {
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return (QFileInfo(file).permissions() & others) != 0;
}

// The error names the source and not the string itself, which may contain a password.
ConnOptions parseOrThrow(const QString& conninfo, const QString& source) {
    auto options = ParseConnInfo(conninfo);
    if (!options)
        throw HostError(QStringLiteral("A cadeia de conexão de %1 não é válida.").arg(source));
    return *options;
}

} // namespace

ConnectionSettings LoadSettings(const HostOptions& options) {
    const QString file = options.settingsFile;
    // False for a missing file and for a folder. That alone is an error only when --settings named
    // the file; the default file may be absent as long as --db is given.
    const bool haveFile = QFileInfo(file).isFile();
    if (options.settingsGiven && !haveFile)
        throw HostError(QStringLiteral("Arquivo de configuração não encontrado: %1").arg(file));

    ConnectionSettings result;
    std::optional<QSettings> s;
    if (haveFile) {
        if (const auto refusal = writableByOthers(file))
            throw HostError(*refusal);
        // Opened only after the ownership and write checks have passed; QSettings then reports a
        // file it cannot read or parse through status().
        s.emplace(file, QSettings::IniFormat);
        if (s->status() != QSettings::NoError)
            throw HostError(QStringLiteral("Arquivo de configuração ilegível: %1").arg(file));
        // Read ahead of the --db branch so that both ways of connecting get them; without a file
        // both stay at 1.
        result.company = positiveInt(*s, QStringLiteral("session/company"), 1, file);
        result.language = positiveInt(*s, QStringLiteral("session/language"), 1, file);
    }

    if (options.hasDb) {
        // A password on the command line is visible to every user of the machine.
        if (HasPassword(parseOrThrow(options.conninfo, QStringLiteral("--db"))))
            throw HostError(QStringLiteral("--db não aceita senha; use ~/.pgpass, o arquivo de configuração "
                                           "ou a janela de login."));
        result.conninfo = options.conninfo;
        // Leaves user and password empty, even if the file has them.
        return result;
    }

    if (!s)
        throw HostError(
            QStringLiteral("Nenhuma conexão configurada: use --db CONNINFO ou database/conninfo em %1.")
                .arg(file));
    result.conninfo = textValue(*s, QStringLiteral("database/conninfo")).trimmed();
    if (result.conninfo.isEmpty())
        throw HostError(QStringLiteral("database/conninfo não está configurado em %1.").arg(file));
    result.user = textValue(*s, QStringLiteral("database/user")).trimmed();
    // Not trimmed, unlike the user and the connection string, because spaces can be part of a
    // password.
    result.password = textValue(*s, QStringLiteral("database/password")).toUtf8();

    // A password can sit in its own key or inside the connection string; either one brings in the
    // stricter read check.
    const bool storesPassword =
        !result.password.isEmpty() || HasPassword(parseOrThrow(result.conninfo, file));
    if (storesPassword && readableByOthers(file))
        throw HostError(QStringLiteral("%1 guarda uma senha mas pode ser lido por outros usuários; "
                                       "restrinja-o ao dono (chmod 600).")
                            .arg(file));
    return result;
}

} // namespace host
