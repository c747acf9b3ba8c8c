/*
 * Builds the menu and forwards its actions to the module through a ModuleLibrary that the window
 * refers to but does not own, so the library must outlive the window. Each forwarding method
 * catches HostError and shows it, which keeps the host running after a failed action. Printing
 * first asks for the export and the note in a dialog. Closing the window ends the event loop.
 */
#include "MainWindow.h"

#include "HostError.h"
#include "ModuleLibrary.h"
#include "PrintNoteDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

namespace host {

MainWindow::MainWindow(ModuleLibrary& module, const QString& session, QWidget* parent)
    : QMainWindow(parent)
    , m_module(module) {
    setObjectName(QStringLiteral("F_Host"));
    setWindowTitle(QStringLiteral("XELPA"));
    resize(640, 400);

    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Módulo"));
    menu->setObjectName(QStringLiteral("MnModulo"));
    // Passing `this` as receiver ties each connection to the window's life, so a lambda cannot run
    // on a destroyed window.
    QAction* modal =
        menu->addAction(QStringLiteral("Abrir notas de entrada"), this, [this] { OpenRegister(true); });
    modal->setObjectName(QStringLiteral("AcNotaEntrada"));
    QAction* modeless = menu->addAction(QStringLiteral("Abrir notas de entrada (não modal)"), this,
                                        [this] { OpenRegister(false); });
    modeless->setObjectName(QStringLiteral("AcNotaEntradaNaoModal"));
    QAction* payables =
        menu->addAction(QStringLiteral("Abrir títulos a pagar"), this, [this] { OpenPayables(true); });
    payables->setObjectName(QStringLiteral("AcTituloPagar"));
    QAction* banks = menu->addAction(QStringLiteral("Abrir bancos"), this, [this] { OpenBanks(true); });
    banks->setObjectName(QStringLiteral("AcBanco"));
    QAction* manifests =
        menu->addAction(QStringLiteral("Abrir manifestos (MDF-e)"), this, [this] { OpenManifests(); });
    manifests->setObjectName(QStringLiteral("AcManifestos"));
    QAction* servicos = menu->addAction(QStringLiteral("Abrir notas de serviço (NFS-e)"), this,
                                        [this] { OpenServiceInvoices(); });
    servicos->setObjectName(QStringLiteral("AcNotasServico"));
    QAction* print = menu->addAction(QStringLiteral("Imprimir nota..."), this, [this] { printNote(); });
    print->setObjectName(QStringLiteral("AcImprimirNota"));
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("Sair"), this, [this] { close(); });
    quit->setObjectName(QStringLiteral("AcSair"));

    auto* label = new QLabel(session, this);
    label->setObjectName(QStringLiteral("LbSessao"));
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
}

// The failure has to stop here: from the menu this runs inside a Qt slot, and Qt does not support
// exceptions that leave a slot.
void MainWindow::OpenRegister(bool modal) {
    try {
        m_module.OpenRegister(modal);
    } catch (const HostError& e) {
        ReportError(e, true);
    }
}

void MainWindow::OpenPayables(bool modal) {
    try {
        m_module.OpenPayables(modal);
    } catch (const HostError& e) {
        ReportError(e, true);
    }
}

void MainWindow::OpenBanks(bool modal) {
    try {
        m_module.OpenBanks(modal);
    } catch (const HostError& e) {
        ReportError(e, true);
    }
}

// Has no flag of its own, unlike the methods above; the list is always requested as modal.
void MainWindow::OpenManifests() {
    try {
        m_module.OpenManifests(true);
    } catch (const HostError& e) {
        ReportError(e, true);
    }
}

void MainWindow::OpenServiceInvoices() {
    try {
        m_module.OpenServiceInvoices(true);
    } catch (const HostError& e) {
        ReportError(e, true);
    }
}

// Cancelling the dialog returns before the module or the printer is touched.
void MainWindow::printNote() {
    PrintNoteDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // Resolved first, so an unlisted or missing export throws before the printer is set up.
        const auto fn = m_module.ResolvePrintExport(dialog.exportName());
        // The window's own page printer: its set-up dialog shows at its first print only.
        m_printer.SetJanela(this);
        // The printer is a member of the window, so the same object serves each print and keeps
        // its state between them.
        m_module.Print(fn, dialog.exportName(), this, &m_printer, dialog.sequencial());
        // Print returns no result, so the message says only that the export was called; it stays
        // for 5000 ms, or 5 seconds.
        statusBar()->showMessage(QStringLiteral("%1 chamada.").arg(dialog.exportName()), 5000);
    } catch (const HostError& e) {
        ReportError(e, true);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Leaving the host: the unload (LibExit, dlclose, then the connection) follows the event loop.
    event->accept();
    // Needed because other windows, such as a modeless register, may still be open, and closing
    // this one would then not end the loop. The quit action comes through here too, by way of
    // close().
    QCoreApplication::quit();
}

} // namespace host
