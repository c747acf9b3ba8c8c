#pragma once
// One run of the host: settings, module, login, session, the chosen mode, then the unload.

#include "HostOptions.h"

namespace host {

// Runs inside a QApplication; returns the process exit code. Failures are reported (stderr, and a
// message box in interactive runs) and give a non-zero code.
int RunHost(const HostOptions& options);

} // namespace host
