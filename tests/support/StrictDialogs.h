#pragma once
// Strict dialogs for a whole test program, installed by the shared main: a message that no script
// expects, a modal form that no driver expects and any window that blocks in an event loop of its
// own fail the running test at once, with the message or the window's texts, instead of waiting
// for an answer until the time limit.

#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

namespace testsupport {

// Closes a modal window that blocks the test: one shown by exec() outside ui::ShowModal and
// ui::Dialogs (a file chooser, a bare message box). A window still open after `grace` fails the
// test with its texts and is closed with Cancel.
class ModalWatchdog : public QObject {
public:
    explicit ModalWatchdog(std::chrono::milliseconds grace = std::chrono::seconds(1),
                           QObject* parent = nullptr);

private:
    void check();

    QTimer m_timer;
    QPointer<QWidget> m_seen;
    std::chrono::steady_clock::time_point m_seenSince;
    std::chrono::milliseconds m_grace;
};

// What the shared main installs for the program's lifetime: the fallback message service and
// modal runner under every script a test installs, and the watchdog. Every scripted service, the
// tests' own included, reports its problems as failures of the running test.
class StrictDialogs {
public:
    StrictDialogs();
    ~StrictDialogs();
    StrictDialogs(const StrictDialogs&) = delete;
    StrictDialogs& operator=(const StrictDialogs&) = delete;

private:
    // Sets the handler every scripted service starts with; runs before the members below exist.
    static bool installDefaultHandlers();

    bool m_handlersInstalled = installDefaultHandlers();
    ui::ScriptedDialogs m_dialogs;
    ui::ScriptedModals m_modals;
    ModalWatchdog m_watchdog;
};

// The texts a window shows: its class, name and caption, a message box's text, its labels.
QString DescribeWindow(const QWidget& window);

} // namespace testsupport
