#pragma once
// The module's print exports. Only these names may be resolved as print exports: a name typed by
// the user must not pick an arbitrary symbol of the module or of the libraries it loads.

#include <QString>
#include <QStringList>

namespace host {

const QStringList& PrintExportNames();
bool IsPrintExport(const QString& name);

} // namespace host
