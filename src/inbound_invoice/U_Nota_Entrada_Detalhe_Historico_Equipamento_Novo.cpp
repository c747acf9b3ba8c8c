/*
 * Edits one history note about an asset that appears in the cost distribution of the invoice. The
 * asset code can be typed or picked in a search, and both ways end in DBEdit4Exit, which asks the
 * invoice editor for the asset and copies its code, key and description into the row. A code
 * without an asset there brings the focus back and aborts. The note's text is cut to the table's
 * length while it is typed.
 */
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBText.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QTextCursor>
#include <QToolButton>

namespace xelpa {

TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(
    EditorNotaEntrada& editor)
    : TF_DetailGrid2(&editor)
    , m_editor(editor) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo"));
    DS_HistoricoEquip = new db::DataSource(this, editor.Q_HistoricoEquip);
    DS_HistoricoEquip->setObjectName(QStringLiteral("DS_HistoricoEquip"));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo&>(*this));
    ui::BindDataControls(this);
    FirstTabField = DBEdit4;
    // The note takes tabs and keeps to the table's length.
    DBMemo1->setTabChangesFocus(false);
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString texto = DBMemo1->toPlainText();
        if (texto.size() <= kTamanhoHistoricoBem)
            return;
        // Setting the text raises textChanged again, but the second pass finds 512 characters and
        // returns, so it does not loop. A pasted text of 600 characters keeps its first 512. The
        // cursor is then moved to the end, since replacing the text would leave it at the start.
        DBMemo1->setPlainText(texto.left(kTamanhoHistoricoBem));
        DBMemo1->moveCursor(QTextCursor::End);
    });
    SetOnExit(DBEdit4, [this](QObject*) { DBEdit4Exit(); });
    ui::Connect(b_equipamento, &QToolButton::clicked, this, [this] { b_equipamentoClick(); });
    ui::SetLookupButton(DBEdit4, b_equipamento);
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::b_equipamentoClick() {
    DBEdit4->setFocus(Qt::OtherFocusReason);
    const QVariant codigo = PesquisaGlobal(
        QStringLiteral(
            "SELECT B.CODIGO_BEM \"Código\", B.DESCRICAO \"Descrição\", B.ID_BEM \"Código Identificador\"\n"
            "  FROM XELPA_FIS.BEM B\n"
            " WHERE UPPER(B.DESCRICAO) LIKE :WordSearch\n"
            "   AND EXISTS (SELECT 1 FROM XELPA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O\n"
            "                WHERE O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
            "                  AND O.ID_BEM = B.ID_BEM)\n"
            " ORDER BY B.DESCRICAO"),
        {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"),
          m_editor.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value()}},
        1, true);
    // A search closed without a choice leaves the row as it was.
    if (db::IsNull(codigo))
        return;
    MainTable->FieldByName(QStringLiteral("CODIGO_BEM")).SetValue(codigo);
    DBEdit4Exit();
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::DBEdit4Exit() {
    db::DataSet& q = *MainTable;
    const auto bem = m_editor.BemDaDistribuicao(q.FieldByName(QStringLiteral("CODIGO_BEM")).Value());
    if (!bem) {
        ui::MessageDlg(QStringLiteral("Bem Inválido! Não existe lançamento para o mesmo nesta nota !"),
                       ui::mtInformation, ui::mbOK);
        DBEdit4->setFocus(Qt::OtherFocusReason);
        core::Abort();
    }
    // The code is written back too, so the row holds it exactly as the asset record has it.
    for (const char* c : {"CODIGO_BEM", "ID_BEM", "DESCRICAO"})
        q.FieldByName(QLatin1String(c)).SetValue(bem->FieldByName(QLatin1String(c)).Value());
}

} // namespace xelpa
