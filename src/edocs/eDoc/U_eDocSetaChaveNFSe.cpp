/*
 * Takes a typed verification key and RPS number, checks their form and hands them to
 * AplicaChaveNFSe, whose count tells whether a rejected RPS was found. The dialog closes with mrOk
 * only when that count is not zero.
 */
#include "edocs/eDoc/U_eDocSetaChaveNFSe.h"

#include "platform/os/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QLineEdit>

namespace edocs {

TF_eDocSetaChaveNFSe::TF_eDocSetaChaveNFSe(QWidget* parent)
    : TFilter(parent)
    , configuracao(LeConfiguracaoChaveNFSe(os::Settings())) {
    setObjectName(QStringLiteral("F_eDocSetaChaveNFSe"));
    SetupClient(static_cast<Ui::TF_eDocSetaChaveNFSe&>(*this));
    // The key is kept in upper case as it is typed.
    ui::Connect(edChave, &QLineEdit::textEdited, this, [this](const QString& texto) {
        // setText moves the cursor to the end, so its place is put back for typing in the middle
        // of the key. setText does not emit textEdited, so the handler does not call itself.
        const int cursor = edChave->cursorPosition();
        edChave->setText(texto.toUpper());
        edChave->setCursorPosition(cursor);
    });
}

void TF_eDocSetaChaveNFSe::B_OKClick() {
    // Upper-cased again because a text set by code does not pass through the textEdited handler.
    const QString chave = edChave->text().toUpper();
    const QString numero = edNFSe->text().trimmed();
    bool ok = false;
    const qint64 nrps = numero.toLongLong(&ok);
    // A key of 7 characters is refused and one of 8 passes; a number such as "12a" fails the
    // conversion.
    if (chave.size() < 8 || numero.isEmpty() || !ok) {
        ui::ShowMessage(QStringLiteral("Informe a chave!"));
        return;
    }
    if (AplicaChaveNFSe(configuracao, RpsRejeitada{cnpj, serie, nrps}, chave, hoje()) == 0) {
        ui::MessageDlg(QStringLiteral("Atenção! Nenhuma RPS rejeitada de número ") + numero +
                           QStringLiteral(" e série ") + serie +
                           QStringLiteral(" foi encontrada no Manager e-Doc. A chave não foi aplicada!"),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    ui::ShowMessage(QStringLiteral("Ok, chave aplicada!"));
    SetModalResult(ui::mrOk);
}

} // namespace edocs
