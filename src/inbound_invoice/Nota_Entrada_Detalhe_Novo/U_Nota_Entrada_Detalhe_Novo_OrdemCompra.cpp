// The editor's purchase orders: the links of the invoice to its orders (header group "Ordem
// Compra"), added through the order dialog and deleted from the grid, and the checks of a link.
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Ordem_Novo.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace xelpa {

namespace {

// Shared by two refusals: the add button, which looks at the loaded grid before opening the
// dialog, and BeforePost, which counts the links stored in the database.
const QString kUmaOrdemPorNota =
    QStringLiteral("Operação não permitida! Está configurado nos Parâmetros Nota Entrada que não permite "
                   "Várias Ordens de Compra para a mesma nota fiscal. Por favor verifique.");

// Day-first text for the refusal messages, so 2024-03-05 reads 05/03/2024. A value that is no date
// yields an empty text, and the caller below passes only non-null dates.
QString dataTexto(const QVariant& v) {
    return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Wires the order links once for the editor: the SQL that writes a cached row, the dataset events,
// the order dialog, and the buttons and menu of the grid. The update and delete find their row by
// the OLD_ values of all three columns, because an edit may change any of them and the new values
// would then match no stored row.
void TF_Nota_Entrada_Detalhe_Novo::criaOrdemCompra() {
    Upd_Ordem_Compra_Entregue = escritorEmCache(
        *Q_Ordem_Compra_Entregue, "Upd_Ordem_Compra_Entregue",
        QStringLiteral(
            "INSERT INTO XELPA_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, "
            "NUMERO_ORDEM_COMPRA)\nVALUES (:SEQUENCIAL_NOTA_ENTRADA, :ANO_ORDEM_COMPRA, "
            ":NUMERO_ORDEM_COMPRA)"),
        QStringLiteral(R"(
UPDATE XELPA_MAT.ORDEM_COMPRA_ENTREGUE
   SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA,
       NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA
 WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA
   AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA)"),
        QStringLiteral(R"(
DELETE FROM XELPA_MAT.ORDEM_COMPRA_ENTREGUE
 WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA
   AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA)"));
    db::Query& q = *Q_Ordem_Compra_Entregue;
    q.AfterOpen += [this](db::DataSet&) {
        Q_Ordem_Compra_EntregueAfterOpen();
    };
    q.AfterInsert += [this](db::DataSet&) {
        Q_Ordem_Compra_EntregueAfterInsert();
    };
    // BeforePost is where a link is checked. An abort there stops the post, so AfterPost is not
    // reached and nothing is written.
    q.BeforePost += [this](db::DataSet&) {
        Q_Ordem_Compra_EntregueBeforePost();
    };
    q.AfterPost += [this](db::DataSet&) {
        Q_Ordem_Compra_EntregueAfterPost();
    };
    // A delete is cached like a post, so it needs its own hook to reach the database.
    q.AfterDelete += [this](db::DataSet&) {
        Q_Ordem_Compra_EntregueAfterDelete();
    };

    // The dialog gets this editor by reference, and the add and delete buttons below both work
    // through it.
    F_Nota_Entrada_Detalhe_Ordem_Novo = new TF_Nota_Entrada_Detalhe_Ordem_Novo(*this);

    ui::Connect(b_add_ordem, &QToolButton::clicked, this, [this] { b_add_ordemClick(); });
    ui::Connect(b_exclui_ordem, &QToolButton::clicked, this, [this] { b_exclui_ordemClick(); });
    // The grid's menu: the editor's inherited PopupMenu2, whose "Modifica" the links do not have.
    Modifica1->setVisible(false);
    // Disabled as well as hidden, so that no short-cut can trigger it.
    Modifica1->setEnabled(false);
    // With the custom policy the grid emits a request instead of showing a menu itself, and the
    // handler below opens PopupMenu2. The point arrives in viewport coordinates, so the viewport
    // and not the grid maps it to the screen.
    view_OC->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::Connect(view_OC, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu2->popup(view_OC->viewport()->mapToGlobal(p)); });
    // The actions are added to the grid itself, since a short-cut works only for an action that
    // belongs to a widget, not merely while the menu is open.
    for (QAction* a : {Adiciona1, Exclui1})
        view_OC->addAction(a);
    ui::Connect(Adiciona1, &QAction::triggered, this, [this] { Adiciona1Click(); });
    ui::Connect(Exclui1, &QAction::triggered, this, [this] { Exclui1Click(); });
}

// The tax id that the order search in BeforePost is limited to: the head office's when the header
// has one, otherwise the supplier's own. A CGC_MATRIZ of blanks only counts as missing.
QVariant TF_Nota_Entrada_Detalhe_Novo::fornecedorDoGrupo() const {
    const QString matriz = campo("CGC_MATRIZ").toString();
    return matriz.trimmed().isEmpty() ? campo("CGC_FORNECEDOR") : QVariant(matriz);
}

// Reads the parameter from the invoice list's dataset. A closed or empty dataset gives 0, which
// the callers take as one order per invoice, so missing parameters mean the stricter rule.
int TF_Nota_Entrada_Detalhe_Novo::permiteVariasOrdens() const {
    db::Query& p = *m_lista.Q_NotaEntradaParametro;
    return p.Active() && !p.IsEmpty()
               ? p.FieldByName(QStringLiteral("PERMITE_VARIAS_ORDENS_COMPRA")).AsInteger()
               : 0;
}

// Goes through the button's click, so a disabled button also blocks the menu item and its
// short-cut.
void TF_Nota_Entrada_Detalhe_Novo::Adiciona1Click() {
    b_add_ordem->click();
}

void TF_Nota_Entrada_Detalhe_Novo::Exclui1Click() {
    b_exclui_ordem->click();
}

// Adds a link in a fixed order: confirm, save the header, check the single-order rule, run the
// dialog, then recalculate and save again. An abort at any step skips all the later ones.
void TF_Nota_Entrada_Detalhe_Novo::b_add_ordemClick() {
    if (!b_add_ordem->isEnabled())
        return;
    // An invoice with items takes an order only when the user confirms.
    const auto itens = AbreConsulta(
        QStringLiteral(
            "SELECT COUNT(*) QTDE FROM XELPA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
        {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    if (itens->FieldByName(QStringLiteral("QTDE")).AsInteger() > 0 &&
        ui::MessageDlg(
            QStringLiteral("Atencão! Existem itens lançados na Nota de Entrada. Confirmar a Operação ?"),
            ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        ui::Abort();
    // The header is saved before the dialog opens, since the link row stores this invoice's key.
    // This happens before the check below, so a refusal there leaves the header saved.
    gravaCabecalhoAntesDeGerar();
    // Looks only at the rows already loaded, to refuse before the user fills in the dialog.
    // BeforePost repeats the rule against the database.
    if (permiteVariasOrdens() == 0 && !Q_Ordem_Compra_Entregue->IsEmpty()) {
        ui::MessageDlg(kUmaOrdemPorNota, ui::mtError, ui::mbOK);
        ui::Abort();
    }
    F_Nota_Entrada_Detalhe_Ordem_Novo->NovoRegistro(*Q_Ordem_Compra_Entregue);
    // The order's weight and values flow into the header.
    PesoNota();
    // The exit handlers are called by hand because the user has not left these fields. The save
    // after them stores what they recalculated.
    DBEdit7Exit();
    ValorTotalExit();
    gravaCabecalhoAntesDeGerar();
}

// Does nothing when there is no link to remove. The delete made by the dialog comes back through
// AfterDelete, which writes it.
void TF_Nota_Entrada_Detalhe_Novo::b_exclui_ordemClick() {
    if (!b_exclui_ordem->isEnabled() || Q_Ordem_Compra_Entregue->IsEmpty())
        return;
    F_Nota_Entrada_Detalhe_Ordem_Novo->ExcluiRegistro(*Q_Ordem_Compra_Entregue);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Ordem_Compra_EntregueAfterOpen() {
    Q_Ordem_Compra_Entregue->FieldByName(QStringLiteral("VALOR_TOTAL")).DisplayFormat =
        QStringLiteral("###,###,##0.00");
}

// Each new link starts with the key of the invoice being edited, so the dialog need not supply it.
// The order's own keys are filled in later by BeforePost.
void TF_Nota_Entrada_Detalhe_Novo::Q_Ordem_Compra_EntregueAfterInsert() {
    Q_Ordem_Compra_Entregue->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
}

// Turns the order number in the row into the order's real keys, or aborts the post. The checks run
// from the invoice's limit to the order's existence and then its date, and the first that fails
// decides the message.
void TF_Nota_Entrada_Detalhe_Novo::Q_Ordem_Compra_EntregueBeforePost() {
    db::Query& q = *Q_Ordem_Compra_Entregue;
    db::Field& numero = q.FieldByName(QStringLiteral("NUMERO_ORDEM"));
    // One order per invoice, when the register says so.
    if (permiteVariasOrdens() == 0 && !numero.IsNull()) {
        const auto ligada =
            AbreConsulta(QStringLiteral("SELECT COUNT(*) QTDE FROM XELPA_MAT.V_ORDEM_COMPRA_ENTREGUE "
                                        "WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
                         {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
        // With the parameter at 0 and one link stored, the count is 1 and the post is refused.
        // With none stored the count is 0 and the checks go on.
        if (ligada->FieldByName(QStringLiteral("QTDE")).AsInteger() > 0) {
            ui::MessageDlg(kUmaOrdemPorNota, ui::mtError, ui::mbOK);
            ui::Abort();
        }
    }
    // A row without an order number is dropped without a message from here. The test must come
    // before the search, which needs the number.
    if (numero.IsNull())
        ui::Abort();
    // An order of the invoice's supplier group.
    const auto ordem = AbreConsulta(
        QStringLiteral(
            "SELECT O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.CODIGO_EMPENHO, O.DATA_EMISSAO, ") +
            kPrazoPagamentoOrdem +
            QStringLiteral(" PRAZO_PAGAMENTO\n  FROM XELPA_MAT.ORDEM_COMPRA O\n"
                           " WHERE TRIM(O.NUMERO_ORDEM) = TRIM(:NUMERO) AND ") +
            kOrdemDoGrupoFornecedor + QStringLiteral("\n ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA"),
        {{QStringLiteral("NUMERO"), numero.AsString()}, {QStringLiteral("FORNECEDOR"), fornecedorDoGrupo()}});
    // The number is compared without surrounding blanks and may match several orders. The dataset
    // stands on the first row, so if number 15 exists in 2023 and 2024, the ascending sort makes
    // the 2023 order the one linked.
    if (ordem->IsEmpty()) {
        ui::MessageDlg(
            QStringLiteral("Ordem compra inexistente ou não pertence ao mesmo fornecedor da nota !"),
            ui::mtError, ui::mbOK);
        ui::Abort();
    }
    // The chosen order's keys go into the row.
    for (const char* c : {"NUMERO_ORDEM_COMPRA", "ANO_ORDEM_COMPRA", "CODIGO_EMPENHO", "PRAZO_PAGAMENTO"})
        q.FieldByName(QLatin1String(c)).SetValue(ordem->FieldByName(QLatin1String(c)).Value());
    // The order is not emitted after the invoice, when the category checks it.
    const QVariant emissaoOrdem = ordem->FieldByName(QStringLiteral("DATA_EMISSAO")).Value();
    const QVariant emissaoNota = campo("DATA_EMISSAO");
    // The comparison is strict: an invoice of 10/03 with an order of 12/03 is refused, while equal
    // date-times pass. If either date is null the check is skipped.
    if (validar_emissao_compra() && !db::IsNull(emissaoOrdem) && !db::IsNull(emissaoNota) &&
        emissaoNota.toDateTime() < emissaoOrdem.toDateTime()) {
        ui::MessageDlg(QStringLiteral("A emissão da ordem compra (") + dataTexto(emissaoOrdem) +
                           QStringLiteral(") não pode ser maior que a emissão da nota (") +
                           dataTexto(emissaoNota) + QStringLiteral(") !"),
                       ui::mtError, ui::mbOK);
        ui::Abort();
    }
}

// The link is written at once, inside the transaction of the dialog's save or delete, so that the
// dataset keeps nothing cached.
void TF_Nota_Entrada_Detalhe_Novo::Q_Ordem_Compra_EntregueAfterPost() {
    db::Query& q = *Q_Ordem_Compra_Entregue;
    // Outside a transaction the change stays cached. Inside one, ApplyUpdates sends the SQL first
    // and CommitUpdates then clears the cache; the transaction itself is left to whoever opened
    // it.
    if (q.UpdatesPending() && q.Database() && q.Database()->InTransaction()) {
        q.ApplyUpdates();
        q.CommitUpdates();
    }
}

// Shares the path of a post, since the pending delete is applied in the same way.
void TF_Nota_Entrada_Detalhe_Novo::Q_Ordem_Compra_EntregueAfterDelete() {
    Q_Ordem_Compra_EntregueAfterPost();
}

} // namespace xelpa
