/*
 * Attaches the shared database to a session the host owns and, after a loss, gets another through
 * the function the host registered. AvisaConexaoPerdida asks the user and calls Reconecta, which
 * passes the new handle to LigaSessao. Without a registered function the user only gets the notice
 * of the loss.
 */
#include "shell/Reconexao.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_DataModule_Library.h"

#include <libpq-fe.h>

namespace shell {
namespace {

// A local static is built on first use, so it does not depend on the start-up order of other
// globals.
Reconector& reconector() {
    static Reconector r;
    return r;
}

} // namespace

void PreparaSessao(db::Connection& database) {
    // The false makes the setting last for the session, not just the transaction; the bound value
    // is "15000ms".
    database.Exec(
        QStringLiteral("SELECT set_config('lock_timeout', $1, false)"),
        {db::BindValue(db::ParamType::String, QString::number(kLockTimeoutMs) + QStringLiteral("ms"))});
}

void LigaSessao(db::Connection& database, pg_conn* handle) {
    database.Detach();
    // Attached twice: the parameter rows are read over the session itself, and the second attach
    // then finds those lines already in Params.
    database.Attach(handle);
    const QStringList lines = xelpa::CarregaParametrosSessao();
    database.Detach();
    database.Params() = lines;
    database.Attach(handle);
    PreparaSessao(database);
}

void DefineReconector(Reconector r) {
    reconector() = std::move(r);
}

bool PodeReconectar() {
    // An empty function converts to false, so registering a null one takes the reconnection away.
    return bool(reconector());
}

void Reconecta() {
    if (!DataModule_Library || !reconector())
        throw core::Exception(
            QStringLiteral("Não é possível reconectar ao banco de dados por este programa."));
    db::Connection& database = *DataModule_Library->Database1;
    // Nothing of the lost session is settled or kept: its transaction and statements are gone.
    database.Detach();
    pg_conn* handle = reconector()();
    // When this raises, the database stays detached, and Reconecta can be called again.
    if (!handle || PQstatus(handle) != CONNECTION_OK)
        throw core::Exception(QStringLiteral("Não foi possível reconectar ao banco de dados."));
    LigaSessao(database, handle);
}

void AvisaConexaoPerdida() {
    const QString perdida = QStringLiteral("A conexão com o banco de dados foi perdida. O que foi digitado "
                                           "continua na tela, mas não foi gravado.");
    if (!PodeReconectar()) {
        ui::MessageDlg(perdida, ui::mtError, ui::mbOK);
        return;
    }
    if (ui::MessageDlg(perdida + QStringLiteral("\nDeseja reconectar agora?"), ui::mtError, ui::mbYesNo) !=
        ui::mrYes)
        return;
    try {
        Reconecta();
    } catch (const core::Exception& e) {
        ui::MessageDlg(e.Message(), ui::mtError, ui::mbOK);
        return;
    }
    ui::MessageDlg(QStringLiteral("Conexão restabelecida. Grave novamente o que foi digitado."),
                   ui::mtInformation, ui::mbOK);
}

} // namespace shell
