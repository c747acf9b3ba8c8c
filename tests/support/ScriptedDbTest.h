#pragma once
// A database test that drives forms: its scripted dialogs and modal drivers fail the test at the
// first message or form that no script expects, and at the end every expected one must have come.

#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"

namespace testsupport {

class ScriptedDbTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modals;
};

} // namespace testsupport
