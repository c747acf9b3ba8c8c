#include "LoginDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace host {

LoginDialog::LoginDialog(const QString& user, QWidget* parent)
    : QDialog(parent)
    , m_user(new QLineEdit(user, this))
    , m_password(new QLineEdit(this)) {
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(QStringLiteral("Conectar ao banco de dados"));
    m_user->setObjectName(QStringLiteral("EdUsuario"));
    m_password->setObjectName(QStringLiteral("EdSenha"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Conectar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Usuário:"), m_user);
    form->addRow(QStringLiteral("Senha:"), m_password);
    form->addRow(buttons);
    (user.isEmpty() ? m_user : m_password)->setFocus();
}

QString LoginDialog::user() const {
    return m_user->text().trimmed();
}

QByteArray LoginDialog::password() const {
    return m_password->text().toUtf8();
}

} // namespace host
