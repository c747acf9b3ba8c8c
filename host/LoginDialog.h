#pragma once
// The login asked when the server wants a password that no setting gave, and asked again, with
// the reason above the fields, while the server refuses the login typed.

#include <QByteArray>
#include <QDialog>

class QLineEdit;

namespace host {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    // `problem`: why the last login was refused; empty at the first question.
    LoginDialog(const QString& user, const QString& problem, QWidget* parent = nullptr);

    QString user() const;
    QByteArray password() const;

private:
    QLineEdit* m_user;
    QLineEdit* m_password;
};

} // namespace host
