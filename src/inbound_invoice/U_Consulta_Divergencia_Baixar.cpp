/*
 * Asks for a justification and closes with mrOk or mrCancel; the text stays in Memo1 for the
 * caller to read. Its length is enforced while editing, its presence only on OK.
 */
#include "inbound_invoice/U_Consulta_Divergencia_Baixar.h"

#include "framework/U_XELPA.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QPlainTextEdit>

namespace xelpa {

TF_Consulta_Divergencia_Baixar* F_Consulta_Divergencia_Baixar = nullptr;

namespace {

constexpr int kMaximo = 250;

} // namespace

TF_Consulta_Divergencia_Baixar::TF_Consulta_Divergencia_Baixar(QWidget* parent)
    : TFilter(parent) {
    setObjectName(QStringLiteral("F_Consulta_Divergencia_Baixar"));
    SetupClient(static_cast<Ui::TF_Consulta_Divergencia_Baixar&>(*this));
    setWindowTitle(QStringLiteral("Informe uma Justificativa..."));
    // The text is cut at its limit as it is typed or pasted.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString texto = Memo1->toPlainText();
        // setPlainText fires textChanged again; that nested call finds exactly kMaximo characters
        // and stops. It also sends the cursor to the start, hence the move to the end.
        if (texto.size() > kMaximo) {
            Memo1->setPlainText(texto.left(kMaximo));
            Memo1->moveCursor(QTextCursor::End);
        }
    });
    Cancela1 = new QAction(QStringLiteral("Cancela"), this);
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    Cancela1->setVisible(false);
    addAction(Cancela1);
    ui::Connect(Cancela1, &QAction::triggered, this, [this] { B_Cancela->click(); });
}

void TF_Consulta_Divergencia_Baixar::B_OKClick() {
    // Blanks alone count as empty, but an accepted text is not trimmed. Abort must leave the
    // handler, since no return stands between it and mrOk.
    if (Memo1->toPlainText().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Justificativa inválida !"), ui::mtError, ui::mbOK);
        Memo1->setFocus(Qt::OtherFocusReason);
        ui::Abort();
    }
    SetModalResult(ui::mrOk);
}

void TF_Consulta_Divergencia_Baixar::B_CancelaClick() {
    SetModalResult(ui::mrCancel);
}

} // namespace xelpa
