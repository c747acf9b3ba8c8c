#include "HostOptions.h"

#include "HostError.h"
#include "PrintExports.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

namespace host {

QString DefaultSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/xelpa/host.ini");
}

HostOptions ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Loads the inbound-invoice module and opens its register."));
    parser.addHelpOption();
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("libpq connection string (no password: use ~/.pgpass, the "
                                               "settings file or the login dialog)."),
                                QStringLiteral("CONNINFO"));
    const QCommandLineOption settings(
        QStringLiteral("settings"), QStringLiteral("Settings file (default %1).").arg(DefaultSettingsFile()),
        QStringLiteral("FILE"));
    const QCommandLineOption module(QStringLiteral("module"), QStringLiteral("Module to load."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption modeless(QStringLiteral("modeless"),
                                      QStringLiteral("Open the register without waiting for it to close."));
    const QCommandLineOption print(QStringLiteral("print"),
                                   QStringLiteral("Print the invoice SEQUENCIAL (first positional argument) "
                                                  "with the print export EXPORT, then quit."),
                                   QStringLiteral("EXPORT"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output file of --print."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Open the register, save its window as PNG, quit."),
                                        QStringLiteral("FILE"));
    parser.addOptions({db, settings, module, modeless, print, out, screenshot});
    parser.addPositionalArgument(QStringLiteral("SEQUENCIAL"), QStringLiteral("Invoice of --print."),
                                 QStringLiteral("[SEQUENCIAL]"));

    if (!parser.parse(arguments))
        throw HostError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        // Read before the application object exists, so the program's name is filled in here.
        QString help = parser.helpText();
        help.replace(QStringLiteral("<executable_name>"), QFileInfo(arguments.value(0)).fileName());
        std::fputs(help.toLocal8Bit().constData(), stdout);
        std::exit(0);
    }

    HostOptions o;
    o.hasDb = parser.isSet(db);
    o.conninfo = parser.value(db);
    o.settingsGiven = parser.isSet(settings);
    o.settingsFile = o.settingsGiven ? parser.value(settings) : DefaultSettingsFile();
    o.modulePath = parser.value(module);
    o.modeless = parser.isSet(modeless);
    o.printExport = parser.value(print);
    o.printOut = parser.value(out);
    o.screenshotFile = parser.value(screenshot);

    const QStringList positional = parser.positionalArguments();
    if (o.printRun()) {
        if (!IsPrintExport(o.printExport))
            throw HostError(
                QStringLiteral("\"%1\" não é uma exportação de impressão do módulo.").arg(o.printExport));
        if (positional.size() != 1)
            throw HostError(
                QStringLiteral("--print pede o SEQUENCIAL_NOTA_ENTRADA depois do nome da exportação."));
        bool ok = false;
        o.printSequencial = positional.first().toDouble(&ok);
        if (!ok)
            throw HostError(
                QStringLiteral("SEQUENCIAL_NOTA_ENTRADA inválido: \"%1\".").arg(positional.first()));
        if (o.printOut.isEmpty())
            throw HostError(QStringLiteral("--print pede --out FILE."));
        if (o.screenshotRun())
            throw HostError(QStringLiteral("--print e --screenshot não podem ser usados juntos."));
    } else {
        if (!positional.isEmpty())
            throw HostError(QStringLiteral("Argumento inesperado: \"%1\".").arg(positional.first()));
        if (!o.printOut.isEmpty())
            throw HostError(QStringLiteral("--out só vale com --print."));
    }
    return o;
}

} // namespace host
