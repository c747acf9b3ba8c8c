// Shared main of every test program: a QApplication on the offscreen platform, strict dialogs
// (an unscripted message or window fails the running test at once), GoogleTest, and the
// per-program database dropped at the end.
#include "platform/core/Environment.h"
#include "platform/db/Questions.h"
#include "support/StrictDialogs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    core::PinLocalTimeZone();
    // A question shown while a save holds its rows fails the test (the user's answer would keep
    // another session's save waiting).
    db::SetStrictQuestions(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());
    ::testing::InitGoogleTest(&argc, argv);
    int rc = 0;
    {
        testsupport::StrictDialogs strict;
        rc = RUN_ALL_TESTS();
    }
    testsupport::DropTestDatabase();
    return rc;
}
