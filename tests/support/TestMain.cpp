// Shared main of every test program: a QApplication on the offscreen platform, strict dialogs
// (an unscripted message or window fails the running test at once), GoogleTest, and the
// per-program database dropped at the end.
#include "platform/core/Environment.h"
#include "platform/db/Questions.h"
#include "platform/ui/QtTranslations.h"
#include "support/StrictDialogs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryFile>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    core::PinLocalTimeZone();
    // A question shown while a save holds its rows fails the test (the user's answer would keep
    // another session's save waiting).
    db::SetStrictQuestions(true);
    // The offscreen screen is the office's (1366x768), so that windows open, maximise and are
    // pictured as a clerk sees them.
    QTemporaryFile tela;
    const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
    if ((plataforma.isEmpty() || plataforma == "offscreen") && tela.open()) {
        tela.write(R"({"screens": [{"name": "office", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        tela.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(tela.fileName()));
    }
    QApplication app(argc, argv);
    ui::InstallQtTranslations();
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
