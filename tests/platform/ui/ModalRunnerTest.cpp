// Modal forms driven by a test: the driver fills the form and presses its buttons, ShowModal
// returns the result synchronously.
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// A small OK/Cancel dialog; OK refuses an empty name and keeps the dialog open.
class NameDialog : public QDialog {
public:
    NameDialog() {
        setObjectName(QStringLiteral("F_Nome"));
        auto* layout = new QVBoxLayout(this);
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("E_Nome"));
        auto* ok = new QPushButton(QStringLiteral("&OK"), this);
        ok->setObjectName(QStringLiteral("B_OK"));
        auto* cancel = new QPushButton(QStringLiteral("&Cancela"), this);
        cancel->setObjectName(QStringLiteral("B_Cancela"));
        layout->addWidget(name);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        // With an empty name, Abort leaves the handler before done(mrOk) is reached, so no result
        // is set and the dialog stays open.
        Connect(ok, &QPushButton::clicked, this, [this] {
            if (name->text().isEmpty())
                Abort();
            done(mrOk);
        });
        Connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    }
    // Owned by the dialog as its child. It is public so that a test can read the text after
    // ShowModal has returned.
    QLineEdit* name;
};

// Makes each problem the script reports a failure of the running test. The handler captures
// nothing, so it depends on no local of the caller.
void failOnProblem(ScriptedModals& modals) {
    modals.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
}

} // namespace

TEST(ModalRunner, ATestDrivesTheModalFormAndReadsItsResult) {
    ScriptedModals modals;
    failOnProblem(modals);
    bool stayedOpen = false;
    // The driver has to be registered before ShowModal, which returns only once the form is
    // closed. The lambda runs while the form is open and writes to stayedOpen by reference.
    modals.Drive(QStringLiteral("F_Nome"), [&](QDialog& form) {
        EXPECT_TRUE(form.isVisible());
        auto* ok = form.findChild<QPushButton*>(QStringLiteral("B_OK"));
        ok->click(); // refused silently: the name is empty
        // Taken between the two clicks, because once ShowModal has returned the dialog is hidden
        // in either case and the refusal could no longer be seen.
        stayedOpen = form.isVisible();
        form.findChild<QLineEdit*>(QStringLiteral("E_Nome"))->setText(QStringLiteral("Maria"));
        ok->click();
    });
    NameDialog dialog;
    EXPECT_EQ(ShowModal(&dialog), mrOk);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.name->text(), QStringLiteral("Maria"));

    // This driver names no form and still gets the next one shown. The same dialog object is
    // reused and still holds "Maria", but Cancel does not look at the name.
    modals.Drive([](QDialog& form) { form.findChild<QPushButton*>(QStringLiteral("B_Cancela"))->click(); });
    EXPECT_EQ(ShowModal(&dialog), mrCancel);

    // Closed without a result, as Esc or the title bar would: Cancel.
    modals.Drive([](QDialog& form) { form.reject(); });
    EXPECT_EQ(ShowModal(&dialog), mrCancel);
    // Opened records the object name for each showing, not for each distinct form, so three
    // showings of one dialog give three equal entries.
    EXPECT_EQ(modals.Opened(), QStringList(3, QStringLiteral("F_Nome")));
    EXPECT_TRUE(modals.Verify().isEmpty());
}

TEST(ModalRunner, AFormWithoutDriverIsReportedInsteadOfBlocking) {
    ScriptedModals modals;
    QStringList problems;
    modals.SetProblemHandler([&](const QString& p) { problems.append(p); });
    NameDialog dialog;
    EXPECT_EQ(ShowModal(&dialog), mrCancel);
    // A driver for another form name does not serve F_Nome, so the second ShowModal is as undriven
    // as the first and ends in mrCancel too.
    modals.Drive(QStringLiteral("F_Outro"), [](QDialog&) {});
    EXPECT_EQ(ShowModal(&dialog), mrCancel);
    EXPECT_EQ(problems.size(), 2);
    EXPECT_EQ(modals.Verify().size(), 2);
}
