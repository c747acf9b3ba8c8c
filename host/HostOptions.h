#pragma once
// The host's command line.

#include <QString>
#include <QStringList>

namespace host {

struct HostOptions {
    bool help = false;    // -h, --help: print the help and quit
    bool hasDb = false;   // --db given: the connection comes from the command line
    QString conninfo;     // --db CONNINFO (libpq connection string, never with a password)
    QString settingsFile; // --settings FILE, or the default file under the user's config folder
    bool settingsGiven = false;
    QString modulePath;    // --module PATH; empty: the default places
    bool modeless = false; // --modeless: open the register without waiting
    bool payables = false; // --titulos-pagar: the payable list instead of the register
    bool banks = false;    // --bancos: the bank list instead of the register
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

// Parses the arguments (argv[0] first). Options take their value as the next argument or after
// '=' (--db=CONNINFO); "--" ends the options. With -h or --help only `help` is set. Throws
// HostError, in Portuguese, on a malformed command line.
HostOptions ParseCommandLine(const QStringList& arguments);

// The help text, in Portuguese, for the program named `program`.
QString HelpText(const QString& program);

} // namespace host
