#pragma once
// Handing a file to the desktop: open it with the program associated with its type, or print
// it on the default printer.

#include <QString>

namespace os {

// Asks the desktop to open the file with its associated program; true when the request was
// handed on.
bool OpenWithDesktop(const QString& fileName);

// Sends the file to the default CUPS printer with "lp"; does not wait for the job. True when
// "lp" was started.
bool PrintFile(const QString& fileName);

} // namespace os
