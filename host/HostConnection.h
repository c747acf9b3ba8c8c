#pragma once
// The host's database session: login and the hand-over rows for the module.

#include "HostSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct pg_conn;

namespace host {

struct PgConnDeleter {
    void operator()(pg_conn* conn) const;
};
using PgConnPtr = std::unique_ptr<pg_conn, PgConnDeleter>;

struct Credentials {
    QString user;
    QByteArray password;
};

// Asks the user for a login when the server wants a password; nullopt when the user gives up.
// `problem` is empty at the first question, else why the last login typed was refused.
using CredentialsPrompt =
    std::function<std::optional<Credentials>(const QString& user, const QString& problem)>;

// Connects with the settings. When the server asks for a password that no setting gave, asks
// `prompt` (none in non-interactive runs), and asks again while the server refuses the user or
// password typed. Throws HostError when the login fails: one Portuguese sentence saying why (no
// server, unknown database, unknown user or wrong password, ...), what the server or libpq said
// in the details.
PgConnPtr Login(const ConnectionSettings& settings, const CredentialsPrompt& prompt);

// The hand-over rows (name, value) in the order the module reads them. No password among them:
// the module takes the credentials of its own connections from the live connection.
std::vector<std::pair<QString, QString>> SessionRows(pg_conn* conn, const ConnectionSettings& settings);

// National formats, the current company (refused unless it exists and the login user may work
// with it), then the hand-over rows, all on `conn`. Throws HostError.
void PrepareSession(pg_conn* conn, const ConnectionSettings& settings);

} // namespace host
