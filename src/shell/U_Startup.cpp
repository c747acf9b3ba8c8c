#include "shell/U_Startup.h"

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/ModalRunner.h"
#include "shell/Reconexao.h"
#include "shell/U_DataModule_Library.h"
#include "shell/U_Erro.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace shell {
namespace {

bool g_started = false;
// Set while the module loads, before this unit's own globals are initialised: a function-local
// value is made at its first use, so the loading cannot be undone by a later initialisation.
RegisterFactory& registerFactory() {
    static RegisterFactory factory;
    return factory;
}
// The register while open (the other subsystems read it through their own global).
QPointer<QDialog> g_register;

} // namespace

void Startup() {
    if (g_started)
        return;
    // The search dialogs, the error form and the data module, in this order; the module frees them
    // at exit.
    xelpa::F_PesquisaGlobal = new xelpa::TF_PesquisaGlobal();
    xelpa::F_PesquisaGlobal2 = new xelpa::TF_PesquisaGlobal2();
    xelpa::F_PesquisaGlobal5 = new xelpa::TF_PesquisaGlobal5();
    xelpa::F_PesquisaGlobal5Report = new xelpa::TF_PesquisaGlobal5Report();
    F_Erro = new TF_Erro();
    DataModule_Library = new TDataModule_Library(qApp);
    // Dates are written and read as dd/mm/yyyy by the platform whatever the machine's locale.
    g_started = true;
}

bool StartedUp() {
    return g_started;
}

void DBSync(pg_conn* handle) {
    Startup();
    ui::SetExceptionHandler([](const std::exception& e) {
        if (F_Erro)
            F_Erro->Translate(nullptr, e);
    });
    db::Connection* database = DataModule_Library->Database1;
    database->CloseDataSets();
    LigaSessao(*database, handle);
    bool ok = false;
    const int language = database->ParamValue(QStringLiteral("LANGUAGE")).toInt(&ok);
    ui::SetActiveLanguage(ok ? language : 1);
}

bool RelogiosCompativeis(const QDateTime& servidor, const QDateTime& local) {
    constexpr qint64 tresHoras = 3 * 3600 * 1000; // an eighth of a day
    const qint64 diferenca = local.msecsTo(servidor);
    return diferenca <= tresHoras && diferenca >= -tresHoras;
}

void AbreRegistro(QDialog* form, bool modal, const QDateTime& servidor, const QDateTime& local) {
    if (!modal) {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        return;
    }
    std::unique_ptr<QDialog> owned(form);
    if (!RelogiosCompativeis(servidor, local)) {
        ui::MessageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    ui::ShowModal(form);
}

void SetRegisterFactory(RegisterFactory factory) {
    registerFactory() = std::move(factory);
}

void ExFNotaEntradaNovo(bool modal) {
    if (!registerFactory())
        throw core::Exception(
            QStringLiteral("O cadastro de notas de entrada não está disponível nesta versão do módulo."));
    QDialog* form = registerFactory()(nullptr);
    g_register = form;
    QDateTime servidor, local;
    try {
        servidor = xelpa::DataHoraServidor();
        local = QDateTime::currentDateTime();
    } catch (...) {
        if (modal)
            delete form;
        throw;
    }
    AbreRegistro(form, modal, servidor, local);
}

void LibExit() {
    if (!g_started)
        return;
    delete g_register.data();
    delete std::exchange(xelpa::F_PesquisaGlobal, nullptr);
    delete std::exchange(xelpa::F_PesquisaGlobal2, nullptr);
    delete std::exchange(xelpa::F_PesquisaGlobal5, nullptr);
    TF_Erro* erro = std::exchange(F_Erro, nullptr);
    delete erro;
    TDataModule_Library* dm = std::exchange(DataModule_Library, nullptr);
    delete dm;
    // Freed last, as the application object would when the module is unloaded: widgets cannot
    // outlive the host's application object.
    delete std::exchange(xelpa::F_PesquisaGlobal5Report, nullptr);
    ui::SetExceptionHandler({});
    DefineReconector({});
    g_started = false;
}

} // namespace shell
