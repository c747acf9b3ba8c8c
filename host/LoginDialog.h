#pragma once
// The login asked when the server wants a password that no setting gave.

#include <QByteArray>
#include <QDialog>

class QLineEdit;

namespace host {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(const QString& user, QWidget* parent = nullptr);

    QString user() const;
    QByteArray password() const;

private:
    QLineEdit* m_user;
    QLineEdit* m_password;
};

} // namespace host
