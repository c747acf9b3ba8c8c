#pragma once
// The host's command line.

#include <QString>
#include <QStringList>

namespace host {

struct HostOptions {
    bool hasDb = false;   // --db given: the connection comes from the command line
    QString conninfo;     // --db CONNINFO (libpq connection string, never with a password)
    QString settingsFile; // --settings FILE, or the default file under the user's config folder
    bool settingsGiven = false;
    QString modulePath;    // --module PATH; empty: the default places
    bool modeless = false; // --modeless: open the register without waiting
    QString printExport;   // --print EXPORT SEQUENCIAL --out FILE
    double printSequencial = 0;
    QString printOut;
    QString screenshotFile; // --screenshot FILE

    bool printRun() const { return !printExport.isEmpty(); }
    bool screenshotRun() const { return !screenshotFile.isEmpty(); }
    // Interactive runs may show dialogs; the print and screenshot runs never wait for a user.
    bool interactive() const { return !printRun() && !screenshotRun(); }
};

// Default settings file: $XDG_CONFIG_HOME/xelpa/host.ini.
QString DefaultSettingsFile();

// Parses the arguments (argv[0] first). Prints the help and exits for --help; throws HostError
// on a malformed command line.
HostOptions ParseCommandLine(const QStringList& arguments);

} // namespace host
