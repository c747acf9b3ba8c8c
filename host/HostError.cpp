#include "HostError.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace host {

void ReportError(const QString& message, bool interactive) {
    std::fprintf(stderr, "xelpa-host: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (interactive && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::critical(nullptr, QStringLiteral("xelpa-host"), message);
}

void ReportNotice(const QString& message) {
    std::fprintf(stderr, "xelpa-host: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace host
