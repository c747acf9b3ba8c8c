/*
 * Fills the generated login form, focuses the password when the user is already known, and ends as
 * accepted or rejected by its two buttons.
 */
#include "LoginDialog.h"

#include "ui_LoginDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace host {

LoginDialog::LoginDialog(const QString& user, const QString& problem, QWidget* parent)
    : QDialog(parent) {
    // Only a holder of pointers: setupUi makes the widgets children of the dialog, so the two
    // pointers kept outlive it.
    Ui::LoginDialog tela;
    tela.setupUi(this);
    m_user = tela.EdUsuario;
    m_password = tela.EdSenha;
    m_user->setText(user);
    tela.LbProblema->setText(problem);
    tela.LbProblema->setVisible(!problem.isEmpty());
    connect(tela.BtConectar, &QPushButton::clicked, this, &QDialog::accept);
    connect(tela.BtCancelar, &QPushButton::clicked, this, &QDialog::reject);
    (user.isEmpty() ? m_user : m_password)->setFocus();
}

QString LoginDialog::user() const {
    return m_user->text().trimmed();
}

QByteArray LoginDialog::password() const {
    return m_password->text().toUtf8();
}

} // namespace host
