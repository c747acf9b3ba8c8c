#pragma once
// Running an outside program and waiting for it while the application keeps processing its
// events (the screens repaint and timers fire meanwhile).

#include <QString>
#include <QStringList>

namespace os {

struct ProcessResult {
    bool Started = false; // the program was found and launched
    bool Exited = false;  // it ended on its own (not crashed, not cut short by the application quitting)
    int ExitCode = -1;    // its exit code when Exited
};

// Runs `program` with `arguments` (each passed as it stands, never through a shell), with no
// input and its standard output discarded, and waits for it to end. When the application quits
// meanwhile, the wait ends and the program is stopped.
ProcessResult RunAndWait(const QString& program, const QStringList& arguments);

} // namespace os
