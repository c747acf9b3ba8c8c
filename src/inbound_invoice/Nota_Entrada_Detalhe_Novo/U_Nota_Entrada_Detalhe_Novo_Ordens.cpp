// The header's cattle purchase orders (linked through rows of their own, written at once) and fuel
// supply orders (attached by writing the invoice key into the supply order).
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/DetailEditorBase.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QToolButton>

namespace xelpa {

namespace {

// Cattle orders of positive value not linked to the invoice :SEQUENCIAL_NOTA_ENTRADA yet, newest first.
const char* const kOrdensCompraGado = R"(
SELECT O.ID_ORDEM_COMPRA_GADO "Número", TO_CHAR(O.VALOR_TOTAL, 'FM999G999G999D90') "Valor",
       E.ID_PECUARISTA "Código", ENT.NOME "Pecuarista", P.DESCRICAO "Propriedade"
  FROM XELPA_PEC.ORDEM_COMPRA_GADO O
  JOIN XELPA_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL
  JOIN XELPA_PEC.PECUARISTA E ON E.ID_PECUARISTA = P.ID_PECUARISTA
  JOIN XELPA_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = E.ID_ENTIDADE
 WHERE NVL(O.VALOR_TOTAL, 0) > 0
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO G
                    WHERE G.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
                      AND G.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
 ORDER BY O.DATA_EMISSAO DESC)";

// The supply orders an invoice of the supplier :CODIGO_FORNECEDOR may take: not cancelled and
// attached to no invoice. The attach repeats the condition, so an order another clerk attached
// meanwhile (or one of another supplier sharing its code) is never taken over.
const char* const kAbastecimentoLivre = R"(VA.DATA_CANCELAMENTO IS NULL
   AND VA.SEQUENCIAL_NOTA_ENTRADA IS NULL
   AND VA.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)";

} // namespace

// Wires both kinds of order. Cattle links get insert, update and delete SQL of their own, keyed by
// the link's id, while supply orders need none here because their handlers run an UPDATE directly.
void TF_Nota_Entrada_Detalhe_Novo::criaOrdens() {
    updOrdCompAnimais = escritorEmCache(
        *qryOrdCompAnimais, "updOrdCompAnimais", QStringLiteral(R"(
INSERT INTO XELPA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO (ID_NOTA_ENTRADA_ORD_COMP_GADO, SEQUENCIAL_NOTA_ENTRADA,
       ID_ORDEM_COMPRA_GADO)
VALUES (:ID_NOTA_ENTRADA_ORD_COMP_GADO, :SEQUENCIAL_NOTA_ENTRADA, :ID_ORDEM_COMPRA_GADO))"),
        QStringLiteral(R"(
UPDATE XELPA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO
   SET ID_NOTA_ENTRADA_ORD_COMP_GADO = :ID_NOTA_ENTRADA_ORD_COMP_GADO,
       SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA, ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
 WHERE ID_NOTA_ENTRADA_ORD_COMP_GADO = :OLD_ID_NOTA_ENTRADA_ORD_COMP_GADO)"),
        QStringLiteral(
            "DELETE FROM XELPA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE ID_NOTA_ENTRADA_ORD_COMP_GADO = "
            ":OLD_ID_NOTA_ENTRADA_ORD_COMP_GADO"));
    // Runs inside Insert(), before the caller sets the order. The new row therefore already has
    // its own key, which the later update and delete look for, and the invoice it belongs to.
    qryOrdCompAnimais->AfterInsert += [this](db::DataSet& q) {
        F(q, "ID_NOTA_ENTRADA_ORD_COMP_GADO")
            .SetAsChave(ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_NOTA_ENTRADA_ORD_COMP_GADO")));
        F(q, "SEQUENCIAL_NOTA_ENTRADA").SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    };

    btnAdicionaOrdemAbastecimento = btnAdicionaOrdemAbastecimento;
    btnExcluiOrdemAbastecimento = btnExcluiOrdemAbastecimento;
    ui::Connect(btnAdicionaOc, &QToolButton::clicked, this, [this] { btnAdicionaOcClick(); });
    ui::Connect(btnExcluiOc, &QToolButton::clicked, this, [this] { btnExcluiOcClick(); });
    ui::Connect(btnAdicionaOrdemAbastecimento, &QToolButton::clicked, this,
                [this] { btnAdicionaOrdemAbastecimentoClick(); });
    ui::Connect(btnExcluiOrdemAbastecimento, &QToolButton::clicked, this,
                [this] { btnExcluiOrdemAbastecimentoClick(); });
    // Insert and Ctrl+Delete are used in both grids' menus. They do not clash, because each menu's
    // short-cuts work only while its own grid has the focus.
    PopupMenu15 = CriaMenuGrade(
        view_OrdCompAnimais, "PopupMenu15",
        {{"MenuItem13", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), btnAdicionaOc},
         {"MenuItem14", QStringLiteral("Modifica"), QKeySequence(), nullptr},
         {"MenuItem15", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), btnExcluiOc}});
    PopupMenu12 = CriaMenuGrade(view_OrdemAbastecimento, "PopupMenu12",
                                {{"MenuItem10", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert),
                                  btnAdicionaOrdemAbastecimento},
                                 {"MenuItem11", QStringLiteral("Exclui"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Delete), btnExcluiOrdemAbastecimento}});
}

// Saves the header, lets the user pick an order, then inserts and posts the link. The row is
// inserted only after a choice was made, so a cancelled search leaves nothing to undo.
void TF_Nota_Entrada_Detalhe_Novo::btnAdicionaOcClick() {
    if (!btnAdicionaOc->isEnabled())
        return;
    {
        // The header may be saved before its first cattle order exists; the check is back on
        // afterwards whatever the save's outcome.
        struct Valida {
            // Holds a reference to the editor's flag, and the destructor sets it when the block
            // ends, also when the save raises. It sets true outright and does not restore an
            // earlier value.
            bool& flag;
            ~Valida() { flag = true; }
        } valida{valida_ordem_compra_animais};
        // Must come after the guard is built, so that no exit from the block can leave the check
        // off. The block closes before the search opens, so only the save runs without the check.
        valida_ordem_compra_animais = false;
        gravaCabecalhoAntesDeGerar();
    }
    view_OrdCompAnimais->setFocus(Qt::OtherFocusReason);
    // The query needs the invoice's key to leave out the orders already linked to it. An order
    // linked to another invoice is still offered.
    const QVariant ordem = PesquisaGlobal5(
        QString::fromUtf8(kOrdensCompraGado),
        {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), campo("SEQUENCIAL_NOTA_ENTRADA")}}, 1, QString(), 4);
    if (db::IsNull(ordem))
        return;
    db::Query& q = *qryOrdCompAnimais;
    // Insert fires the AfterInsert hook above, so only the chosen order is left to fill in.
    q.Insert();
    F(q, "ID_ORDEM_COMPRA_GADO").SetValue(ordem);
    // Read again either way: a refused link leaves no row.
    executaEReabre(q, [&q] { GravaRegistro(q, {}); });
}

// Removes the link only, through the DELETE by link id given in criaOrdens; that statement does
// not touch the cattle order itself. A closed or empty dataset is tested before the question, so
// the user is not asked about a missing row.
void TF_Nota_Entrada_Detalhe_Novo::btnExcluiOcClick() {
    db::Query& q = *qryOrdCompAnimais;
    if (!btnExcluiOc->isEnabled() || !q.Active() || q.IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    ExcluiRegistroAtual(q, {});
}

// Attaching creates no link row: the invoice's key is written into the supply order. The search
// and the update share one condition, so whatever is offered is tested again at the moment of
// writing.
void TF_Nota_Entrada_Detalhe_Novo::btnAdicionaOrdemAbastecimentoClick() {
    if (!btnAdicionaOrdemAbastecimento->isEnabled())
        return;
    view_OrdemAbastecimento->setFocus(Qt::OtherFocusReason);
    gravaCabecalhoAntesDeGerar();
    // Kept in a map so that the search and the update use the same supplier value, read once after
    // the header was saved.
    const QVariantMap fornecedor = {{QStringLiteral("CODIGO_FORNECEDOR"), campo("CODIGO_FORNECEDOR")}};
    const QVariant ordem = PesquisaGlobal5(
        QStringLiteral("SELECT VA.CODIGO_ORDEM_ABASTECIMENTO \"Abastecimento\", V.ID_CTE_VIAGEM \"Viagem\",\n"
                       "       V.DATA_EMISSAO \"Data Emissão\"\n"
                       "  FROM XELPA_FIS.CTE_VIAGEM_ABASTECIMENTO VA\n"
                       "  JOIN XELPA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VA.ID_CTE_VIAGEM\n WHERE ") +
            QString::fromUtf8(kAbastecimentoLivre),
        fornecedor, 1);
    if (db::IsNull(ordem))
        return;
    // The unit of work runs inside the wrapper, so the grid is read again only after that unit has
    // finished or failed.
    executaEReabre(*Q_OrdemAbastecimento, [&] {
        db::UnitOfWork::Run([&](db::UnitOfWork&) {
            db::Query u;
            // The shared condition names its columns through the alias VA, so the updated table
            // must carry that alias here as it does in the search. If another invoice took the
            // order after the search, SEQUENCIAL_NOTA_ENTRADA is no longer null and no row is
            // changed.
            u.SQL().SetText(
                QStringLiteral("UPDATE XELPA_FIS.CTE_VIAGEM_ABASTECIMENTO VA\n"
                               "   SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
                               " WHERE VA.CODIGO_ORDEM_ABASTECIMENTO = :CODIGO_ORDEM_ABASTECIMENTO\n"
                               "   AND ") +
                QString::fromUtf8(kAbastecimentoLivre));
            u.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
                .SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
            u.ParamByName(QStringLiteral("CODIGO_ORDEM_ABASTECIMENTO")).SetValue(ordem);
            // The map has a single entry, so first() is the supplier code. A second entry could
            // change which value this returns, as the map is ordered by key.
            u.ParamByName(QStringLiteral("CODIGO_FORNECEDOR")).SetValue(fornecedor.first());
            u.ExecSQL();
        });
    });
}

// Detaches by setting the invoice key back to null. The supply order itself stays, and unless it
// is cancelled it meets the search condition again for an invoice of its supplier.
void TF_Nota_Entrada_Detalhe_Novo::btnExcluiOrdemAbastecimentoClick() {
    if (ui::MessageDlg(QStringLiteral("Deseja remover a Ordem de Abastecimento selecionada?"),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    db::Query& q = *Q_OrdemAbastecimento;
    // The id is read before the work starts, while the dataset still stands on the selected row.
    // With no row it is null, and since an SQL comparison with null is never true, the update then
    // changes nothing.
    const QVariant id = q.Active() && !q.IsEmpty() ? F(q, "ID_CTE_VIAGEM_ABASTECIMENTO").Value() : QVariant();
    executaEReabre(q, [&] {
        db::UnitOfWork::Run([&](db::UnitOfWork&) {
            db::Query u;
            u.SQL().SetText(
                QStringLiteral("UPDATE XELPA_FIS.CTE_VIAGEM_ABASTECIMENTO SET SEQUENCIAL_NOTA_ENTRADA = "
                               "NULL WHERE ID_CTE_VIAGEM_ABASTECIMENTO = :ID_CTE_VIAGEM_ABASTECIMENTO"));
            u.ParamByName(QStringLiteral("ID_CTE_VIAGEM_ABASTECIMENTO")).SetValue(id);
            u.ExecSQL();
        });
    });
}

// Runs an action on the database and then reads the invoice's rows again, so the grid shows what
// is stored and not what was attempted.
void TF_Nota_Entrada_Detalhe_Novo::executaEReabre(db::Query& q, const std::function<void()>& acao) {
    try {
        acao();
    } catch (...) {
        // The failure path reads again too, which drops a row that was inserted but could not be
        // saved. The exception is then passed on unchanged, so the caller still stops and the
        // error is still reported.
        reabreDaNota(q);
        throw;
    }
    // Reached only when the action succeeded, so the rows are read again once on either path.
    reabreDaNota(q);
}

} // namespace xelpa
