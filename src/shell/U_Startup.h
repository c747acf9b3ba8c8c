#pragma once
// The module's life cycle as the host drives it: start-up, the session hand-over (DBSync), the
// opening of the inbound-invoice register, and LibExit.

#include <QDateTime>
#include <functional>

class QDialog;
class QWidget;
struct pg_conn;

namespace shell {

// Creates the start-up objects, owned by the application object. Runs once.
void Startup();
bool StartedUp();

// Attaches the shared database to the host's handle and consumes the session rows.
void DBSync(pg_conn* handle);

// Opens the register; modal opening first checks the server's clock against the local one.
void ExFNotaEntradaNovo(bool modal);

// Frees the start-up objects before the host unloads the module.
void LibExit();

// The register's creator, supplied by the inbound-invoice subsystem.
using RegisterFactory = std::function<QDialog*(QWidget* owner)>;
void SetRegisterFactory(RegisterFactory factory);

// The clocks agree when they differ by three hours or less either way.
bool RelogiosCompativeis(const QDateTime& servidor, const QDateTime& local);

// Shows a created register: modal after the clock check (warning and no form when the clocks
// disagree; the form is freed in both cases), modeless at once (the form stays).
void AbreRegistro(QDialog* form, bool modal, const QDateTime& servidor, const QDateTime& local);

} // namespace shell
