/*
 * Turns the interface's table of print export names into one shared list, built on first use, and
 * checks names against it, case-sensitively.
 */
#include "PrintExports.h"

#include "shell/ModuleInterface.h"

namespace host {

const QStringList& PrintExportNames() {
    static const QStringList names = [] {
        QStringList out;
        for (const char* name : module_interface::kPrintExports)
            out << QString::fromLatin1(name);
        return out;
    }();
    return names;
}

bool IsPrintExport(const QString& name) {
    return PrintExportNames().contains(name);
}

} // namespace host
