#pragma once
// Confirmation of an action by a database user: the user name and password are proved by
// opening a second connection, as that user, to the server and database of the module's
// connection; the connection is closed at once. The password is checked by the server only and
// never kept: the edit is cleared after each try.

#include "framework/C_Filter.h"
#include "ui_U_Login_Confirmacao.h"

class QLabel;
class QLineEdit;
class QMenu;

namespace db {
class Query;
}

namespace xelpa {

// How a login try ended.
enum class ResultadoLogin {
    Aceito,     // the server asked for the password and accepted it
    Recusado,   // the server refused the login, or accepted it without checking a password
    SemResposta // the server did not answer within the time limit
};

// Tries a login on the server and database that `servidor` names (libpq connection options; any
// user, password or password file in them is ignored), waiting at most `segundos`. The
// connection is closed before returning; the password is not kept.
ResultadoLogin ConfirmaLogin(const QString& servidor, const QString& usuario, const QString& senha,
                             int segundos);

// The connection options of a live connection without its login: host, port, database, SSL...
QString ServidorDaConexao(const db::Query& query);

class TF_Login_Confirmacao : public TFilter, public Ui::TF_Login_Confirmacao {
    Q_OBJECT
public:
    explicit TF_Login_Confirmacao(QWidget* parent = nullptr);

    // Every control of U_Login_Confirmacao.ui is a member of the generated class this form
    // inherits; Usuario takes its entry in upper case.

    QMenu* PopupMenu1;
    QAction* Ok1;
    QAction* Cancel1;
    db::Query* Query1;

    // The typed login connected; read by the caller after the dialog closed.
    bool conectou = false;
    // The user name that connected.
    QString current_user;
    // The server to prove the login on (libpq connection options); empty: the one of Query1's
    // connection, the module's shared database.
    QString Servidor;
    // Seconds the check waits for the server.
    int TempoLimite = 5;

    // Whether the employee with the typed user name may take back goods of a client.
    bool permiteClienteDevRomaneio();

    // Handlers
    void B_OKClick() override;
    void B_CancelaClick() override;
    void UsuarioExit();
    void BitBtn2Click();

protected:
    void FormShow() override;
};

// The instance a caller created for one confirmation.
extern TF_Login_Confirmacao* F_Login_Confirmacao;

} // namespace xelpa
