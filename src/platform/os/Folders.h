#pragma once
// The folders the system asks the platform for. Paths carry no trailing separator; join them
// with QDir::filePath.

#include <QString>

namespace os {

// The folder for temporary files (TMPDIR, else /tmp).
QString TempFolder();

// The data folder shared by every user of the machine: the first folder of XDG_DATA_DIRS
// (/usr/local/share by default).
QString CommonAppDataFolder();

// The current user's configuration folder (XDG_CONFIG_HOME, else ~/.config).
QString UserConfigFolder();

// The folder of the running host program's executable.
QString ApplicationFolder();

} // namespace os
