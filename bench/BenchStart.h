// What the benchmark programs do before their first figure.
#pragma once

#include "platform/core/Environment.h"

#include <QApplication>
#include <QString>
#include <cstdio>
#include <memory>

namespace bench {

// The application of a program that builds widgets: the local time zone pinned, the offscreen
// platform unless one is set, and the program's name. argc must outlive the application.
inline std::unique_ptr<QApplication> WidgetApplication(int& argc, char** argv, const char* name) {
    core::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(name));
    return app;
}

// Whether a test cluster is set (connInfo, as the test support names it, not empty); when not,
// says so on stderr.
inline bool ClusterGiven(const QString& connInfo) {
    if (!connInfo.isEmpty())
        return true;
    std::fprintf(stderr, "set XELPA_TEST_PGHOST / XELPA_TEST_PGPORT to a running test cluster\n");
    return false;
}

} // namespace bench
