#include "support/TestOutput.h"

#include <QDir>

namespace testsupport {

QString TestOutputPath(const QString& folder, const QString& name) {
    const QString dir = QStringLiteral(XELPA_BINARY_DIR "/test-output/") + folder;
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

} // namespace testsupport
