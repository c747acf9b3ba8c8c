// xelpa-host: stands in for the ERP's host application that loads the inbound-invoice module.
#include "Host.h"
#include "HostError.h"
#include "platform/core/Environment.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    core::PinLocalTimeZone();
    // The command line is read before the display is opened: --help and usage errors need none.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    host::HostOptions options;
    try {
        options = host::ParseCommandLine(arguments);
    } catch (const host::HostError& e) {
        host::ReportError(e, false);
        return 2;
    }
    if (options.help) {
        const QString help = host::HelpText(QFileInfo(arguments.value(0)).fileName());
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("xelpa-host"));
    // The host decides when to leave (Sair or closing its window), never a module screen closing.
    QApplication::setQuitOnLastWindowClosed(false);
    return host::RunHost(options);
}
