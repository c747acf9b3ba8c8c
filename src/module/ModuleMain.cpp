// The module's exported interface and its composition root (the subsystems wired into the shell).
// No exception may leave an exported function: whatever a call raises goes to the application's
// exception handler (the error dialog once DBSync installed it).

#include "banking/Banco/U_Banco.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "inbound_invoice/ImportadorDocumentoRecebido.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "integrations/RemetenteSaida.h"
#include "module/PortaEDocNota.h"
#include "module/PortaTitulosNota.h"
#include "payables/PortaEditorModalidade.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/QtTranslations.h"
#include "printing/ExportacoesImpressao.h"
#include "shell/ModuleInterface.h"
#include "shell/Reconexao.h"
#include "shell/U_Startup.h"
#include "xml_import/ImportadorCaixaEntrada.h"

#include <QApplication>

namespace {

// The module starts when it is loaded into a host that already runs its application object.
__attribute__((constructor)) void moduleLoaded() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The module's screens speak Portuguese, Qt's own dialogs and calendars too.
    ui::InstallQtTranslations();
    shell::SetRegisterFactory([](QWidget* owner) { return new xelpa::TF_Nota_Entrada_Novo(owner); });
    // The register's inbox reaches the newest importer, whose library builds on the register's rules.
    xelpa::DefinePortaImportador(xelpa::PortaImportadorCaixaEntrada());
    // The invoice editor and the payable forms, each through the other's port.
    modulo::LigaTitulosDaNota();
    // The register's "eDoc" button opens the electronic-document console.
    modulo::LigaEDoc();
    // The payable editor's modality tab opens the modality editor, which builds on the payables.
    payables::DefinePortaEditorModalidade(banking::PortaEditorModalidade());
    ui::Run([] { shell::Startup(); });
}

// A list opened by one of the host's exports, modal or left open.
template <class Lista> void abreListaDoHost(bool modal) {
    ui::Run([modal] {
        if (!modal) {
            auto* lista = new Lista();
            lista->setAttribute(Qt::WA_DeleteOnClose);
            lista->show();
            return;
        }
        Lista lista;
        ui::ShowModal(&lista);
    });
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void DBSync(void*, pg_conn* handle, void*) {
    ui::Run([handle] {
        shell::DBSync(handle);
        // What the saves queued for outside services is posted after their commit, with retries.
        integrations::LigaRemetenteSaida(QCoreApplication::instance());
    });
}

__attribute__((visibility("default"))) void DBSetReconnect(module_interface::ReconnectFn reconnect,
                                                           void* context) {
    ui::Run([reconnect, context] {
        shell::DefineReconector(reconnect
                                    ? shell::Reconector([reconnect, context] { return reconnect(context); })
                                    : shell::Reconector());
    });
}

__attribute__((visibility("default"))) void Ex_F_Nota_Entrada_Novo(void*, bool modal) {
    ui::Run([modal] { shell::ExFNotaEntradaNovo(modal); });
}

// The lists the module itself never shows: a clerk reaches them from the host.
__attribute__((visibility("default"))) void Ex_F_Titulo_Pagar(void*, bool modal) {
    abreListaDoHost<payables::TF_Titulo_Pagar>(modal);
}

__attribute__((visibility("default"))) void Ex_F_Banco(void*, bool modal) {
    abreListaDoHost<banking::TF_Banco>(modal);
}

__attribute__((visibility("default"))) void Ex_F_eDoc_MDFe(void*, bool) {
    ui::Run([] { modulo::GerenciaMDFeDaEmpresa(); });
}

__attribute__((visibility("default"))) void Ex_F_eDoc_NFSe(void*, bool) {
    ui::Run([] { modulo::GerenciaNFSeDaEmpresa(); });
}

__attribute__((visibility("default"))) void LibExit() {
    ui::Run([] {
        integrations::DesligaRemetenteSaida();
        shell::LibExit();
    });
}

// The print exports: (calling form, the caller's page printer, SEQUENCIAL_NOTA_ENTRADA). Each runs
// its layout through the printing table; a failure goes to the exception handler. The host hands
// the key as a floating number holding a whole number: it is a key from here on.
#define XELPA_DEFINE_PRINT_EXPORT(name)                                                                      \
    __attribute__((visibility("default"))) void name(QObject* owner, QObject* printer, double sequencial) {  \
        ui::Run([&] {                                                                                        \
            printing::ExecutaExportacao(QStringLiteral(#name), owner, printer,                               \
                                        core::Chave::DoNumero(sequencial));                                  \
        });                                                                                                  \
    }
XELPA_PRINT_EXPORTS(XELPA_DEFINE_PRINT_EXPORT)
#undef XELPA_DEFINE_PRINT_EXPORT

} // extern "C"
