/*
 * Links purchase orders to the inbound invoice open in the editor and generates the invoice's
 * items from them. A number is typed or picked from a search, and both ways end in DBEdit1Exit,
 * which checks the order and copies its year and number into the link row. Saving, or asking for a
 * new row, then stores the link, has the database generate the items and recomputes the header
 * totals over all linked orders. The dialog works on the editor's own data sets, so its changes
 * show there, and the header totals stay in edit until the editor saves them.
 */
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Ordem_Novo.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "platform/core/Decimal.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

namespace xelpa {

namespace {

using core::Decimal;

// An amount as text with the Brazilian separators ("1.234,50"), whatever the server's locale.
QString valorTexto(const QString& expressao) {
    // The mask gives 1234.5 as "1,234.50", and TRANSLATE swaps comma and point in one pass, giving
    // "1.234,50". Two successive replacements would mix the separators up. The expression goes
    // into the SQL as it stands, so callers pass only fixed column expressions and bind values as
    // parameters.
    return QStringLiteral("TRANSLATE(TO_CHAR(") + expressao +
           QStringLiteral(", 'FM999,999,999,999,990.00'), ',.', '.,')");
}

// The value of the order's index at the invoice's emission (:DATA_EMISSAO), 1 when it has none.
const QString kFatorIndice =
    QStringLiteral("CROSS JOIN LATERAL (SELECT COALESCE(NULLIF(XELPA_FIN.VALOR_INDICE(O.CODIGO_INDICE, "
                   ":DATA_EMISSAO), 0), 1) "
                   "FATOR) FI");

// An order that is open for delivery: sent, approved, not settled by hand, in the supplier group.
const QString kOrdemEmAberto =
    QStringLiteral("O.ENVIADA = 1 AND O.APROVADO = 'S' AND O.DATA_BAIXA IS NULL AND ");

// An approved order item I still to be delivered.
const QString kItemEmAberto =
    QStringLiteral("I.APROVADO = 1 AND NVL(I.QUANTIDADE_RECEBIDA, 0) < I.QUANTIDADE");

// The order's purchase process, "year/number" in at most 12 characters, or Null.
const QString kProcessoCompra =
    QStringLiteral("CASE WHEN O.NUMERO_PROCESSO IS NOT NULL THEN SUBSTR(O.ANO_PROCESSO || '/' || "
                   "O.NUMERO_PROCESSO, 1, 12) END");

// Insert counts as well as Edit, because a link row that was just added is still in Insert while
// its number is being typed.
bool emEdicao(const db::DataSet& q) {
    return q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert;
}

} // namespace

// The editor is both the parent and the source of the data, kept by reference, so the dialog must
// not outlive it.
TF_Nota_Entrada_Detalhe_Ordem_Novo::TF_Nota_Entrada_Detalhe_Ordem_Novo(TF_Nota_Entrada_Detalhe_Novo& editor)
    : TF_DetailGrid2(&editor)
    , m_editor(editor) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Ordem_Novo"));
    // The source is attached to the editor's own query, so the dialog and the editor share its
    // rows and its current position.
    DS_Ordem_Compra_Entregue = new db::DataSource(this, editor.Q_Ordem_Compra_Entregue);
    DS_Ordem_Compra_Entregue->setObjectName(QStringLiteral("DS_Ordem_Compra_Entregue"));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Ordem_Novo&>(*this));
    ui::BindDataControls(this);
    // Lets the user look the order up with the Enter key while the focus stays in the number
    // field. The shortcut works anywhere in the window.
    Enter1 = new QAction(QStringLiteral("Enter"), this);
    Enter1->setObjectName(QStringLiteral("Enter1"));
    Enter1->setShortcut(QKeySequence(Qt::Key_Return));
    Enter1->setShortcutContext(Qt::WindowShortcut);
    addAction(Enter1);
    ui::Connect(Enter1, &QAction::triggered, this, [this] { Enter1Click(); });
    SetOnExit(DBEdit1, [this](QObject*) { DBEdit1Exit(); });
    ui::Connect(b_pesquisa, &QToolButton::clicked, this, [this] { b_pesquisaClick(); });
    ui::SetLookupButton(DBEdit1, b_pesquisa);
}

// These three edits are filled in code by DBEdit1Exit and do not follow the current row, so they
// would go on showing the previous order if they were not cleared.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::limpaRotulos() {
    for (QLineEdit* e : {Edit1, Edit2, Edit4})
        e->clear();
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::FormShow() {
    // Set before the base FormShow runs, so the base finds it in place.
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
    limpaRotulos();
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::Enter1Click() {
    DBEdit1Exit();
}

// Lists the orders that can be chosen. The pending value covers only items not fully delivered: 10
// ordered, 4 received at 5.00 with an index factor of 2 gives 6 x 5.00 x 2 = 60.00. The delay in
// days is held at 0 for orders not yet due. An invoice without a situation counts as not closed,
// so it keeps its order off the list.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::b_pesquisaClick() {
    DBEdit1->setFocus(Qt::OtherFocusReason);
    // Orders of the company still open for delivery, none linked to an invoice that is not closed.
    const QString sql =
        QStringLiteral(
            "SELECT SUBSTR(O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA, 1, 12) \"Ordem Compra\",\n"
            "       O.NUMERO_ORDEM \"Documento\", O.DATA_EMISSAO \"Data\", O.ID_INTEGRACAO \"Cód. NIMBI\",\n"
            "       ") +
        kProcessoCompra +
        QStringLiteral(" \"Processo Compra\",\n"
                       "       O.PREVISAO_ENTREGA \"Previsão Entrega\",\n"
                       "       GREATEST(CURRENT_DATE - O.PREVISAO_ENTREGA::DATE, 0) \"Atraso\",\n"
                       "       ") +
        valorTexto(QStringLiteral("O.VALOR_TOTAL * FI.FATOR")) + QStringLiteral(" \"Valor\",\n       ") +
        valorTexto(QStringLiteral(
            "SUM((I.QUANTIDADE - NVL(I.QUANTIDADE_RECEBIDA, 0)) * I.VALOR_UNITARIO) * FI.FATOR")) +
        QStringLiteral(" \"Vr.Pendente\",\n       D.DESCRICAO \"Índice\", ") +
        valorTexto(QStringLiteral("O.VALOR_TOTAL")) + QStringLiteral(" \"Valor Índice\",\n       ") +
        kPrazoPagamentoOrdem +
        QStringLiteral(" \"Prazo Pagamento\"\n"
                       "  FROM XELPA_MAT.ORDEM_COMPRA O\n"
                       "  JOIN XELPA_MAT.ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA\n"
                       "                              AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA\n"
                       "  JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
                       "  LEFT JOIN XELPA_FIN.INDICE D ON D.CODIGO_INDICE = O.CODIGO_INDICE\n  ") +
        kFatorIndice + QStringLiteral("\n WHERE O.CODIGO_EMPRESA = :CODIGO_EMPRESA AND ") + kOrdemEmAberto +
        kOrdemDoGrupoFornecedor + QStringLiteral("\n   AND ") + kItemEmAberto +
        QStringLiteral(
            "\n   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.ORDEM_COMPRA_ENTREGUE E\n"
            "                     JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = "
            "E.SEQUENCIAL_NOTA_ENTRADA\n"
            "                    WHERE E.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA\n"
            "                      AND E.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA\n"
            "                      AND NVL(N.SITUACAO, ' ') <> 'F')\n"
            " GROUP BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.NUMERO_ORDEM, O.DATA_EMISSAO,\n"
            "          O.ID_INTEGRACAO, O.ANO_PROCESSO, O.NUMERO_PROCESSO, O.PREVISAO_ENTREGA, "
            "O.VALOR_TOTAL,\n"
            "          O.CODIGO_FORNECEDOR, FI.FATOR, D.DESCRICAO\n"
            " ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA");
    const QVariant documento =
        PesquisaGlobal(sql,
                       {{QStringLiteral("FORNECEDOR"), m_editor.fornecedorDoGrupo()},
                        {QStringLiteral("DATA_EMISSAO"), m_editor.campo("DATA_EMISSAO")},
                        {QStringLiteral("CODIGO_EMPRESA"), m_editor.campo("CODIGO_EMPRESA")}},
                       2, false, 750);
    // Null means nothing was chosen; the row then keeps the number it had.
    if (db::IsNull(documento))
        return;
    MainTable->FieldByName(QStringLiteral("NUMERO_ORDEM")).SetAsString(documento.toString());
    // The number chosen goes through the same check as a typed one, and that check also fills the
    // order's year and number.
    DBEdit1Exit();
}

// Checks the order number and completes the link row. It runs on leaving the field, on Enter,
// after the search and, through ExecutaOnExit, before a save or a new row, so it must bear being
// repeated for the same number.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::DBEdit1Exit() {
    db::DataSet& q = *MainTable;
    if (!emEdicao(q))
        return;
    db::Field& numero = q.FieldByName(QStringLiteral("NUMERO_ORDEM"));
    // The text on screen may not have reached the field yet, as when Enter is pressed without
    // leaving the control, so it is copied first. A blank text leaves the field as it is.
    if (!DBEdit1->text().trimmed().isEmpty())
        numero.SetAsString(DBEdit1->text());
    // Nothing typed, nothing to look up: the save refuses the empty number.
    if (numero.IsNull())
        return;
    // Spaces around the number are ignored on both sides. The order must be open and have at least
    // one approved item still to be received. If several orders share the number, the one with the
    // lowest year and number is used, as the ORDER BY puts it first.
    const auto ordem = AbreConsulta(
        QStringLiteral("SELECT O.DATA_EMISSAO \"Data\", ") + kProcessoCompra +
            QStringLiteral(" \"Processo Compra\",\n       ") +
            valorTexto(QStringLiteral("O.VALOR_TOTAL * FI.FATOR")) +
            QStringLiteral(" \"Valor\", O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA\n"
                           "  FROM XELPA_MAT.ORDEM_COMPRA O\n  ") +
            kFatorIndice + QStringLiteral("\n WHERE TRIM(O.NUMERO_ORDEM) = TRIM(:NUMERO) AND ") +
            kOrdemEmAberto + kOrdemDoGrupoFornecedor +
            QStringLiteral("\n   AND EXISTS (SELECT 1 FROM XELPA_MAT.ITEM_COMPRA I\n"
                           "                WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA\n"
                           "                  AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND ") +
            kItemEmAberto + QStringLiteral(")\n ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA"),
        {{QStringLiteral("NUMERO"), numero.Value()},
         {QStringLiteral("FORNECEDOR"), m_editor.fornecedorDoGrupo()},
         {QStringLiteral("DATA_EMISSAO"), m_editor.campo("DATA_EMISSAO")}});
    if (ordem->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Ordem de Compra não cadastrada ou já baixada!"), ui::mtWarning,
                       ui::mbOK);
        // Emptying the number is what stops a later save: B_GravaClick refuses a row whose number
        // is null.
        numero.Clear();
        return;
    }
    Edit1->setText(
        ordem->FieldByName(QStringLiteral("Data")).AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    Edit2->setText(ordem->FieldByName(QStringLiteral("Processo Compra")).AsString());
    Edit4->setText(ordem->FieldByName(QStringLiteral("Valor")).AsString());
    // NUMERO_ORDEM is the document number the user knows. These two columns are the order's key,
    // and the item generation and the totals use them instead.
    for (const char* chave : {"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA"})
        q.FieldByName(QLatin1String(chave)).SetValue(ordem->FieldByName(QLatin1String(chave)).Value());
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::B_GravaClick() {
    // A number typed and not yet left is taken first (a tool-bar button takes no focus).
    ExecutaOnExit();
    // Comes after the exit handler, which would otherwise fill the edits again.
    limpaRotulos();
    // Catches an empty number as well as one that the lookup above has just rejected and cleared.
    // The dialog stays open for another try.
    if (MainTable->FieldByName(QStringLiteral("NUMERO_ORDEM")).IsNull()) {
        ui::MessageDlg(QStringLiteral("Ordem de Compra inválida!"), ui::mtInformation, ui::mbOK);
        return;
    }
    // An error in the save or the generation leaves by exception, so close is not reached.
    GeraItemEntrada();
    close();
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::geraItensDaOrdem(const QVariant& nota, const QVariant& ano,
                                                          const QVariant& ordem) {
    // In the caller's transaction when one is open, else in one of its own.
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        // The function is called for its effect, the creation of the items, and its result is
        // dropped. It works on stored data, so the callers save the link row first.
        AbreConsulta(
            QStringLiteral(
                "SELECT XELPA_MAT_PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA(:SEQUENCIAL_NOTA, :ANO, :ORDEM)"),
            {{QStringLiteral("SEQUENCIAL_NOTA"), nota},
             {QStringLiteral("ANO"), ano},
             {QStringLiteral("ORDEM"), ordem}});
    });
}

// Does its work only when the editor asks for item generation and its items tab is visible. It
// then saves the link, generates the items, reloads the editor's items and brings the totals up to
// date, in that order.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::GeraItemEntrada() {
    if (m_editor.GERAR_ITEM_ENTRADA != 1 || !m_editor.abaVisivel(m_editor.TabSheetItens))
        return;
    db::DataSet& q = *MainTable;
    // A refused or failed save passes its error on and generates nothing; the dialog stays open.
    if (emEdicao(q)) {
        Grava();
        // The save ends the editing, so the row is put back in edit before the rest goes on.
        q.Edit();
    }
    geraItensDaOrdem(q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value(),
                     q.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).Value(),
                     q.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).Value());
    // The items were inserted by the database, so the editor's query must be reopened to show
    // them.
    m_editor.reabreDaNota(*m_editor.Q_Item_Entrada);
    atualizaDados();
}

// Finishes the current link and starts another. The items belong to the row being left, not to the
// new one.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::B_NovoClick() {
    ExecutaOnExit();
    limpaRotulos();
    db::DataSet& q = *MainTable;
    // Read before the base call, because afterwards the current row is the new one and these
    // values could no longer be taken from it.
    const QVariant nota = q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value();
    const QVariant ano = q.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).Value();
    const QVariant ordem = q.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).Value();
    TF_DetailGrid2::B_NovoClick();
    // The save succeeded when the new row is waiting for its number.
    if (!emEdicao(q) || !q.FieldByName(QStringLiteral("NUMERO_ORDEM")).IsNull() || db::IsNull(ano) ||
        db::IsNull(ordem))
        return;
    geraItensDaOrdem(nota, ano, ordem);
    m_editor.reabreDaNota(*m_editor.Q_Ordem_Compra_Entregue);
    atualizaDados();
    // Comes last, because the links are reopened and walked through before it. The user can then
    // type the next number straight away.
    q.Insert();
}

// Recomputes the header totals from zero over every linked order instead of adding the latest one,
// so running it again with the same links gives the same result.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::atualizaDados() {
    Decimal desconto, ipi, acrescimo, total, servico;
    db::DataSet& links = *m_editor.Q_Ordem_Compra_Entregue;
    // The walk moves the cursor of the shared link query and leaves it at the end, so callers must
    // not count on the current row afterwards.
    for (links.First(); !links.Eof(); links.Next()) {
        // Yields one row per order. Materials of type 'S' add to the services and all others,
        // those without a type included, to the products. An order with IPI 10 and items of 100 in
        // goods and 50 in services gives 100, 50 and 10: discount, IPI and surcharge belong to the
        // order and count once, however many items it has. The discount is 0 unless the company's
        // parameter admits it.
        const auto o = AbreConsulta(
            QStringLiteral(R"(
SELECT CASE WHEN P.CONSIDERA_DESC_OC_NE = 1 THEN NVL(N.VALOR_DESCONTOS, 0) ELSE 0 END DESCONTO,
       NVL(N.IPI, 0) VALOR_IPI, NVL(N.VALOR_ACRESCIMOS, 0) ACRESCIMO,
       NVL(SUM(I.VALOR_TOTAL) FILTER (WHERE NVL(M.TIPO_MATERIAL, ' ') <> 'S'), 0) VALOR_TOTAL,
       NVL(SUM(I.VALOR_TOTAL) FILTER (WHERE M.TIPO_MATERIAL = 'S'), 0) VALOR_SERVICO
  FROM XELPA_MAT.ORDEM_COMPRA N
  LEFT JOIN XELPA_MAT.PARAMETRO_MATERIAIS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN XELPA_MAT.ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = N.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = N.NUMERO_ORDEM_COMPRA
  LEFT JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
 WHERE N.NUMERO_ORDEM_COMPRA = :ORDEM AND N.ANO_ORDEM_COMPRA = :ANO
 GROUP BY P.CONSIDERA_DESC_OC_NE, N.VALOR_DESCONTOS, N.IPI, N.VALOR_ACRESCIMOS)"),
            {{QStringLiteral("ORDEM"), links.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).Value()},
             {QStringLiteral("ANO"), links.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).Value()}});
        // A link whose order is not found, such as a row without a number yet, adds nothing.
        if (o->IsEmpty())
            continue;
        desconto += o->FieldByName(QStringLiteral("DESCONTO")).AsBCD();
        ipi += o->FieldByName(QStringLiteral("VALOR_IPI")).AsBCD();
        acrescimo += o->FieldByName(QStringLiteral("ACRESCIMO")).AsBCD();
        total += o->FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD();
        servico += o->FieldByName(QStringLiteral("VALOR_SERVICO")).AsBCD();
    }
    db::Query& cab = m_editor.cabecalho();
    // The header may already hold unsaved changes by the user, so it is put in edit only when it
    // is not there yet.
    if (!emEdicao(cab))
        cab.Edit();
    cab.FieldByName(QStringLiteral("TOTAL_PRODUTOS")).SetAsBCD(total);
    cab.FieldByName(QStringLiteral("VALOR_SERVICO")).SetAsBCD(servico);
    cab.FieldByName(QStringLiteral("VALOR_IPI")).SetAsBCD(ipi);
    const bool comProdutos = cab.FieldByName(QStringLiteral("TOTAL_PRODUTOS")).AsBCD() > Decimal();
    const bool comServico = cab.FieldByName(QStringLiteral("VALOR_SERVICO")).AsBCD() > Decimal();
    // With services the discount is written even when it is 0, which replaces an older value.
    // Without them it needs to be above 0 and to have products to apply to, so a discount of 5
    // with both totals at 0 leaves the header's value alone.
    if ((desconto > Decimal() && comProdutos) || comServico) {
        cab.FieldByName(QStringLiteral("DESCONTOS")).SetAsBCD(desconto);
        // A value set in code does not make the user leave the field, so the editor's exit handler
        // is called by hand.
        m_editor.DBEdit8Exit();
    }
    // The same rule as for the discount, applied to the surcharges of the orders, which go to the
    // header's accessory expenses.
    if ((acrescimo > Decimal() && comProdutos) || comServico) {
        cab.FieldByName(QStringLiteral("DESPESAS_ACESSORIAS")).SetAsBCD(acrescimo);
        m_editor.DBEdit9Exit();
    }
}

} // namespace xelpa
