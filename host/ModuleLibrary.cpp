/*
 * Loads the module's shared library, looks up its exports by name and calls them for the host. The
 * constructor takes the first candidate that exists and insists on three exports; the others may
 * be missing, which shows only when they are used. Calls into the module go through `guarded`, so
 * the module's exceptions reach the host as HostError. Unload lets the module shut down, deletes
 * the objects still queued and only then unmaps the code, after which no function taken from the
 * module may be called.
 */
#include "ModuleLibrary.h"

#include "HostError.h"
#include "PrintExports.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <dlfcn.h>
#include <exception>

namespace host {
namespace {

using namespace module_interface;

// Runs one call into the module; nothing the module throws goes further than here.
template <typename Call> void guarded(const QString& what, Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        // The text is copied into host strings, so the HostError stays usable after the module has
        // been unmapped.
        throw HostError(QStringLiteral("%1 falhou: %2").arg(what, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        throw HostError(QStringLiteral("%1 falhou com uma exceção desconhecida.").arg(what));
    }
}

// The null receiver covers every object with a pending deleteLater(), which would otherwise wait
// for an event loop that may have ended.
void flushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// A path given by the user is the only candidate, so a wrong one fails instead of falling back.
// Without it, the program's own folder is tried before the build tree's.
QStringList ModuleLibrary::Candidates(const QString& path) {
    if (!path.isEmpty())
        return {path};
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QLatin1Char('/') + QLatin1String(kModuleFile),
            dir + QStringLiteral("/../src/module/") + QLatin1String(kModuleFile)};
}

ModuleLibrary::ModuleLibrary(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            // An absolute path: dlopen must not search the library path for another file.
            m_path = QFileInfo(candidate).absoluteFilePath();
            break;
        }
    }
    if (m_path.isEmpty())
        throw HostError(
            QStringLiteral("Módulo não encontrado: %1").arg(candidates.join(QStringLiteral(", "))));

    // RTLD_NOW makes an unresolved function fail here, with a message, and not in the middle of a
    // later call. RTLD_LOCAL keeps the module's symbols from resolving references in libraries
    // loaded afterwards.
    m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw HostError(QStringLiteral("Não foi possível carregar o módulo %1: %2")
                            .arg(m_path, QString::fromLocal8Bit(dlerror())));

    m_libExit = reinterpret_cast<LibExitFn>(resolve(kLibExit));
    m_dbSync = reinterpret_cast<DBSyncFn>(resolve(kDBSync));
    m_dbSetReconnect = reinterpret_cast<DBSetReconnectFn>(resolve(kDBSetReconnect));
    m_exNotaEntradaNovo = reinterpret_cast<ExNotaEntradaNovoFn>(resolve(kExNotaEntradaNovo));
    m_exTituloPagar = reinterpret_cast<ExTituloPagarFn>(resolve(kExTituloPagar));
    m_exBanco = reinterpret_cast<ExBancoFn>(resolve(kExBanco));
    m_exEDocMDFe = reinterpret_cast<ExEDocMDFeFn>(resolve(kExEDocMDFe));
    m_exEDocNFSe = reinterpret_cast<ExEDocNFSeFn>(resolve(kExEDocNFSe));
    // Names the first required export that is missing. The optional ones are left out, so a module
    // without them still loads.
    const char* missing = !m_libExit             ? kLibExit
                          : !m_dbSync            ? kDBSync
                          : !m_exNotaEntradaNovo ? kExNotaEntradaNovo
                                                 : nullptr;
    if (missing) {
        // The destructor does not run for an object whose constructor throws, so the handle has to
        // be released here.
        Unload();
        throw HostError(QStringLiteral("O módulo %1 não exporta %2.").arg(m_path, QLatin1String(missing)));
    }
}

// An exception leaving a destructor would terminate the program, so a failed exit call is only
// reported, on stderr. After an explicit Unload this does nothing.
ModuleLibrary::~ModuleLibrary() {
    try {
        Unload();
    } catch (const HostError& e) {
        ReportError(e, false);
    }
}

// The first dlerror() clears any older error text; callers judge the lookup by the null result.
void* ModuleLibrary::resolve(const char* name) const {
    dlerror();
    return dlsym(m_handle, name);
}

// The cast cannot check the symbol's real signature, and calling through a wrong one is undefined
// behaviour. Only names on the print list therefore reach dlsym.
module_interface::PrintExportFn ModuleLibrary::ResolvePrintExport(const QString& name) const {
    if (!IsPrintExport(name))
        throw HostError(QStringLiteral("\"%1\" não é uma exportação de impressão do módulo.").arg(name));
    auto fn = reinterpret_cast<PrintExportFn>(resolve(name.toLatin1().constData()));
    if (!fn)
        throw HostError(QStringLiteral("O módulo %1 não exporta %2.").arg(m_path, name));
    return fn;
}

// No null test: the constructor guarantees the pointer and Unload clears it, so this must not be
// called after Unload. The same holds for OpenRegister.
void ModuleLibrary::DBSync(pg_conn* conn) {
    guarded(QLatin1String(kDBSync), [&] { m_dbSync(nullptr, conn, nullptr); });
}

// Without this export the call does nothing, and the caller is not told.
void ModuleLibrary::SetReconnect(module_interface::ReconnectFn reconnect, void* context) {
    if (m_dbSetReconnect)
        guarded(QLatin1String(kDBSetReconnect), [&] { m_dbSetReconnect(reconnect, context); });
}

void ModuleLibrary::OpenRegister(bool modal) {
    guarded(QLatin1String(kExNotaEntradaNovo), [&] { m_exNotaEntradaNovo(nullptr, modal); });
}

// The export is optional, so its absence is reported on use. The three methods below follow the
// same pattern.
void ModuleLibrary::OpenPayables(bool modal) {
    if (!m_exTituloPagar)
        throw HostError(
            QStringLiteral("O módulo %1 não exporta %2.").arg(m_path, QLatin1String(kExTituloPagar)));
    guarded(QLatin1String(kExTituloPagar), [&] { m_exTituloPagar(nullptr, modal); });
}

void ModuleLibrary::OpenBanks(bool modal) {
    if (!m_exBanco)
        throw HostError(QStringLiteral("O módulo %1 não exporta %2.").arg(m_path, QLatin1String(kExBanco)));
    guarded(QLatin1String(kExBanco), [&] { m_exBanco(nullptr, modal); });
}

void ModuleLibrary::OpenManifests(bool modal) {
    if (!m_exEDocMDFe)
        throw HostError(
            QStringLiteral("O módulo %1 não exporta %2.").arg(m_path, QLatin1String(kExEDocMDFe)));
    guarded(QLatin1String(kExEDocMDFe), [&] { m_exEDocMDFe(nullptr, modal); });
}

void ModuleLibrary::OpenServiceInvoices(bool modal) {
    if (!m_exEDocNFSe)
        throw HostError(
            QStringLiteral("O módulo %1 não exporta %2.").arg(m_path, QLatin1String(kExEDocNFSe)));
    guarded(QLatin1String(kExEDocNFSe), [&] { m_exEDocNFSe(nullptr, modal); });
}

void ModuleLibrary::Print(PrintExportFn fn, const QString& name, QObject* owner, QObject* printer,
                          double sequencial) {
    guarded(name, [&] { fn(owner, printer, sequencial); });
}

void ModuleLibrary::Unload() {
    // The handle doubles as the "loaded" mark, which makes a second call harmless.
    if (!m_handle)
        return;
    const LibExitFn libExit = m_libExit;
    m_libExit = nullptr;
    m_dbSync = nullptr;
    m_exNotaEntradaNovo = nullptr;
    m_exTituloPagar = nullptr;
    m_exBanco = nullptr;
    m_exEDocMDFe = nullptr;
    QString failure;
    // Null when the constructor gave up because the module has no exit function.
    if (libExit) {
        try {
            guarded(QLatin1String(kLibExit), libExit);
        } catch (const HostError& e) {
            // Kept for later so that the pending deletions and dlclose still happen when the exit
            // call fails.
            failure = e.message();
        }
    }
    // Objects queued for deletion run the module's code: they go before the code is unmapped.
    flushDeferredDeletes();
    dlclose(m_handle);
    m_handle = nullptr;
    // Thrown last, with the handle already null, so the destructor's own Unload returns at once
    // and does not close the library twice.
    if (!failure.isEmpty())
        throw HostError(failure);
}

} // namespace host
