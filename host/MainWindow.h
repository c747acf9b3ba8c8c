#pragma once
// The host's main window: a menu that drives the module's exports.

#include "platform/pageprinter/RDprint.h"
#include <QMainWindow>

namespace host {

class ModuleLibrary;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `session` is a one-line summary of the login shown in the window (never the password).
    MainWindow(ModuleLibrary& module, const QString& session, QWidget* parent = nullptr);

    // Opens the register; a failure is shown, and the host keeps running.
    void OpenRegister(bool modal);
    // Opens the payable list; a failure is shown, and the host keeps running.
    void OpenPayables(bool modal);
    void OpenBanks(bool modal);
    void OpenManifests();
    void OpenServiceInvoices();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void printNote();

    ModuleLibrary& m_module;
    pageprinter::TRDprint m_printer;
};

} // namespace host
