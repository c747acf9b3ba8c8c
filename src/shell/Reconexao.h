#pragma once
// The module's session, and the way back to one after it was lost, without restarting: the host
// opens its session again (it holds the login and writes the session rows), the module attaches
// the shared database to it and keeps every open screen and dataset with what the user typed.

#include <functional>

struct pg_conn;

namespace db {
class Connection;
}

namespace shell {

// A lock that another session holds longer than this ends the waiting statement with a clear
// message (db::Connection reports SQLSTATE 55P03 in the system's words) instead of waiting for
// ever; the user's action is undone and can be tried again.
inline constexpr int kLockTimeoutMs = 15000;

// The module's settings of a session it works on (lock_timeout).
void PreparaSessao(db::Connection& database);

// Attaches the shared database to a session the host prepared: reads the session's parameters
// (the rows the host wrote) and prepares it. Open datasets stay open as they are.
void LigaSessao(db::Connection& database, pg_conn* handle);

// The host's reconnection: the handle of a session prepared as at login (the same handle after
// PQreset, or a new one; the module never closes it), or null when it could not.
using Reconector = std::function<pg_conn*()>;
void DefineReconector(Reconector reconector);
bool PodeReconectar();

// Forgets the lost session, asks the host for a new one and attaches the shared database to it.
// Raises when there is no reconnection or it failed.
void Reconecta();

// What the error display does with a lost session: says so once, with the typed values kept, and
// offers to reconnect (when the host gave a reconnection).
void AvisaConexaoPerdida();

} // namespace shell
