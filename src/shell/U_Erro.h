#pragma once
// The error dialog and the application's exception handler: the user sees the database's
// translation of the message, support staff can copy the raw text.

#include "ui_U_Erro.h"
#include <QDialog>
#include <exception>

class QMenu;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace shell {

class TF_Erro : public QDialog, public Ui::TF_Erro {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The application's exception handler.
    void Translate(QObject* sender, const std::exception& e);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;
    QString sMensagemTecnica;

private:
    void ramoContabil();
};

extern TF_Erro* F_Erro;

} // namespace shell
