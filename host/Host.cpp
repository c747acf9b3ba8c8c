#include "Host.h"

#include "HostConnection.h"
#include "HostError.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "ModuleLibrary.h"
#include "Screenshot.h"
#include "platform/pageprinter/RDprint.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <libpq-fe.h>

namespace host {
namespace {

std::optional<Credentials> askLogin(const QString& user, const QString& problem) {
    LoginDialog dialog(user, problem);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Credentials{dialog.user(), dialog.password()};
}

QString sessionSummary(pg_conn* conn, const ConnectionSettings& settings) {
    return QStringLiteral("Usuário: %1    Banco: %2    Empresa: %3")
        .arg(QString::fromUtf8(PQuser(conn)), QString::fromUtf8(PQdb(conn)))
        .arg(settings.company);
}

// The screens still open are the user's to leave: closing them first lets them go while the
// module's data module still exists.
void closeModuleWindows(const QWidget* hostWindow) {
    // Closing one screen may delete another: each is reached through a guarded pointer.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : ModuleWindows(hostWindow))
        windows << w;
    for (const QPointer<QWidget>& w : windows) {
        if (w)
            w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Queues what the run does once the event loop turns.
void startMode(const HostOptions& options, ModuleLibrary& module, MainWindow& window,
               module_interface::PrintExportFn printFn) {
    if (options.printRun()) {
        QTimer::singleShot(0, &window, [&module, &window, printFn, options] {
            try {
                // The page goes to --out: a PDF when its name ends in .pdf, else text pages. A run
                // from the command line shows no printer set-up dialog.
                pageprinter::TRDprint printer;
                const bool pdf = options.printOut.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
                printer.Destino =
                    pdf ? pageprinter::TRDprint::Saida::Pdf : pageprinter::TRDprint::Saida::Texto;
                printer.Arquivo = options.printOut;
                printer.Tag = 1;
                module.Print(printFn, options.printExport, &window, &printer, options.printSequencial);
                if (printer.Entregues() == 0) {
                    ReportError(QStringLiteral("%1 não imprimiu a nota %2; %3 não foi gravado.")
                                    .arg(options.printExport)
                                    .arg(options.printSequencial, 0, 'f', 0)
                                    .arg(options.printOut),
                                false);
                    QCoreApplication::exit(1);
                    return;
                }
                QCoreApplication::exit(0);
            } catch (const HostError& e) {
                ReportError(e, false);
                QCoreApplication::exit(1);
            }
        });
        return;
    }

    window.show();
    if (options.screenshotRun()) {
        QTimer::singleShot(0, &window, [&module, &window, options] {
            // The capture polls before the register opens: a window the module shows modally
            // (a message, the error dialog) is captured too, and exit() ends its loop as well.
            new Screenshot(
                &window, options.screenshotFile,
                [](bool ok, const QString& message) {
                    if (!ok)
                        ReportError(message, false);
                    QCoreApplication::exit(ok ? 0 : 1);
                },
                &window);
            try {
                if (options.payables)
                    module.OpenPayables(false);
                else if (options.banks)
                    module.OpenBanks(false);
                else
                    module.OpenRegister(false);
            } catch (const HostError& e) {
                ReportError(e, false);
                QCoreApplication::exit(1);
            }
        });
        return;
    }

    const bool modal = !options.modeless;
    if (options.payables)
        QTimer::singleShot(0, &window, [&window, modal] { window.OpenPayables(modal); });
    else if (options.banks)
        QTimer::singleShot(0, &window, [&window, modal] { window.OpenBanks(modal); });
    else
        QTimer::singleShot(0, &window, [&window, modal] { window.OpenRegister(modal); });
}

// What the module needs to get its session back: the login's handle and settings.
struct Reconnection {
    pg_conn* conn = nullptr;
    ConnectionSettings settings;
};

// Opens the lost session again on the same handle (libpq keeps the login's parameters) and writes
// the session rows as at login; null when the server cannot be reached. Called by the module on the
// GUI thread; nothing escapes it.
pg_conn* reconnect(void* context) noexcept {
    auto* r = static_cast<Reconnection*>(context);
    try {
        PQreset(r->conn);
        if (PQstatus(r->conn) != CONNECTION_OK)
            return nullptr;
        PrepareSession(r->conn, r->settings);
        return r->conn;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

int RunHost(const HostOptions& options) {
    const bool interactive = options.interactive();
    // Declared in reverse order of release: the window goes first, then the module (LibExit,
    // dlclose), and the connection last.
    PgConnPtr conn;
    Reconnection reconnection;
    std::unique_ptr<ModuleLibrary> module;
    std::unique_ptr<MainWindow> window;
    try {
        ConnectionSettings settings = LoadSettings(options);
        module = std::make_unique<ModuleLibrary>(ModuleLibrary::Candidates(options.modulePath));
        module_interface::PrintExportFn printFn = nullptr;
        if (options.printRun())
            printFn = module->ResolvePrintExport(options.printExport);

        conn = Login(settings, interactive ? CredentialsPrompt(askLogin) : CredentialsPrompt());
        settings.password.fill('\0'); // the live connection keeps it for the module
        PrepareSession(conn.get(), settings);
        module->DBSync(conn.get());
        reconnection = {conn.get(), settings};
        module->SetReconnect(&reconnect, &reconnection);

        window = std::make_unique<MainWindow>(*module, sessionSummary(conn.get(), settings));
        startMode(options, *module, *window, printFn);
        const int rc = QApplication::exec();

        closeModuleWindows(window.get());
        window.reset();
        module->Unload();
        module.reset();
        conn.reset();
        return rc;
    } catch (const HostError& e) {
        if (window)
            closeModuleWindows(window.get());
        window.reset();
        module.reset();
        conn.reset();
        ReportError(e, interactive);
        return 1;
    }
}

} // namespace host
