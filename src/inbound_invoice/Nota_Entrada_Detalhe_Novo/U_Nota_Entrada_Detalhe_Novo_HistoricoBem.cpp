// The asset history tab: free-text notes about the assets whose cost the invoice distributed.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QToolButton>

namespace xelpa {

namespace {

// The asset B is in the cost distribution of the invoice :SEQUENCIAL_NOTA_ENTRADA.
const char* const kBemDaNota = R"(EXISTS (SELECT 1 FROM XELPA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O
                WHERE O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND O.ID_BEM = B.ID_BEM))";

} // namespace

// Sets up the whole notes tab: the statements that store a note, the handlers that complete and
// check a row, the dialog that edits it, and the ways to reach it. The buttons and the double
// click end in the same b_...Click handlers, so a rule put there holds for both.
void TF_Nota_Entrada_Detalhe_Novo::criaHistoricoBem() {
    // Update and delete find the row by the key it had when it was read. The update leaves out
    // SEQUENCIAL_NOTA_ENTRADA, so a stored note can move to another asset but not to another
    // invoice.
    Upd_HistoricoEquip = escritorEmCache(
        *Q_HistoricoEquip, "Upd_HistoricoEquip", QStringLiteral(R"(
INSERT INTO XELPA_MAT.HISTORICO_NOTA_EQUIPAMENTO (ID_HISTORICO_NOTA_EQUIPAMENTO, ID_BEM, SEQUENCIAL_NOTA_ENTRADA,
       OBSERVACOES)
VALUES (:ID_HISTORICO_NOTA_EQUIPAMENTO, :ID_BEM, :SEQUENCIAL_NOTA_ENTRADA, :OBSERVACOES))"),
        QStringLiteral(R"(
UPDATE XELPA_MAT.HISTORICO_NOTA_EQUIPAMENTO SET ID_BEM = :ID_BEM, OBSERVACOES = :OBSERVACOES
 WHERE ID_HISTORICO_NOTA_EQUIPAMENTO = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO)"),
        QStringLiteral(
            "DELETE FROM XELPA_MAT.HISTORICO_NOTA_EQUIPAMENTO WHERE ID_HISTORICO_NOTA_EQUIPAMENTO = "
            ":OLD_ID_HISTORICO_NOTA_EQUIPAMENTO"));
    // The invoice and the key are filled in as soon as the row is inserted, before the user types.
    // The insert statement binds both, and neither comes from the dialog.
    Q_HistoricoEquip->AfterInsert += [this](db::DataSet& q) {
        F(q, "SEQUENCIAL_NOTA_ENTRADA").SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
        F(q, "ID_HISTORICO_NOTA_EQUIPAMENTO")
            .SetAsChave(ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_HISTORICO_NOTA_EQUIPAMENTO")));
    };
    Q_HistoricoEquip->BeforePost += [this](db::DataSet&) {
        Q_HistoricoEquipBeforePost();
    };
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo =
        new TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(*this);

    ui::Connect(b_AdicionaHistorico, &QToolButton::clicked, this, [this] { b_AdicionaHistoricoClick(); });
    ui::Connect(b_ModificaHist, &QToolButton::clicked, this, [this] { b_ModificaHistClick(); });
    ui::Connect(b_ExcluiHistorico, &QToolButton::clicked, this, [this] { b_ExcluiHistoricoClick(); });
    ui::Connect(grd_HistoricoEquip, &QAbstractItemView::doubleClicked, this, [this] {
        if (b_ModificaHist->isEnabled())
            b_ModificaHistClick();
    });
    PopupMenu9 = CriaMenuGrade(
        grd_HistoricoEquip, "PopupMenu9",
        {{"MenuItem6", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), b_AdicionaHistorico},
         {"MenuItem7", QStringLiteral("Modifica"), QKeySequence(Qt::Key_Return), b_ModificaHist},
         {"MenuItem8", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
          b_ExcluiHistorico}});
}

// Finds an asset by the code a user knows, but only among the assets in this invoice's cost
// distribution. The caller owns the returned query, which stands on its single row, and must test
// for null first. If two matching assets share a code, say with ID_BEM 12 and 40, the ordering
// makes 12 the answer each time.
std::unique_ptr<db::Query> TF_Nota_Entrada_Detalhe_Novo::BemDaDistribuicao(const QVariant& codigoBem) const {
    auto q = AbreConsulta(QStringLiteral("SELECT B.CODIGO_BEM, B.ID_BEM, B.DESCRICAO FROM XELPA_FIS.BEM B\n"
                                         " WHERE B.CODIGO_BEM = :CODIGO_BEM AND ") +
                              QString::fromUtf8(kBemDaNota) + QStringLiteral("\n ORDER BY B.ID_BEM LIMIT 1"),
                          {{QStringLiteral("CODIGO_BEM"), codigoBem},
                           {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    // An unknown code and a code outside this invoice's distribution both end here, so the caller
    // cannot tell them apart.
    if (q->IsEmpty())
        return nullptr;
    return q;
}

// The same test as BemDaDistribuicao, but by ID_BEM and with a plain yes or no. A null id equals
// no row in SQL and so gives false.
bool TF_Nota_Entrada_Detalhe_Novo::BemNaDistribuicao(const QVariant& idBem) const {
    return !AbreConsulta(QStringLiteral("SELECT 1 FROM XELPA_FIS.BEM B WHERE B.ID_BEM = :ID_BEM AND ") +
                             QString::fromUtf8(kBemDaNota),
                         {{QStringLiteral("ID_BEM"), idBem},
                          {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), campo("SEQUENCIAL_NOTA_ENTRADA")}})
                ->IsEmpty();
}

// Last check before a note is posted: its asset must be in the invoice's cost distribution,
// whichever way the id got into the row. An accepted row then gets the first 40 characters of its
// text as the grid's summary.
void TF_Nota_Entrada_Detalhe_Novo::Q_HistoricoEquipBeforePost() {
    db::Query& q = *Q_HistoricoEquip;
    if (!BemNaDistribuicao(F(q, "ID_BEM").Value())) {
        ui::MessageDlg(QStringLiteral("Bem Inválido! Não existe lançamentos para o mesmo nesta nota !"),
                       ui::mtInformation, ui::mbOK);
        F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->DBEdit4->setFocus(Qt::OtherFocusReason);
        // Stops the post. The message and the focus change have to come before it, since nothing
        // after it runs.
        core::Abort();
    }
    // The grid's one-line summary; it is not written.
    F(q, "OBSERVACAO").SetValue(F(q, "OBSERVACOES").AsString().left(40));
}

// The enabled test is repeated here because the handler can be called without a click on the
// button. The header step comes before the new row, as AfterInsert copies the invoice's number
// from the header.
void TF_Nota_Entrada_Detalhe_Novo::b_AdicionaHistoricoClick() {
    if (!b_AdicionaHistorico->isEnabled())
        return;
    gravaCabecalhoAntesDeGerar();
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->NovoRegistro(*Q_HistoricoEquip);
}

void TF_Nota_Entrada_Detalhe_Novo::b_ModificaHistClick() {
    if (!b_ModificaHist->isEnabled() || !Q_HistoricoEquip->Active() || Q_HistoricoEquip->IsEmpty())
        return;
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->AlteraRegistro(*Q_HistoricoEquip);
    // The invoice's notes are read again once the dialog returns, so the grid shows the stored
    // rows.
    reabreDaNota(*Q_HistoricoEquip);
}

// Needs an open dataset with a current row. It asks nothing itself before handing the row to the
// dialog's ExcluiRegistro.
void TF_Nota_Entrada_Detalhe_Novo::b_ExcluiHistoricoClick() {
    if (!b_ExcluiHistorico->isEnabled() || !Q_HistoricoEquip->Active() || Q_HistoricoEquip->IsEmpty())
        return;
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->ExcluiRegistro(*Q_HistoricoEquip);
}

} // namespace xelpa
