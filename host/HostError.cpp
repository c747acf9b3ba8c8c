/*
 * Writes failures and notices to stderr under a fixed prefix, flushed at once, and repeats a
 * failure in a modal message box when the run allows it.
 */
#include "HostError.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace host {

void ReportError(const QString& message, bool interactive, const QString& details) {
    std::fprintf(stderr, "xelpa-host: %s\n", message.toLocal8Bit().constData());
    const QString trimmed = details.trimmed();
    if (!trimmed.isEmpty()) {
        for (const QString& line : trimmed.split(QLatin1Char('\n')))
            std::fprintf(stderr, "  %s\n", line.trimmed().toLocal8Bit().constData());
    }
    std::fflush(stderr);
    // The cast gives null before an application object exists or under a plain QCoreApplication,
    // where widgets cannot be shown; stderr is then the sole report.
    if (interactive && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("xelpa-host"), message, QMessageBox::Ok);
        box.setDetailedText(trimmed);
        box.exec();
    }
}

void ReportNotice(const QString& message) {
    std::fprintf(stderr, "xelpa-host: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace host
