/*
 * Edits one attachment row of the list query it is given, keeping only the chosen file's path
 * until the save. B_AnexoClick puts the row in edit state and fills in the name, and grava hands
 * the path and the optional GravaNota to AnexosNotaEntrada. Both save buttons go through grava:
 * one then starts another row, the other closes the dialog.
 */
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Anexos_Novo.h"

#include "framework/C_Global_Form.h"
#include "inbound_invoice/AnexosNotaEntrada.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/LookupKey.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTextCursor>
#include <QToolButton>

namespace xelpa {

TF_Nota_Entrada_Detalhe_Anexos_Novo::TF_Nota_Entrada_Detalhe_Anexos_Novo(AnexosNotaEntrada& anexos,
                                                                         db::Query& lista, QWidget* parent)
    : TF_DetailGrid5(parent)
    , m_anexos(anexos) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Anexos_Novo"));
    DS_NotaEntradaAnexos = new db::DataSource(this, &lista);
    DS_NotaEntradaAnexos->setObjectName(QStringLiteral("DS_NotaEntradaAnexos"));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Anexos_Novo&>(*this));
    setWindowTitle(QStringLiteral("Detalhes Anexos"));
    ui::BindDataControls(this);
    FirstTabField = edtArquivo;
    // The name comes from the file chosen, never typed.
    edtArquivo->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); color: navy; "
                                             "font-weight: bold; }"));
    // The description keeps to what the dialog takes.
    edtDescricao->setTabChangesFocus(true);
    connect(edtDescricao, &QPlainTextEdit::textChanged, this, [this] {
        const QString texto = edtDescricao->toPlainText();
        // The cut below triggers this handler again, and this test ends that second call.
        if (texto.size() <= kTamanhoDescricaoAnexo)
            return;
        edtDescricao->setPlainText(texto.left(kTamanhoDescricaoAnexo));
        edtDescricao->moveCursor(QTextCursor::End);
    });
    // The chooser is a replaceable member, so a caller can supply the path without opening the
    // file dialog.
    OpenDialogAnexo = [](QWidget* pai) {
        return QFileDialog::getOpenFileName(pai, QString(), QString(), QStringLiteral("*.*"));
    };
    ui::Connect(B_Anexo, &QToolButton::clicked, this, [this] { B_AnexoClick(); });
    ui::SetLookupButton(edtArquivo, B_Anexo);
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::FormShow() {
    // A path left from an earlier showing would otherwise be saved with the row shown now.
    arquivoAnexado.clear();
    FirstTabField = edtArquivo;
    TF_DetailGrid5::FormShow();
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::B_AnexoClick() {
    const QString caminho = OpenDialogAnexo ? OpenDialogAnexo(this) : QString();
    if (caminho.isEmpty())
        return;
    db::DataSet& l = TabelaDefinida(MainTable);
    // A row being inserted must stay in insert state, so Edit is called only when the row is in
    // neither state.
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        l.Edit();
    // Only the path is held until the row is saved; the file is read then.
    arquivoAnexado = caminho;
    // Only the file name reaches the row: /tmp/nota.pdf is stored as nota.pdf.
    l.FieldByName(QStringLiteral("NOME_ARQUIVO")).SetAsString(QFileInfo(caminho).fileName());
    edtDescricao->setFocus(Qt::OtherFocusReason);
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::grava() {
    db::DataSet& l = TabelaDefinida(MainTable);
    // With no pending change there is nothing to store, and GravaNota stays set for a later save.
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        return;
    m_anexos.Grava(arquivoAnexado, GravaNota);
    // Cleared only after Grava returns, so a save that throws keeps the path and GravaNota for
    // another try. Dropping GravaNota afterwards keeps the next attachment from storing the
    // invoice again.
    arquivoAnexado.clear();
    GravaNota = nullptr;
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::B_NovoClick() {
    edtArquivo->setFocus(Qt::OtherFocusReason);
    ExecutaOnExit();
    // The current row is saved before Novo moves to another one; an exception here leaves the user
    // on the unsaved row.
    grava();
    Novo();
    if (ShowHandlerAtivo())
        FormShow();
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::B_GravaClick() {
    ExecutaOnExit();
    grava();
    // Reached only when the save did not throw, so a failed save leaves the dialog open.
    close();
}

} // namespace xelpa
