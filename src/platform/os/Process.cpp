#include "platform/os/Process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QThread>

namespace os {

ProcessResult RunAndWait(const QString& program, const QStringList& arguments) {
    ProcessResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted(-1))
        return result;
    result.Started = true;

    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(app, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
        // The end of the program is reported through the event loop, so nothing is missed
        // between this check and exec().
        if (process.state() != QProcess::NotRunning)
            loop.exec();
    } else {
        process.waitForFinished(-1);
    }

    if (process.state() != QProcess::NotRunning) {
        // The application is quitting: do not leave the program behind.
        process.kill();
        process.waitForFinished(3000);
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit) {
        result.Exited = true;
        result.ExitCode = process.exitCode();
    }
    return result;
}

} // namespace os
