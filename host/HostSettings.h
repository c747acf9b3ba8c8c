#pragma once
// Where the host connects and as whom, and the session's company and language.

#include "HostOptions.h"

#include <QByteArray>
#include <QString>

namespace host {

struct ConnectionSettings {
    QString conninfo;    // libpq connection string
    QString user;        // empty: from the connection string or libpq's defaults
    QByteArray password; // empty: libpq's own sources (~/.pgpass, PGPASSWORD) or the login dialog
    int company = 1;
    int language = 1;
};

// Reads the connection from --db or from the settings file (keys database/conninfo, database/user,
// database/password, session/company, session/language). With --db only the session/ keys come
// from the file, so a stored password is never sent to a server named on the command line.
// The file must belong to the user and be writable by him alone, and a file that holds a password
// readable by him alone. Throws HostError.
ConnectionSettings LoadSettings(const HostOptions& options);

} // namespace host
