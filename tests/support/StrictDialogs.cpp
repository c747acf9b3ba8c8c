/*
 * Makes dialogs that nobody answers fail the running test. Default problem handlers cover the
 * scripted services, while a timer that runs inside event loops finds blocking modal windows,
 * reports their texts and closes them.
 */
#include "support/StrictDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <gtest/gtest.h>

namespace testsupport {
namespace {

void failTest(const QString& problem) {
    ADD_FAILURE() << problem.toStdString();
}

} // namespace

bool StrictDialogs::installDefaultHandlers() {
    ui::ScriptedDialogs::SetDefaultProblemHandler(failTest);
    ui::ScriptedModals::SetDefaultProblemHandler(failTest);
    return true;
}

QString DescribeWindow(const QWidget& window) {
    QStringList texts;
    if (const auto* box = qobject_cast<const QMessageBox*>(&window)) {
        texts << box->text();
        if (!box->informativeText().isEmpty())
            texts << box->informativeText();
    } else {
        // A label counts when it would show with its window, even if the window itself is hidden
        // now.
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&window) && !label->text().isEmpty())
                texts << label->text();
        }
    }
    return QStringLiteral("%1 %2 \"%3\": \"%4\"")
        .arg(QString::fromLatin1(window.metaObject()->className()), window.objectName(), window.windowTitle(),
             texts.join(QStringLiteral("\" \"")));
}

ModalWatchdog::ModalWatchdog(std::chrono::milliseconds grace, QObject* parent)
    : QObject(parent)
    , m_grace(grace) {
    m_timer.setInterval(std::chrono::milliseconds(100));
    connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
    m_timer.start();
}

void ModalWatchdog::check() {
    // The timer fires inside any event loop; only a loop run by a window (exec) can block a test,
    // and a form a modal driver is working on has none.
    QWidget* modal = QApplication::activeModalWidget();
    // A window in one of these cases loses its recorded time, so a later wait starts a full grace
    // period again.
    if (!modal || QThread::currentThread()->loopLevel() == 0 || ui::ScriptedModals::IsDriving(modal)) {
        m_seen = nullptr;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first sighting only starts the clock. With a grace of 1 s and a tick every 100 ms, a
    // window fails about a second after it was first seen.
    if (m_seen != modal) {
        m_seen = modal;
        m_seenSince = now;
        return;
    }
    if (now - m_seenSince < m_grace)
        return;
    m_seen = nullptr;
    ADD_FAILURE() << "a window waited for an answer that no test script gives (closed with Cancel): "
                  << DescribeWindow(*modal).toStdString();
    // Ending the dialog makes its exec() return Rejected, so the blocked test can go on.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->close();
}

StrictDialogs::StrictDialogs() = default;

StrictDialogs::~StrictDialogs() {
    // The members are destroyed after this body, so they outlive the default handlers.
    ui::ScriptedDialogs::SetDefaultProblemHandler({});
    ui::ScriptedModals::SetDefaultProblemHandler({});
}

} // namespace testsupport
