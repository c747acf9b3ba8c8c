/*
 * Polls on a timer until a window is exposed, saves it as PNG and reports the outcome through the
 * callback. Each tick chooses its target afresh, so a module window opened between two ticks takes
 * precedence over the host's.
 */
#include "Screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

namespace host {
namespace {

constexpr int kPollMs = 50;
constexpr int kMaxAttempts = 100; // five seconds for the window to appear

// A widget can be visible before the window system has shown it, so the exposed state of its
// native window is required too.
bool exposed(const QWidget* w) {
    return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

} // namespace

QList<QWidget*> ModuleWindows(const QWidget* hostWindow) {
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w != hostWindow && w->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            windows << w;
    }
    return windows;
}

Screenshot::Screenshot(QWidget* hostWindow, QString file, Done done, QObject* parent)
    : QObject(parent)
    , m_hostWindow(hostWindow)
    , m_file(std::move(file))
    , m_done(std::move(done)) {
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &Screenshot::poll);
    m_timer.start();
}

void Screenshot::poll() {
    const QList<QWidget*> modules = ModuleWindows(m_hostWindow);
    QWidget* target = nullptr;
    if (QWidget* active = QApplication::activeWindow(); active && modules.contains(active))
        target = active;
    else if (!modules.isEmpty())
        target = modules.first();
    else
        target = m_hostWindow;

    // The target is null when the host window is gone and no module window is left; that counts as
    // one more failed attempt.
    if (!target || !exposed(target)) {
        if (++m_attempts < kMaxAttempts)
            return;
        m_timer.stop();
        m_done(false, QStringLiteral("Nenhuma janela apareceu para a captura de tela."));
        return;
    }
    // The timer stops before the callback runs, so no later tick can report again.
    m_timer.stop();
    if (!target->grab().save(m_file, "PNG")) {
        m_done(false, QStringLiteral("Não foi possível gravar a captura de tela em %1.").arg(m_file));
        return;
    }
    m_done(true, QString());
}

} // namespace host
