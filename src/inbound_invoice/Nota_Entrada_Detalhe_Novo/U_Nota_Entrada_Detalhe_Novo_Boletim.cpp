// The header's occurrence reports of customer returns: linking writes the invoice key into the report
// at once, and the invoice's product total and total value grow or shrink by the report's value.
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
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QToolButton>

namespace xelpa {

namespace {

using core::Decimal;

// Free reports of the invoice's company whose client is the invoice's client or has the invoice's
// CNPJ as its head office; a report held by a live invoice (neither cancelled nor denied) is not
// free, whatever its flag says.
const char* const kBoletinsLivres = R"(
SELECT B.ID_BOLETIM_OCORRENCIA_DEV "Número", B.DATA "Data", B.SEQUENCIAL_PEDIDO "Pedido",
       CASE WHEN B.GERA_RECEPCAO_FISICA = 1 THEN 'Sim' ELSE 'Não' END "Efetuar Devolução Física",
       C.CODIGO_CLIENTE "Código", C.RAZAO_SOCIAL "Cliente"
  FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = B.CODIGO_CLIENTE
 WHERE B.NOTA_ENTRADA = 0 AND B.OPERACAO <> 'R' AND B.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS NUMERIC)
   AND (C.CODIGO_CLIENTE = CAST(:CODIGO_CLIENTE AS NUMERIC) OR C.CGC_MATRIZ = CAST(:CGC_CLIENTE AS VARCHAR))
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA N
                    WHERE N.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA
                      AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R')))";

// The live invoice (neither cancelled nor denied) that holds a report.
const char* const kNotaDoBoletim = R"(
SELECT N.NOTA_ENTRADA
  FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA
 WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :BO AND B.OPERACAO <> 'R' AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R'))";

// The report's value: per exit note, order and client, the sum of its item groups, each rounded to
// cents (weight times price for items in KG, quantity times price for the others).
const char* const kValorBoletim = R"(
SELECT V.CODIGO_CLIENTE, SUM(V.VALOR) TOTAL_PRODUTOS
  FROM (SELECT NS.SEQUENCIAL_NOTA_SAIDA, B.SEQUENCIAL_PEDIDO, B.CODIGO_CLIENTE,
               ROUND(SUM(CASE WHEN NVL(BI.CODIGO_UNIDADE_MEDIDA, 'KG') = 'KG' THEN BI.PESO * BI.VALOR_UNITARIO
                              ELSE BI.QUANTIDADE * BI.VALOR_UNITARIO END), 2) VALOR
          FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
          JOIN XELPA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV
          LEFT JOIN XELPA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO
          LEFT JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO
                                           AND NS.CODIGO_CLIENTE = B.CODIGO_CLIENTE
         WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :BO
         GROUP BY NS.SEQUENCIAL_NOTA_SAIDA, B.SEQUENCIAL_PEDIDO, B.CODIGO_CLIENTE, BI.SEQUENCIAL_PRODUTO,
                  BI.VALOR_UNITARIO, NVL(BI.CODIGO_UNIDADE_MEDIDA, 'KG'), P.UNIDADE_PESO,
                  P.CODIGO_UNIDADE_MEDIDA) V
 GROUP BY V.SEQUENCIAL_NOTA_SAIDA, V.SEQUENCIAL_PEDIDO, V.CODIGO_CLIENTE
 ORDER BY V.SEQUENCIAL_NOTA_SAIDA
 LIMIT 1)";

} // namespace

// Connects the link and unlink buttons and gives the grid a menu that refers to the same buttons.
void TF_Nota_Entrada_Detalhe_Novo::criaBoletim() {
    ui::Connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
    ui::Connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
    PopupMenu10 = CriaMenuGrade(
        grd_BoletimOcorrencia, "PopupMenu10",
        {{"MenuItem7", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), SpeedButton8},
         {"MenuItem8", QStringLiteral("Modifica"), QKeySequence(), nullptr},
         {"MenuItem9", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), SpeedButton9}});
    // A report is linked or unlinked but not modified, so that entry has no button and is hidden.
    // It is found by its object name, which must stay the same as in the list above.
    for (QAction* a : PopupMenu10->actions())
        if (a->objectName() == QLatin1String("MenuItem8"))
            a->setVisible(false);
}

// Both buttons need the caller's consent, a header in Edit state (Insert and Browse do not count)
// and a category that asks for occurrence reports. The category's flag is read by
// leFlagsCategoria, so that must have run first.
void TF_Nota_Entrada_Detalhe_Novo::habilitaBotoesBoletim(bool tela) {
    const bool habilita =
        tela && cabecalho().State() == db::DataSetState::Edit && solicita_boletim_ocorrencia == 1;
    SpeedButton8->setEnabled(habilita);
    SpeedButton9->setEnabled(habilita);
}

// Answers by whether it returns: a free report comes back normally, while a held one shows the
// holding invoice's number and leaves through ui::Abort. Callers therefore need no result to test,
// and must call it before they change anything.
void TF_Nota_Entrada_Detalhe_Novo::PesquisaBO(const QVariant& BO) {
    auto q = AbreConsulta(QString::fromUtf8(kNotaDoBoletim), {{QStringLiteral("BO"), BO}});
    if (q->IsEmpty())
        return;
    ui::MessageDlg(QStringLiteral("Este B.O. já está cadastrado para a Nota Fiscal de Nº ") +
                       q->FieldByName(QStringLiteral("NOTA_ENTRADA")).AsString() +
                       QStringLiteral(". Verifique esta Nota Fiscal ou selecione um novo B.O. !"),
                   ui::mtWarning, ui::mbOK);
    ui::Abort();
}

// One UPDATE serves both directions in its own unit of work: linking writes the invoice key,
// unlinking writes null. The key, not NOTA_ENTRADA, tells whether a report is held, since
// NOTA_ENTRADA may be left alone.
void TF_Nota_Entrada_Detalhe_Novo::marcaBoletim(const QVariant& bo, bool liga) {
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        db::Query u;
        // A link takes only a report that no live invoice holds (another session may have linked it
        // since the check).
        u.SQL().SetText(QStringLiteral(R"(
UPDATE XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
   SET SEQUENCIAL_NOTA_ENTRADA = CAST(:SEQUENCIAL_NOTA_ENTRADA AS NUMERIC),
       NOTA_ENTRADA = CASE WHEN CAST(:ATUALIZA AS INTEGER) = 1 THEN CAST(:MARCA AS NUMERIC) ELSE B.NOTA_ENTRADA END
 WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :BO AND B.OPERACAO <> 'R'
   AND (CAST(:MARCA AS NUMERIC) = 0
        OR NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA N
                        WHERE N.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA
                          AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R'))))"));
        u.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
            .SetValue(liga ? campo("SEQUENCIAL_NOTA_ENTRADA") : QVariant());
        // With 0 the statement keeps the report's NOTA_ENTRADA and changes just the key.
        u.ParamByName(QStringLiteral("ATUALIZA")).SetValue(v_atualiza_boletim != 0 ? 1 : 0);
        // MARCA is both the value for NOTA_ENTRADA and the switch for the holder test. At 0 the
        // test is bypassed, otherwise the live invoice that holds the report would itself prevent
        // the unlinking.
        u.ParamByName(QStringLiteral("MARCA")).SetValue(liga ? 1 : 0);
        u.ParamByName(QStringLiteral("BO")).SetValue(bo);
        u.ExecSQL();
        // No row changed means the conditions refused the link, and the exception tells the caller
        // so. Unlinking accepts zero rows silently.
        if (liga && u.RowsAffected() == 0)
            throw core::Exception(QStringLiteral("O B.O. foi vinculado a outra Nota Fiscal."));
    });
}

// Changes the header record in memory without posting it. Removing subtracts the report's value,
// adding to existing reports sums it, and the first report replaces the total. A first report of
// 200.00 gives 200.00, a second of 50.00 gives 250.00, and removing the first leaves 50.00.
// Whether a report is the first is judged by Q_BO, so that list must not be reloaded between the
// link and this call.
void TF_Nota_Entrada_Detalhe_Novo::PreencherDados(bool Adiciona, const QVariant& BO) {
    auto q = AbreConsulta(QString::fromUtf8(kValorBoletim), {{QStringLiteral("BO"), BO}});
    const Decimal valor = decimal(q->FieldByName(QStringLiteral("TOTAL_PRODUTOS")).Value());
    db::Query& cab = cabecalho();
    if (cab.State() == db::DataSetState::Browse)
        cab.Edit();
    db::Field& produtos = cab.FieldByName(QStringLiteral("TOTAL_PRODUTOS"));
    Decimal total;
    if (!Adiciona) {
        total = decimal(produtos.Value()) - valor;
    } else if (Q_BO->Active() && !Q_BO->IsEmpty()) {
        total = decimal(produtos.Value()) + valor;
    } else {
        // The first report decides the invoice's client, replacing the one in the header.
        cab.FieldByName(QStringLiteral("CODIGO_CLIENTE"))
            .SetValue(q->FieldByName(QStringLiteral("CODIGO_CLIENTE")).Value());
        // Called by hand, because setting a field in code moves no focus and so triggers no field
        // exit.
        DBEdit1Exit();
        // A date already entered is kept; only an empty one takes the server's current date.
        if (db::IsNull(campo("DATA_EMISSAO")))
            cab.FieldByName(QStringLiteral("DATA_EMISSAO")).SetValue(DataHoraServidor().date());
        total = valor;
    }
    produtos.SetAsBCD(total);
    // Both totals get the same amount, so whatever VALOR_TOTAL held beyond the products is
    // replaced here.
    cab.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsBCD(total);
}

// True as soon as one report linked to the invoice belongs to an order whose charge type is CT.
// The inner joins leave out reports without an order or a charge type, and a null key matches
// nothing, giving false.
bool TF_Nota_Entrada_Detalhe_Novo::boPedidoVendaCartao(const QVariant& sequencial_nota_entrada) {
    return !AbreConsulta(QStringLiteral(R"(
SELECT 1 FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO
  JOIN XELPA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
 WHERE B.SEQUENCIAL_NOTA_ENTRADA = :S AND E.TIPO = 'CT'
 LIMIT 1)"),
                         {{QStringLiteral("S"), sequencial_nota_entrada}})
                ->IsEmpty();
}

// Run after reports are linked or unlinked. It unlocks the rule first and locks it again if a
// card-paid order is still among the reports, so removing the last such report frees the field.
// The value R written earlier is not reset then.
void TF_Nota_Entrada_Detalhe_Novo::ajustaRegraFinanceira() {
    if (!GRB_RegraFinanceira->isVisible())
        return;
    cxDB_RegraFinanceira->setEnabled(true);
    if (!boPedidoVendaCartao(campo("SEQUENCIAL_NOTA_ENTRADA")))
        return;
    // A card-paid order is settled by refund only.
    db::Query& cab = cabecalho();
    if (cab.State() == db::DataSetState::Browse)
        cab.Edit();
    gravaCampo("REGRA_FINANCEIRA_DEVOLUCAO", QStringLiteral("R"));
    cxDB_RegraFinanceira->setEnabled(false);
}

// Sets only whether the rule can be edited and, unlike ajustaRegraFinanceira, leaves the record
// alone, so it can be called while an invoice is merely shown. With status false the query is not
// run.
void TF_Nota_Entrada_Detalhe_Novo::configuraRegraFinanceira(bool status) {
    // isVisibleTo asks whether the group would show together with the form. isVisible would answer
    // false while the form itself is still hidden, as it can be during loading.
    if (!GRB_RegraFinanceira->isVisibleTo(this)) {
        cxDB_RegraFinanceira->setEnabled(status);
        return;
    }
    cxDB_RegraFinanceira->setEnabled(status && !boPedidoVendaCartao(campo("SEQUENCIAL_NOTA_ENTRADA")));
}

// Takes the raw field values instead of decimals, so a total that was empty becomes empty again
// and not 0.
void TF_Nota_Entrada_Detalhe_Novo::restauraTotais(const QVariant& produtos, const QVariant& total) {
    db::Query& cab = cabecalho();
    if (cab.State() == db::DataSetState::Browse)
        cab.Edit();
    cab.FieldByName(QStringLiteral("TOTAL_PRODUTOS")).SetValue(produtos);
    cab.FieldByName(QStringLiteral("VALOR_TOTAL")).SetValue(total);
}

// Works in a fixed order: refuse a held report, check for items, put the value in the record, save
// the header if this is the first report, link, reload. Returns false only for a report without
// items. An abort is passed on to the caller; other failures in the linking steps are shown here.
bool TF_Nota_Entrada_Detalhe_Novo::adicionaBoletim(const QVariant& bo) {
    // Moving the focus away lets the field finish its own exit before the totals are read and
    // changed below.
    if (QWidget* produtos = DBEdit7; produtos && produtos->hasFocus())
        if (QWidget* servico = DBEdit29)
            servico->setFocus(Qt::OtherFocusReason);
    // A report that a live invoice holds is refused before anything is written.
    PesquisaBO(bo);
    const bool temItens = !AbreConsulta(QStringLiteral(R"(
SELECT 1 FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV
 WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :BO AND B.OPERACAO <> 'R'
 LIMIT 1)"),
                                        {{QStringLiteral("BO"), bo}})
                               ->IsEmpty();
    if (!temItens) {
        ui::MessageDlg(
            QStringLiteral("Não foram encontrados itens para este B.O. selecionado ! Favor verificar "
                           "este B.O. "),
            ui::mtWarning, ui::mbOK);
        return false;
    }
    // Kept before PreencherDados changes them, for the way back in the handler.
    const QVariant produtos = campo("TOTAL_PRODUTOS");
    const QVariant total = campo("VALOR_TOTAL");
    bool ligado = false;
    try {
        // Evaluated before the link and the reload, while Q_BO still shows the earlier reports;
        // PreencherDados makes the same test and so agrees with it.
        const bool primeiro = !Q_BO->Active() || Q_BO->IsEmpty();
        PreencherDados(true, bo);
        if (primeiro)
            gravaCabecalhoAntesDeGerar();
        marcaBoletim(bo, true);
        // Set only after the link has succeeded. Unlinking does not check who holds the report, so
        // undoing a refused link would release a report that belongs to another invoice.
        ligado = true;
        reabreDaNota(*Q_BO);
    } catch (const std::exception& e) {
        // The report and the two totals go back to what they were.
        if (ligado)
            marcaBoletim(bo, false);
        restauraTotais(produtos, total);
        reabreDaNota(*Q_BO);
        // An abort is a silent cancel: it travels on without a message, but only after the totals
        // and the list have been restored.
        if (dynamic_cast<const core::EAbort*>(&e))
            throw;
        ui::MessageDlg(QStringLiteral("Problemas ao adicionar o B.O.! ") + QString::fromUtf8(e.what()),
                       ui::mtError, ui::mbOK);
    }
    // Also reached after a reported failure, so the caller still recalculates, then from the
    // restored totals.
    return true;
}

// A cancelled search yields null and skips the linking, but the recalculation and the reload of
// the items still run. Only a report without items ends the method early.
void TF_Nota_Entrada_Detalhe_Novo::SpeedButton8Click() {
    if (!SpeedButton8->isEnabled())
        return;
    const QVariant bo = PesquisaGlobal5(QString::fromUtf8(kBoletinsLivres),
                                        {{QStringLiteral("CODIGO_EMPRESA"), campo("CODIGO_EMPRESA")},
                                         {QStringLiteral("CODIGO_CLIENTE"), campo("CODIGO_CLIENTE")},
                                         {QStringLiteral("CGC_CLIENTE"), campo("CGC_CLIENTE")}},
                                        1, QString(), 1);
    if (!db::IsNull(bo) && !adicionaBoletim(bo))
        return;
    AtualizaValorNota();
    Valor_Total();
    PesoNota();
    reabreItens();
    ajustaRegraFinanceira();
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton9Click() {
    if (!SpeedButton9->isEnabled())
        return;
    // The question comes before the check for a current report, so answering yes on an empty list
    // changes nothing.
    if (ui::MessageDlg(QStringLiteral("Deseja excluir o registro selecionado?"), ui::mtConfirmation,
                       ui::mbYesNo) == ui::mrYes &&
        Q_BO->Active() && !Q_BO->IsEmpty()) {
        // The key and both totals are read first, since PreencherDados overwrites the totals.
        const QVariant bo = Q_BO->FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).Value();
        const QVariant produtos = campo("TOTAL_PRODUTOS");
        const QVariant total = campo("VALOR_TOTAL");
        try {
            // The totals first (in the record only), so that a failure writes nothing to undo.
            PreencherDados(false, bo);
            marcaBoletim(bo, false);
        } catch (const std::exception& e) {
            // The two totals go back to what they were; the report stays linked.
            restauraTotais(produtos, total);
            // An abort is swallowed here, unlike when adding, so the reload and the rule check
            // below still run.
            if (!dynamic_cast<const core::EAbort*>(&e))
                ui::MessageDlg(QStringLiteral("Problemas ao excluir o B.O.! ") + QString::fromUtf8(e.what()),
                               ui::mtError, ui::mbOK);
        }
    }
    // Done after a refusal or a failure too. The reload comes first, then the settlement rule is
    // checked again, because the report just removed may have been the one that locked it.
    reabreDaNota(*Q_BO);
    ajustaRegraFinanceira();
}

} // namespace xelpa
