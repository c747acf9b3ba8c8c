// Exception routing: the silent abort is swallowed, other errors reach the application's handler,
// and nothing crosses the event loop.
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Installs a recording exception handler for the test's length.
struct RecordingHandler {
    QStringList seen;
    // The handler is global to the program, so the one found is kept and put back by the
    // destructor, also when a failed assertion leaves the test early.
    ExceptionHandler previous;
    RecordingHandler() {
        // The handler captures this, so the object must stay where it is while installed; a copy
        // would also restore the old handler twice.
        previous = SetExceptionHandler(
            [this](const std::exception& e) { seen.append(QString::fromUtf8(e.what())); });
    }
    ~RecordingHandler() { SetExceptionHandler(previous); }
};

} // namespace

TEST(Connect, SwallowsTheSilentAbortAndRoutesOtherErrorsToTheHandler) {
    RecordingHandler handler;
    QPushButton button;
    int calls = 0;
    bool abort = true;
    Connect(&button, &QPushButton::clicked, &button, [&] {
        ++calls;
        // Abort throws, so the line after it runs only once the flag is cleared.
        if (abort)
            Abort();
        throw core::Exception(QStringLiteral("Valor inválido."));
    });

    button.click(); // would terminate the program if the abort crossed the signal
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(handler.seen.isEmpty());

    abort = false;
    button.click();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(handler.seen, QStringList{QStringLiteral("Valor inválido.")});
}

TEST(Connect, PassesTheSignalArgumentsWhenTheHandlerTakesThem) {
    QPushButton button;
    // Only a checkable button emits toggled; the two clicks turn it on and off again.
    button.setCheckable(true);
    QList<bool> states;
    Connect(&button, &QPushButton::toggled, &button, [&](bool on) { states.append(on); });
    button.click();
    button.click();
    EXPECT_EQ(states, (QList<bool>{true, false}));
}

TEST(HandleException, DefaultHandlerShowsTheMessageAsAnError) {
    // An empty handler selects the built-in one, which shows a dialog.
    const ExceptionHandler previous = SetExceptionHandler({});
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("Falha ao gravar."));
    // Run returns true only when the function ends normally. An error and a silent abort both give
    // false, but just the error shows a dialog, hence the single message counted below.
    EXPECT_FALSE(ui::Run([] { throw std::runtime_error("Falha ao gravar."); }));
    EXPECT_TRUE(ui::Run([] {}));
    EXPECT_FALSE(ui::Run([] { Abort(); }));
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages()[0].type, mtError);
    SetExceptionHandler(previous);
}

TEST(HandleException, AFailingHandlerFallsBackToThePlainDialog) {
    const ExceptionHandler previous =
        SetExceptionHandler([](const std::exception&) { throw std::runtime_error("sem conexão"); });
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("ORA-00001"));
    // The handler fails with a message of its own, yet the dialog must show the first error,
    // ORA-00001, which is what the user needs to know.
    HandleException(std::runtime_error("ORA-00001"));
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
    SetExceptionHandler(previous);
}

TEST(HourGlass, SetsTheWaitCursorAndRestoresItAlsoOnError) {
    // An earlier test that left a wait cursor behind would make the checks below meaningless.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        HourGlass wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Leaving the block by an exception runs the destructor of HourGlass, which is what
        // restores the cursor.
        throw std::runtime_error("x");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
