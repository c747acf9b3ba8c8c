// The shared test main's strict dialogs: a message, a modal form or a blocking window that the
// test did not script fails the test at once, with its text, instead of waiting for an answer.
#include "support/StrictDialogs.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ui;

namespace {

// The failures `action` reports, kept from failing this test.
std::vector<std::string> failuresOf(const std::function<void()>& action) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        action();
    }
    std::vector<std::string> texts;
    for (int i = 0; i < results.size(); ++i)
        texts.emplace_back(results.GetTestPartResult(i).message());
    return texts;
}

class LabelledDialog : public QDialog {
public:
    LabelledDialog() {
        setObjectName(QStringLiteral("F_Pergunta"));
        setWindowTitle(QStringLiteral("Pergunta"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Confirma a baixa do título?"), this));
    }
};

} // namespace

TEST(StrictDialogs, AnUnscriptedMessageFailsTheTestAtOnceAndGetsTheLeastHarmfulAnswer) {
    struct Case {
        const char* name;
        std::function<int()> show;
        int answer;
    };
    const Case cases[] = {
        {"confirmation",
         [] { return MessageDlg(QStringLiteral("Excluir a nota 15?"), mtConfirmation, mbYesNo); }, mrNo},
        {"message box",
         [] {
             return MessageBox(QStringLiteral("Excluir a nota 15?"), kCaptionConfirmacao,
                               MB_YESNOCANCEL | MB_ICONQUESTION);
         },
         mrCancel},
        {"plain message",
         [] {
             ShowMessage(QStringLiteral("Excluir a nota 15?"));
             return int(mrOk);
         },
         mrOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int answer = mrNone;
        // With no script of the test's own, and with one that expects nothing more.
        EXPECT_THAT(failuresOf([&] { answer = c.show(); }),
                    ::testing::ElementsAre(::testing::HasSubstr("Excluir a nota 15?")));
        EXPECT_EQ(answer, c.answer);
        ScriptedDialogs own;
        own.Expect(QStringLiteral("Outra mensagem"));
        EXPECT_THAT(failuresOf([&] { answer = c.show(); }),
                    ::testing::ElementsAre(::testing::HasSubstr("Excluir a nota 15?")));
        EXPECT_EQ(answer, c.answer);
        own.Reset();
    }
}

TEST(StrictDialogs, AModalFormWithoutADriverFailsTheTestAndIsCancelled) {
    LabelledDialog form;
    int result = mrNone;
    EXPECT_THAT(failuresOf([&] { result = ShowModal(&form); }),
                ::testing::ElementsAre(
                    ::testing::AllOf(::testing::HasSubstr("F_Pergunta"), ::testing::HasSubstr("Pergunta"))));
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(form.isVisible());
}

// Windows that run their own event loop outside the message service and the modal runner.
TEST(StrictDialogs, AWindowBlockingInItsOwnLoopIsClosedWithinSecondsAndFailsTheTest) {
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* text;
    };
    const Case cases[] = {
        {"message box",
         [] { QMessageBox::warning(nullptr, QStringLiteral("Aviso"), QStringLiteral("Arquivo já existe.")); },
         "Arquivo já existe."},
        {"file chooser",
         [] {
             QFileDialog chooser(nullptr, QStringLiteral("Salvar planilha"));
             chooser.setOption(QFileDialog::DontUseNativeDialog);
             chooser.exec();
         },
         "Salvar planilha"},
        {"form", [] { LabelledDialog().exec(); }, "Confirma a baixa do título?"},
    };
    // A watchdog of its own with a short grace, so that the test waits little; the program's
    // watchdog (a second of grace) works the same way.
    testsupport::ModalWatchdog watchdog(std::chrono::milliseconds(200));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        EXPECT_THAT(failuresOf(c.open), ::testing::ElementsAre(::testing::HasSubstr(c.text)));
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(StrictDialogs, AFormThatADriverWorksOnIsLeftOpenWhileTheDriverWaits) {
    testsupport::ModalWatchdog watchdog(std::chrono::milliseconds(200));
    ScriptedModals modals;
    LabelledDialog form;
    bool openAfterWait = false;
    modals.Drive(QStringLiteral("F_Pergunta"), [&](QDialog& d) {
        // Longer than the grace of the watchdog above.
        QEventLoop wait;
        QTimer::singleShot(600, &wait, &QEventLoop::quit);
        wait.exec();
        openAfterWait = d.isVisible();
        d.done(mrOk);
    });
    EXPECT_EQ(ShowModal(&form), mrOk);
    EXPECT_TRUE(openAfterWait);
}
