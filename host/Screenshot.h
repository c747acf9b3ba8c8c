#pragma once
// Saves the module's window as PNG once the event loop has shown it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

namespace host {

// The visible top-level windows that are not the host's own: the module's screens.
QList<QWidget*> ModuleWindows(const QWidget* hostWindow);

class Screenshot : public QObject {
    Q_OBJECT
public:
    // `done(ok, message)` runs once, from the event loop.
    using Done = std::function<void(bool ok, const QString& message)>;

    // Waits until a module window (or else `hostWindow`) is exposed, then grabs it into `file`.
    Screenshot(QWidget* hostWindow, QString file, Done done, QObject* parent = nullptr);

private:
    void poll();

    QPointer<QWidget> m_hostWindow;
    QString m_file;
    Done m_done;
    QTimer m_timer;
    int m_attempts = 0;
};

} // namespace host
