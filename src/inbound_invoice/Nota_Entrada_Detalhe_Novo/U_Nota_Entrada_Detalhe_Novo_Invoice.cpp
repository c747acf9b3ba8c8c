// The tab "Invoices": the invoice's expense shared over commercial invoices of sales orders. A
// share is written the moment it is posted or deleted, each in a unit of work of its own; the
// shares may not add up to more than the invoice's total.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QToolButton>

namespace xelpa {

namespace {

// One commercial invoice with its sales order.
const char* const kInvoice =
    R"(SELECT I.ID_INVOICE, I.NUMERO_INVOICE, I.ID_ORDEM_VENDA, OV.DESCRICAO, OV.CODIGO_EMPRESA
  FROM XELPA_VEN.INVOICE I
  LEFT JOIN XELPA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA
 WHERE I.ID_INVOICE = :ID_INVOICE)";

// The search over the commercial invoices and their sales orders.
const char* const kPesquisaInvoices = R"(SELECT OV.CODIGO_EMPRESA "Empresa", I.ID_INVOICE "Código",
       I.NUMERO_INVOICE "Número Invoice", I.ID_ORDEM_VENDA "Ordem de Venda", OV.DESCRICAO "Descrição"
  FROM XELPA_VEN.INVOICE I
  JOIN XELPA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA
 ORDER BY I.NUMERO_INVOICE)";

} // namespace

// Prepares the shares' dataset and grid. A share passes through the handlers in a fixed order:
// AfterInsert gives it its invoice and key, BeforePost refuses a repeated commercial invoice, and
// AfterPost or AfterDelete writes it at once through gravaInvoices.
void TF_Nota_Entrada_Detalhe_Novo::criaInvoices() {
    db::Query& q = *Q_NotaEntradaInvoice;
    // Only ID_INVOICE and VALOR can change on a stored share. The order number, description and
    // company shown beside them belong to the sales side and are in none of these statements.
    Upd_NotaEntradaInvoice = escritorEmCache(q, "Upd_NotaEntradaInvoice", QStringLiteral(R"(
INSERT INTO XELPA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR)
VALUES (:ID_NOTA_ENTRADA_INVOICE, :SEQUENCIAL_NOTA_ENTRADA, :ID_INVOICE, :VALOR))"),
                                             QStringLiteral(R"(
UPDATE XELPA_MAT.NOTA_ENTRADA_INVOICE SET ID_INVOICE = :ID_INVOICE, VALOR = :VALOR
 WHERE ID_NOTA_ENTRADA_INVOICE = :OLD_ID_NOTA_ENTRADA_INVOICE)"),
                                             QStringLiteral("DELETE FROM XELPA_MAT.NOTA_ENTRADA_INVOICE "
                                                            "WHERE ID_NOTA_ENTRADA_INVOICE = "
                                                            ":OLD_ID_NOTA_ENTRADA_INVOICE"));
    // The key must be there before the row is posted: the check for repeated invoices compares
    // ID_NOTA_ENTRADA_INVOICE <> :ID, and with a null ID that comparison is never true, so no
    // repetition would be found.
    q.AfterInsert += [this](db::DataSet& ds) {
        F(ds, "SEQUENCIAL_NOTA_ENTRADA").SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
        F(ds, "ID_NOTA_ENTRADA_INVOICE")
            .SetAsChave(ProximaSequencia(QStringLiteral("xelpa_mat.sq_nota_entrada_invoice")));
    };
    q.BeforePost += [this](db::DataSet&) {
        Q_NotaEntradaInvoiceBeforePost();
    };
    // Posting writes straight away, so the shares do not wait for the editor's own save. The same
    // goes for a deletion below.
    q.AfterPost += [this](db::DataSet&) {
        gravaInvoices();
    };
    q.AfterDelete += [this](db::DataSet&) {
        gravaInvoices();
    };

    // Only the value is typed; the invoice is chosen with the search (F3 or a double click on its
    // number).
    grd_NotaEntradaInvoice->SetReadOnly(false);
    for (int c = 0; c < grd_NotaEntradaInvoice->ColumnCount(); ++c)
        grd_NotaEntradaInvoice->EditColumn(c).readOnly =
            grd_NotaEntradaInvoice->Column(c).fieldName != QLatin1String("VALOR");
    // The footer of VALOR is also the source of the sum that somaInvoicesCalculada checks, so this
    // column must stay in the grid.
    grd_NotaEntradaInvoice->EditColumn(grd_NotaEntradaInvoice->ColumnByField(QStringLiteral("VALOR")))
        .footerFormat = QStringLiteral("0.00");
    grd_NotaEntradaInvoice->ApplyColumns();
    auto* pesquisa = new QAction(grd_NotaEntradaInvoice);
    pesquisa->setShortcut(QKeySequence(Qt::Key_F3));
    // F3 also works while a cell editor inside the grid has the focus, and does nothing when the
    // focus is elsewhere on the form.
    pesquisa->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grd_NotaEntradaInvoice->addAction(pesquisa);
    ui::Connect(pesquisa, &QAction::triggered, this,
                [this] { cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(); });
    ui::Connect(grd_NotaEntradaInvoice, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& i) {
                    if (i.column() == grd_NotaEntradaInvoice->ColumnByField(QStringLiteral("NUMERO_INVOICE")))
                        cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick();
                });
    // The check against the invoice's total follows the grid's recalculated sums instead of being
    // tied to one button or handler.
    ui::Connect(&grd_NotaEntradaInvoice->Model(), &ui::DataSetModel::summariesChanged, this,
                [this] { somaInvoicesCalculada(); });
    ui::Connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    ui::Connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    PopupMenu11 = CriaMenuGrade(
        grd_NotaEntradaInvoice, "PopupMenu11",
        {{"Adiciona11", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), SpeedButton4},
         {"Exclui11", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), SpeedButton6}});
}

// Starts a new share. The header step runs first because AfterInsert, fired by Append, copies the
// invoice's number from the header.
void TF_Nota_Entrada_Detalhe_Novo::SpeedButton4Click() {
    if (!SpeedButton4->isEnabled())
        return;
    gravaCabecalhoAntesDeGerar();
    grd_NotaEntradaInvoice->setFocus(Qt::OtherFocusReason);
    db::Query& q = *Q_NotaEntradaInvoice;
    // Append needs an open dataset, so a closed one is first opened on this invoice's shares.
    if (!q.Active())
        reabreDaNota(q);
    q.Append();
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton6Click() {
    if (!SpeedButton6->isEnabled())
        return;
    gravaCabecalhoAntesDeGerar();
    db::Query& q = *Q_NotaEntradaInvoice;
    if (!q.Active() || q.IsEmpty())
        return;
    // The last chance to stop: Delete fires AfterDelete, which removes the share from the database
    // at once.
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    q.Delete();
}

// Lets the user choose the commercial invoice of the current share and copies its data into the
// row. Nothing is posted here, so the check for repetition waits until the row is posted.
void TF_Nota_Entrada_Detalhe_Novo::cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick() {
    db::Query& q = *Q_NotaEntradaInvoice;
    // A row just appended is not posted yet, so the dataset may still count as empty; the Insert
    // state lets the search run for it.
    if (!q.Active() || (q.IsEmpty() && q.State() != db::DataSetState::Insert))
        return;
    const QVariant escolhida = PesquisaGlobal5(QString::fromUtf8(kPesquisaInvoices), {}, 2, QString(), 3);
    // Leaving the search without a choice returns before Edit is called, so the row and its state
    // stay as they were.
    if (db::IsNull(escolhida))
        return;
    // Fields can be set only in Edit or Insert. A row already in one of them is left there, which
    // keeps a value typed before the search.
    if (q.State() != db::DataSetState::Edit && q.State() != db::DataSetState::Insert)
        q.Edit();
    F(q, "ID_INVOICE").SetValue(escolhida);
    auto invoice = AbreConsulta(QString::fromUtf8(kInvoice), {{QStringLiteral("ID_INVOICE"), escolhida}});
    // These four fields are for display. The left join in kInvoice keeps a commercial invoice
    // without a sales order, whose order fields then come back null.
    for (const char* c : {"NUMERO_INVOICE", "ID_ORDEM_VENDA", "DESCRICAO", "CODIGO_EMPRESA"})
        F(q, c).SetValue(invoice->FieldByName(QLatin1String(c)).Value());
}

// Refuses a second share for the same commercial invoice. The row's own key is left out of the
// search: changing the value of share 7 on invoice 50 finds no other row and passes, while a new
// share 8 on invoice 50 finds share 7 and is refused. Reading the table is enough because each
// share is written when it is posted.
void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaInvoiceBeforePost() {
    if (!abaVisivel(TabInvoice))
        return;
    db::Query& q = *Q_NotaEntradaInvoice;
    const bool repetida = !AbreConsulta(QStringLiteral(R"(SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_INVOICE
 WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND ID_INVOICE = :INVOICE AND ID_NOTA_ENTRADA_INVOICE <> :ID)"),
                                        {{QStringLiteral("NOTA"), F(q, "SEQUENCIAL_NOTA_ENTRADA").Value()},
                                         {QStringLiteral("INVOICE"), F(q, "ID_INVOICE").Value()},
                                         {QStringLiteral("ID"), F(q, "ID_NOTA_ENTRADA_INVOICE").Value()}})
                               ->IsEmpty();
    if (!repetida)
        return;
    ui::MessageDlg(
        QStringLiteral("Operação não permitida ! Selecione uma invoice que não esteja relacionada para "
                       "esta Nota de Entrada !"),
        ui::mtWarning, ui::mbOK);
    // Drops the refused row, or the changes made to a stored one, including a typed value. It has
    // to come before the abort, which ends the post and skips what follows.
    q.Cancel();
    core::Abort();
}

// Writes the pending change in a unit of work of its own. If Apply or Commit throws, the unit is
// destroyed on leaving the try block, before the handler runs, so the shares are read again after
// the write was undone.
void TF_Nota_Entrada_Detalhe_Novo::gravaInvoices() {
    db::Query& q = *Q_NotaEntradaInvoice;
    try {
        db::UnitOfWork unit(q);
        unit.Apply(q);
        unit.Commit();
    } catch (...) {
        // A share the database refused is not kept as if it were stored.
        reabreDaNota(q);
        // Passes the original error on, so the post or deletion does not look successful to its
        // caller.
        throw;
    }
}

void TF_Nota_Entrada_Detalhe_Novo::somaInvoicesCalculada() {
    const int coluna = grd_NotaEntradaInvoice->ColumnByField(QStringLiteral("VALOR"));
    // Stored before any return, since FormClose compares this sum with the invoice's total when
    // the editor closes.
    valor_total_invoice = grd_NotaEntradaInvoice->FooterValue(coluna);
    const auto soma = core::DecimalFromVariant(valor_total_invoice);
    const auto total = core::DecimalFromVariant(campo("VALOR_TOTAL"));
    // Only a positive sum can exceed. With a total of 100.00, a sum of 100.00 passes and 100.01
    // does not; with no total, any positive sum exceeds, and with no sum nothing does.
    const bool excede = soma && *soma > core::Decimal() && (!total || *soma > *total);
    if (!excede) {
        // Forgetting the last warning lets the same sum warn again later: going from 120 to 90 and
        // back to 120 against a total of 100 raises the box twice.
        m_somaInvoicesAvisada.clear();
        return;
    }
    // The box is raised once for a sum of an invoice; a recalculation of the same sum does not
    // raise it again.
    const QString avisada =
        campo("SEQUENCIAL_NOTA_ENTRADA").toString() + QLatin1Char('|') + soma->Normalized().ToString();
    if (m_somaInvoicesAvisada == avisada)
        return;
    // Remembered before the box opens, because a modal box keeps processing events: a
    // recalculation arriving meanwhile with the same sum finds the mark and returns.
    m_somaInvoicesAvisada = avisada;
    ui::MessageDlg(
        QStringLiteral("A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! "),
        ui::mtError, ui::mbOK);
    if (grd_NotaEntradaInvoice->isVisible() && grd_NotaEntradaInvoice->isEnabled())
        grd_NotaEntradaInvoice->setFocus(Qt::OtherFocusReason);
}

} // namespace xelpa
