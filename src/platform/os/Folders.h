#pragma once
// The folders the system asks the platform for. Paths carry no trailing separator; join them
// with QDir::filePath.

#include <QString>

namespace os {

// The folder for the temporary files the module hands to printers, viewers and mail (slips,
// invoices, merged PDFs): a folder of this process's own under TMPDIR (else /tmp), readable by its
// user alone, since the shared folder is readable by every user of the machine. Raises when it
// cannot be made.
QString TempFolder();

// The data folder shared by every user of the machine: the first folder of XDG_DATA_DIRS
// (/usr/local/share by default).
QString CommonAppDataFolder();

// The current user's configuration folder (XDG_CONFIG_HOME, else ~/.config).
QString UserConfigFolder();

// The folder of the running host program's executable.
QString ApplicationFolder();

} // namespace os
