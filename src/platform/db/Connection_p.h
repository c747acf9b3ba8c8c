#pragma once
// What the units of the session's code share (its statements in Connection.cpp, its cursors and
// read transaction in ConnectionCursors.cpp): the errors it raises and the test of a result.

#include "platform/db/DatabaseError.h"

#include <libpq-fe.h>

namespace db::detail {

// The server cancelled the transaction: nothing was written.
DatabaseError transacaoCancelada();
// One text for every statement on a lost session; what libpq said goes to the detail.
DatabaseError conexaoPerdida(PGconn* conn);
// The server's error of a failed result. A lock that was not granted in time (the session's
// lock_timeout: another session is saving the same rows) says so in the system's words.
DatabaseError serverError(const PGresult* res);
// A command or a read that succeeded.
bool succeeded(const PGresult* res);

} // namespace db::detail
