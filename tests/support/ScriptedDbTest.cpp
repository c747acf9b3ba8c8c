/*
 * Turns unexpected dialogs and modals into test failures as they happen, then checks in TearDown
 * that no scripted one is left over, before the base class ends the database test.
 */
#include "support/ScriptedDbTest.h"

namespace testsupport {

void ScriptedDbTest::SetUp() {
    DbTest::SetUp();
    dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
    modals.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
}

void ScriptedDbTest::TearDown() {
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();
    DbTest::TearDown();
}

} // namespace testsupport
