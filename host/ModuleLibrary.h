#pragma once
// The loaded module: dlopen, its exports resolved by name, and the unload sequence.

#include "shell/ModuleInterface.h"

#include <QString>
#include <QStringList>

class QObject;

namespace host {

class ModuleLibrary {
public:
    // Places to look for the module: `path` when given, else next to the executable, then the
    // build tree's src/module/.
    static QStringList Candidates(const QString& path);

    // Loads the first candidate that exists (the module's start-up runs now) and resolves DBSync,
    // Ex_F_Nota_Entrada_Novo and LibExit. Throws HostError naming the missing file or export.
    explicit ModuleLibrary(const QStringList& candidates);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    const QString& path() const { return m_path; }

    // A print export by name; only the module's known print exports are accepted. Throws HostError.
    module_interface::PrintExportFn ResolvePrintExport(const QString& name) const;

    // The calls into the module. A C++ exception escaping the module becomes a HostError.
    void DBSync(pg_conn* conn);
    // Tells the module how to get its session back after it was lost (nothing when the module does
    // not offer reconnection).
    void SetReconnect(module_interface::ReconnectFn reconnect, void* context);
    void OpenRegister(bool modal);
    // The payable list; throws HostError when the module has none.
    void OpenPayables(bool modal);
    // The bank list; throws HostError when the module has none.
    void OpenBanks(bool modal);
    // The document console on the company's transport manifests; throws HostError when the module
    // has none.
    void OpenManifests(bool modal);
    // The document console on the company's service invoices; throws HostError when the module
    // has none.
    void OpenServiceInvoices(bool modal);
    void Print(module_interface::PrintExportFn fn, const QString& name, QObject* owner, QObject* printer,
               double sequencial);

    // LibExit, then the objects the module left for deferred deletion, then dlclose. Idempotent.
    void Unload();

private:
    void* resolve(const char* name) const;

    QString m_path;
    void* m_handle = nullptr;
    module_interface::DBSyncFn m_dbSync = nullptr;
    module_interface::DBSetReconnectFn m_dbSetReconnect = nullptr; // optional
    module_interface::ExNotaEntradaNovoFn m_exNotaEntradaNovo = nullptr;
    module_interface::ExTituloPagarFn m_exTituloPagar = nullptr; // optional
    module_interface::ExBancoFn m_exBanco = nullptr;             // optional
    module_interface::ExEDocMDFeFn m_exEDocMDFe = nullptr;       // optional
    module_interface::ExEDocNFSeFn m_exEDocNFSe = nullptr;       // optional
    module_interface::LibExitFn m_libExit = nullptr;
};

} // namespace host
