// The invoice's cost distribution: the header's commitment and cost object ("Contábil" tab), the
// rows of the " Distribuição Financeira " group with their checks, its totals, the apportionment
// table and the gate that keeps the payables closed until the whole value is distributed.
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "invoice_items/ConsultasItem.h"
#include "invoice_items/DistribuicaoItemEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace xelpa {

using invoice_items::Vazio;

namespace {

// Shared by the rows' value and the two totals, with digit grouping and two fixed decimals.
const QString kFormatoValor = QStringLiteral(",0.00");

// Active financial commitments; under the unified chart only those whose code is the number of a
// last-level account of the company EMPRESA or of a company it is a branch of.
QString SqlEmpenhosCabecalho(bool unificado) {
    // The description is the first column, so the ORDER BY 1 added at the end sorts by it and not
    // by the code.
    QString sql =
        QStringLiteral("SELECT p.descricao \"Descrição\", p.codigo_empenho \"Código\" "
                       "FROM xelpa_ger.empenho p WHERE p.ativo = 1 AND p.tipo_empenho_financeiro = '1'");
    // This part brings in the EMPRESA parameter, which b_empenhoClick therefore binds only under
    // the unified chart. The code is cast to varchar because it is compared with the account
    // number as text.
    if (unificado)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM xelpa_fis.conta_contabil c "
                              "WHERE c.conta = CAST(p.codigo_empenho AS varchar) AND %1 "
                              "AND xelpa_fis_pkg_conta_contabil.possui_filhos(c.codigo_conta_contabil) = 0)")
                   .arg(invoice_items::EmpresaDaConta());
    return sql + QStringLiteral(" ORDER BY 1");
}

} // namespace

// Sets up the group once: the writer of the cached rows, the check query, the row dialog, the
// dataset events and the controls. Q_DistribuicaoCustoBeforePost works through the dialog, so the
// dialog has to exist before a row can be posted.
void TF_Nota_Entrada_Detalhe_Novo::criaCusto() {
    // The update leaves out SEQUENCIAL_NOTA_ENTRADA and ORIGEM, so a changed row keeps its invoice
    // and its origin. Update and delete find the row by the OLD_ value, the key it was loaded
    // with.
    Upd_DistribuicaoCusto =
        escritorEmCache(*Q_DistribuicaoCusto, "Upd_DistribuicaoCusto", QStringLiteral(R"(
INSERT INTO XELPA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO,
       CODIGO_EMPENHO, CODIGO_CONTA_CONTABIL, VALOR, ORIGEM)
VALUES (:ID_NOTA_ENTRADA_CUSTO, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO,
        :CODIGO_CONTA_CONTABIL, :VALOR, :ORIGEM))"),
                        QStringLiteral(R"(
UPDATE XELPA_MAT.NOTA_ENTRADA_CUSTO
   SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO,
       CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL, VALOR = :VALOR
 WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO)"),
                        QStringLiteral("DELETE FROM XELPA_MAT.NOTA_ENTRADA_CUSTO WHERE ID_NOTA_ENTRADA_CUSTO "
                                       "= :OLD_ID_NOTA_ENTRADA_CUSTO"));

    Q_validaAlteracaoDistribuicao = new db::Query(this);
    Q_validaAlteracaoDistribuicao->setObjectName(QStringLiteral("Q_validaAlteracaoDistribuicao"));
    // Returns a row when the items' distribution of this invoice uses the same commitment. The
    // cost object plays no part in the match.
    Q_validaAlteracaoDistribuicao->SQL().SetText(QStringLiteral(R"(
SELECT C.ID_NOTA_ENTRADA_CUSTO FROM XELPA_MAT.NOTA_ENTRADA_CUSTO C
 WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND C.CODIGO_EMPENHO = :CODIGO_EMPENHO
   AND EXISTS (SELECT 1 FROM XELPA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O
                WHERE O.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA
                  AND O.CODIGO_EMPENHO = C.CODIGO_EMPENHO))"));

    F_Nota_Entrada_Detalhe_Custo_Novo = new TF_Nota_Entrada_Detalhe_Custo_Novo(*this);

    // Gives a new row its key from the sequence, its invoice, the origin M and a proposed value.
    // Origin A, in contrast, marks rows that come from the items' distribution and are closed to
    // direct change.
    Q_DistribuicaoCusto->AfterInsert += [this](db::DataSet& q) {
        F(q, "ID_NOTA_ENTRADA_CUSTO")
            .SetAsChave(ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_NOTA_ENTRADA_CUSTO")));
        F(q, "SEQUENCIAL_NOTA_ENTRADA").SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
        F(q, "ORIGEM").SetAsString(QStringLiteral("M"));
        // The total is read again before the proposal is taken from it, so the value is what is
        // open now. If 600 of 1000 is already distributed, the new row starts with 400.
        reabreDaNota(*Q_Total_Custo);
        F(q, "VALOR").SetValue(Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR")).Value());
    };
    Q_DistribuicaoCusto->BeforePost += [this](db::DataSet&) {
        Q_DistribuicaoCustoBeforePost();
    };
    Q_DistribuicaoCusto->AfterOpen += [this](db::DataSet&) {
        Q_DistribuicaoCustoAfterOpen();
    };
    Q_DistribuicaoCusto->AfterScroll += [this](db::DataSet&) {
        Q_DistribuicaoCustoAfterScroll();
    };
    // Every reopening of the total runs the gate over the payables' controls, which is why the
    // handlers below reopen it after each change of the rows.
    Q_Total_Custo->AfterOpen += [this](db::DataSet&) {
        Q_Total_CustoAfterOpen();
    };

    SetOnExit(DBEdit23, [this](QObject*) { DBEdit23Exit(); });
    SetOnExit(DBEdit24, [this](QObject*) { DBEdit24Exit(); });
    SetOnExit(Edit2, [this](QObject*) { Edit2Exit(); });
    const std::pair<QToolButton*, void (TF_Nota_Entrada_Detalhe_Novo::*)()> botoes[] = {
        {b_empenho, &TF_Nota_Entrada_Detalhe_Novo::b_empenhoClick},
        {b_objeto_custo, &TF_Nota_Entrada_Detalhe_Novo::b_objeto_custoClick},
        {SpeedButton2, &TF_Nota_Entrada_Detalhe_Novo::SpeedButton2Click},
        {SpeedButton3, &TF_Nota_Entrada_Detalhe_Novo::SpeedButton3Click},
        {b_AdicionaCusto, &TF_Nota_Entrada_Detalhe_Novo::b_AdicionaCustoClick},
        {b_ModificaCusto, &TF_Nota_Entrada_Detalhe_Novo::b_ModificaCustoClick},
        {b_ExcluiCusto, &TF_Nota_Entrada_Detalhe_Novo::b_ExcluiCustoClick},
    };
    // The handler is copied into the lambda by an init-capture: it must outlive the loop pass, and
    // a structured binding cannot be captured by its plain name before C++20.
    for (const auto& [botao, handler] : botoes)
        ui::Connect(botao, &QToolButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    for (const auto& [campo, botao] : {std::pair<QWidget*, QToolButton*>{DBEdit23, b_empenho},
                                       {DBEdit24, b_objeto_custo},
                                       {Edit2, SpeedButton2}})
        invoice_items::LigaF3(campo, botao);
    // A double click gets here even while the button is disabled, so b_ModificaCustoClick tests
    // the button's state itself.
    ui::Connect(grd_DistribuicaoCusto, &QAbstractItemView::doubleClicked, this,
                [this] { b_ModificaCustoClick(); });
    // The name MenuItem5 is looked up again in Q_DistribuicaoCustoAfterScroll to switch deletion
    // on and off, so the two places must agree.
    PopupMenu8 = CriaMenuGrade(
        grd_DistribuicaoCusto, "PopupMenu8",
        {{"MenuItem2", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), b_AdicionaCusto},
         {"MenuItem4", QStringLiteral("Modifica"), QKeySequence(Qt::Key_Return), b_ModificaCusto},
         {"MenuItem5", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), b_ExcluiCusto}});
}

// Gives 0 while the query is closed or has no row. BeforePost passes the result on as the
// REFERENCIADA parameter of its account checks.
int TF_Nota_Entrada_Detalhe_Novo::referenciadaCusto() const {
    db::Query& q = *Q_VerificaNotasReferenciadas;
    return q.Active() && !q.IsEmpty() ? q.FieldByName(QStringLiteral("REFERENCIADA")).AsInteger() : 0;
}

// Active is tested before IsEmpty, so that a query not yet opened counts as having no rows.
bool TF_Nota_Entrada_Detalhe_Novo::abaDocumentosComLinhas() const {
    return abaVisivel(tsDocumentosRelacionados) && q_DocumentosRelacionados->Active() &&
           !q_DocumentosRelacionados->IsEmpty();
}

// True only if both dates are known and the entry lies strictly before the start of the cost
// system. With either date missing, this method and desdeSistemaCusto both give false, so neither
// can stand in for the negation of the other.
bool TF_Nota_Entrada_Detalhe_Novo::antesDoSistemaCusto() const {
    const QVariant inicio = config("DATA_SISTEMA_CUSTO_NE");
    const QVariant entrada = campo("DATA_ENTRADA");
    return !db::IsNull(inicio) && !db::IsNull(entrada) && inicio.toDateTime() > entrada.toDateTime();
}

// Ends the user's action through Abort. Callers run it before they save the header or touch a row,
// so a refused action leaves nothing behind.
void TF_Nota_Entrada_Detalhe_Novo::recusaAntesDoSistemaCusto() {
    if (!antesDoSistemaCusto())
        return;
    ui::MessageDlg(QStringLiteral("Data de Entrada menor que a Data do Sistema de Custo!!!"), ui::mtWarning,
                   ui::mbOK);
    ui::Abort();
}

// The start itself counts as inside: an entry at exactly the configured moment gives true. The
// total's gate relies on this, and a missing date keeps that gate out of play.
bool TF_Nota_Entrada_Detalhe_Novo::desdeSistemaCusto() const {
    const QVariant inicio = config("DATA_SISTEMA_CUSTO_NE");
    const QVariant entrada = campo("DATA_ENTRADA");
    return !db::IsNull(inicio) && !db::IsNull(entrada) && inicio.toDateTime() <= entrada.toDateTime();
}

// Saves pending header changes before the distribution is worked on, so its rows refer to a stored
// invoice. A save that ends in Browse is followed by Edit, which lets the user go on typing; a
// header that was not in edit is left alone.
void TF_Nota_Entrada_Detalhe_Novo::gravaCabecalhoAntesDoCusto() {
    if (!cabecalhoEmEdicao())
        return;
    Grava();
    if (cabecalho().State() == db::DataSetState::Browse)
        cabecalho().Edit();
}

// The column name becomes part of the SQL text, so callers pass a literal. The employee is found
// by the database session's user, ignoring case; no employee row, a null or a value other than 1
// means no permission.
bool TF_Nota_Entrada_Detalhe_Novo::funcionarioPermite(const char* coluna) const {
    auto q = AbreConsulta(QStringLiteral("SELECT NVL(%1, 0) PERMITE FROM XELPA_RH.FUNCIONARIO "
                                         "WHERE UPPER(USERNAME) = UPPER(SESSION_USER)")
                              .arg(QLatin1String(coluna)),
                          {});
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("PERMITE")).AsInteger() == 1;
}

// Some payable of the invoice (its own, or bound to it) is approved or endorsed, and the user may not
// change the distribution of such payables. Forecasts never block. Read from the database, so that
// neither the payables list's current row nor whether the list was opened decides.
bool TF_Nota_Entrada_Detalhe_Novo::tituloAprovadoBloqueia() const {
    auto funcionario =
        AbreConsulta(QStringLiteral("SELECT NVL(ALTERAR_DISTRIBUICAO, 0) ALTERAR FROM "
                                    "XELPA_RH.FUNCIONARIO WHERE UPPER(USERNAME) = UPPER(SESSION_USER)"),
                     {});
    // A nonzero flag settles the matter before the payables are read. Both callers in this code
    // run funcionarioPermite first, which already turns away a user without an employee row.
    if (funcionario->IsEmpty() || funcionario->FieldByName(QStringLiteral("ALTERAR")).AsInteger() != 0)
        return false;
    // A payable listed in VENCIMENTOS_NOTA belongs to the invoices named there, and its own
    // SEQUENCIAL_NOTA_ENTRADA counts only when it has no such row. One that carries invoice 1 but
    // is listed for invoice 2 blocks invoice 2 and not 1. NVL on ORIGEM keeps payables with a null
    // origin in the check, since a comparison with null would drop them.
    return !AbreConsulta(QStringLiteral(R"(
SELECT 1
  FROM XELPA_FIN.TITULO_PAGAR T
 WHERE T.SITUACAO_APROVACAO IN ('A', 'V') AND NVL(T.ORIGEM, ' ') <> 'P'
   AND ((T.SEQUENCIAL_NOTA_ENTRADA = :NOTA
         AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA VN
                          WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR))
        OR EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA VN
                    WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
                      AND VN.SEQUENCIAL_NOTA_ENTRADA = :NOTA))
 LIMIT 1)"),
                         {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}})
                ->IsEmpty();
}

// --- the header's commitment and cost object

void TF_Nota_Entrada_Detalhe_Novo::verifica_conta_contabil(const QVariant& codigo_empenho) {
    // Reads the account behind the commitment for the header's company and lets it decide the cost
    // object. A cost centre with exactly one object fills that object in and locks the field, a
    // cost centre with another count leaves the choice to the user, and no cost centre empties and
    // locks the field.
    Q_ContaContabil->Close();
    Q_ContaContabil->ParamByName(QStringLiteral("CODIGO_EMPENHO")).SetValue(codigo_empenho);
    Q_ContaContabil->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(campo("CODIGO_EMPRESA"));
    Q_ContaContabil->Open();
    if (!cabecalhoEmEdicao())
        cabecalho().Edit();
    const int centroCusto = F(*Q_ContaContabil, "POSSUI_CENTRO_CUSTO").AsInteger();
    const int objetos = F(*Q_ContaContabil, "POSSUI_OBJETO_CUSTO").AsInteger();
    // With a flag of 1 and a count of 1 there is nothing to choose. A flag of 1 with a count of 3,
    // or of 0, goes to the second branch.
    const bool unico = centroCusto == 1 && objetos == 1;
    if (unico) {
        gravaCampo("CODIGO_OBJETO_CUSTO", F(*Q_ContaContabil, "CODIGO_OBJETO_CUSTO").Value());
        gravaCampo("DESCRICAO_OBJETO_CUSTO", F(*Q_ContaContabil, "DESCRICAO").Value());
    } else if (centroCusto != 0) {
        // In situation F the field is not opened. The return skips the locking at the end, and the
        // cost object already in the header stays as it is.
        if (situacao() != QLatin1String("F")) {
            b_objeto_custo->setEnabled(true);
            DBEdit24->setReadOnly(false);
        }
        return;
    } else {
        // The account takes no cost object, so one left from an earlier commitment must not remain
        // in the header.
        gravaCampo("CODIGO_OBJETO_CUSTO", QVariant());
        gravaCampo("DESCRICAO_OBJETO_CUSTO", QVariant());
    }
    b_objeto_custo->setEnabled(false);
    DBEdit24->setReadOnly(true);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit23Exit() {
    if (!cabecalhoEmEdicao())
        return;
    const QVariant codigo = campo("CODIGO_EMPENHO");
    // The description is rewritten before the test for an empty edit, so clearing the code does
    // not leave the old text beside it.
    gravaCampo("DESCRICAO_EMPENHO",
               BuscaCampo(QStringLiteral("XELPA_ger.Empenho"), QStringLiteral("Descricao"),
                          QStringLiteral("Codigo_Empenho"), QString(), codigo));
    if (DBEdit23->text().trimmed().isEmpty())
        return;
    const bool unificado = plano_contas_unificado == 1;
    // Under the unified chart the commitment's code is an account number, so changing it can also
    // fill, empty or unlock the cost object.
    if (unificado)
        verifica_conta_contabil(codigo);
    auto empenho = AbreConsulta(QStringLiteral("SELECT ATIVO, TIPO_EMPENHO_FINANCEIRO FROM XELPA_GER.EMPENHO "
                                               "WHERE CODIGO_EMPENHO = :CODIGO"),
                                {{QStringLiteral("CODIGO"), codigo}});
    if (empenho->IsEmpty())
        return;
    // The search offers only active financial commitments, but a code can also be typed, so both
    // flags are tested again here. The unified chart changes only the wording, from commitment to
    // account.
    if (F(*empenho, "ATIVO").AsInteger() == 0)
        recusaCampo(DBEdit23,
                    unificado ? QStringLiteral("Conta Contábil Desativada!!")
                              : QStringLiteral("Empenho Desativado!!"),
                    ui::mtWarning);
    if (F(*empenho, "TIPO_EMPENHO_FINANCEIRO").AsInteger() == 0)
        recusaCampo(DBEdit23,
                    unificado ? QStringLiteral("Conta Contábil não ativada para Financeiro!!")
                              : QStringLiteral("Empenho não ativado para Financeiro!!"),
                    ui::mtWarning);
}

// Follows the order of DBEdit23Exit: the description is refreshed first, an empty edit then ends
// the handler, and only a filled one is checked for being active.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit24Exit() {
    if (!cabecalhoEmEdicao())
        return;
    const QVariant codigo = campo("CODIGO_OBJETO_CUSTO");
    gravaCampo("DESCRICAO_OBJETO_CUSTO",
               BuscaCampo(QStringLiteral("XELPA_GER.Objeto_Custo"), QStringLiteral("Descricao"),
                          QStringLiteral("Codigo_Objeto_Custo"), QString(), codigo));
    if (DBEdit24->text().trimmed().isEmpty())
        return;
    // An unknown cost object counts as inactive.
    if (BuscaCampo(QStringLiteral("XELPA_GER.OBJETO_CUSTO"), QStringLiteral("ATIVO"),
                   QStringLiteral("CODIGO_OBJETO_CUSTO"), QString(), codigo)
            .toInt() != 1)
        recusaCampo(DBEdit24, QStringLiteral("Objeto de Custo não esta Ativo!!"), ui::mtWarning);
}

void TF_Nota_Entrada_Detalhe_Novo::b_empenhoClick() {
    FocaControle(DBEdit23);
    const bool unificado = plano_contas_unificado == 1;
    QVariantMap valores;
    // The parameter is bound under the same condition that puts it into the SQL.
    if (unificado)
        valores.insert(QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA"));
    const QVariant escolha = PesquisaGlobal(SqlEmpenhosCabecalho(unificado), valores, 2, false);
    // The exit handler is handed over along with the choice, so that a picked code gets the
    // description and the checks of a typed one.
    aplicaEscolha(escolha, "CODIGO_EMPENHO", &TF_Nota_Entrada_Detalhe_Novo::DBEdit23Exit);
}

void TF_Nota_Entrada_Detalhe_Novo::b_objeto_custoClick() {
    FocaControle(DBEdit24);
    QString sql = QStringLiteral("SELECT o.descricao \"Descrição\", o.codigo_objeto_custo \"Código\" "
                                 "FROM xelpa_ger.objeto_custo o WHERE o.ativo = 1");
    QVariantMap valores;
    if (plano_contas_unificado == 1) {
        // The account is read afresh for the commitment now in the header, because Q_ContaContabil
        // may still hold another one or be closed. The call has its usual effects on the header's
        // cost object and on the field's lock.
        verifica_conta_contabil(campo("CODIGO_EMPENHO"));
        // The account's own list narrows the search from two cost objects on. The condition and
        // its CONTA parameter are added together, so neither stands without the other.
        if (F(*Q_ContaContabil, "POSSUI_OBJETO_CUSTO").AsInteger() > 1) {
            sql += QStringLiteral(
                " AND o.codigo_objeto_custo IN (SELECT k.codigo_objeto_custo FROM "
                "xelpa_fis.conta_contabil_objeto_custo k WHERE k.codigo_conta_contabil = :CONTA)");
            valores.insert(QStringLiteral("CONTA"), F(*Q_ContaContabil, "CODIGO_CONTA_CONTABIL").Value());
        }
    }
    const QVariant escolha = PesquisaGlobal(sql + QStringLiteral(" ORDER BY 1"), valores, 2, false);
    aplicaEscolha(escolha, "CODIGO_OBJETO_CUSTO", &TF_Nota_Entrada_Detalhe_Novo::DBEdit24Exit);
}

// --- the distribution rows

void TF_Nota_Entrada_Detalhe_Novo::b_AdicionaCustoClick() {
    // Testing the button here makes calls that do not come from the button itself follow its state
    // too.
    if (!b_AdicionaCusto->isEnabled())
        return;
    recusaAntesDoSistemaCusto();
    gravaCabecalhoAntesDoCusto();
    // Nothing is left to distribute once the whole value is distributed.
    db::Query& total = *Q_Total_Custo;
    // Both conditions are needed, since a zero balance alone does not prove that anything was
    // distributed. With 1000 of 1000 distributed the action stops, while an invoice of value 0
    // without rows may still get one.
    if (total.Active() && !total.IsEmpty() && F(total, "A_DISTRIBUIR").AsBCD().IsZero() &&
        F(total, "VALOR_DISTRIBUIDO").AsBCD() > core::Decimal()) {
        ui::MessageDlg(invoice_items::kSemSaldoDistribuir, ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    F_Nota_Entrada_Detalhe_Custo_Novo->NovoRegistro(*Q_DistribuicaoCusto);
    // Besides refreshing the figures, this reopens or closes the payables' controls through
    // Q_Total_CustoAfterOpen.
    reabreDaNota(*Q_Total_Custo);
}

// Opens the dialog on the current row without any check of its own; b_ModificaCustoClick makes the
// checks first.
void TF_Nota_Entrada_Detalhe_Novo::alteraLinhaCusto() {
    F_Nota_Entrada_Detalhe_Custo_Novo->vchecaFormShow = false;
    F_Nota_Entrada_Detalhe_Custo_Novo->AlteraRegistro(*Q_DistribuicaoCusto);
    reabreDaNota(*Q_Total_Custo);
}

// The refusals run from the row to the user to the payables, and only then is the header saved and
// the dialog opened. The checks on the row's origin come before the button's state, so a double
// click on an item's row is answered with the reason even when the button is disabled.
void TF_Nota_Entrada_Detalhe_Novo::b_ModificaCustoClick() {
    db::Query& linhas = *Q_DistribuicaoCusto;
    if (!linhas.Active() || linhas.IsEmpty())
        return;
    // A row that came from an item's distribution is changed through the item.
    Q_validaAlteracaoDistribuicao->Close();
    Q_validaAlteracaoDistribuicao->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    Q_validaAlteracaoDistribuicao->ParamByName(QStringLiteral("CODIGO_EMPENHO"))
        .SetValue(F(linhas, "CODIGO_EMPENHO").Value());
    Q_validaAlteracaoDistribuicao->Open();
    if (!Q_validaAlteracaoDistribuicao->IsEmpty()) {
        ui::MessageDlg(
            QStringLiteral("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente "
                           "da distribuição do item. Por favor, altere a distribuição pelo item !"),
            ui::mtInformation, ui::mbOK);
        ui::Abort();
    }
    // Catches a row marked as coming from the items even when the query above found no item
    // distribution with its commitment.
    if (F(linhas, "ORIGEM").AsString() == QLatin1String("A")) {
        ui::MessageDlg(
            QStringLiteral("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente "
                           "da distribuição do item.\rCaso deseje alterá-lo, verifique as configurações "
                           "de Conta Contábil e Objeto de Custo do Material!"),
            ui::mtInformation, ui::mbOK);
        ui::Abort();
    }
    if (!b_ModificaCusto->isEnabled())
        return;
    m_lista.notaGeradaPorImportacao = false;
    // The user's employee row must allow changing the distribution.
    if (!funcionarioPermite("PERMITE_EXCLUIR_DISTRIB_FIN")) {
        ui::MessageDlg(
            QStringLiteral("Usuário não possui permissão para alterar a Distribuição Financeira !"),
            ui::mtInformation, ui::mbOK);
        ui::Abort();
    }
    // Approved payables lock the distribution.
    if (config("APROVACAO_PAGAMENTO").toInt() == 1 && tituloAprovadoBloqueia()) {
        ui::MessageDlg(
            QStringLiteral("Usuário não possui permissão para alterar a Distribuição Financeira de "
                           "Títulos Aprovados ou Vistados !"),
            ui::mtInformation, ui::mbOK);
        ui::Abort();
    }
    // A failed header save is shown; its pending changes are dropped and the row still opens.
    try {
        // A header in situation F is not saved on the way to the dialog.
        if (situacao() != QLatin1String("F"))
            gravaCabecalhoAntesDoCusto();
    } catch (const core::EAbort&) {
        // An abort is a deliberate stop and is passed on, so the dialog does not open. This clause
        // must come before the general one, which would show the abort as an error and carry on.
        throw;
    } catch (const core::Exception& e) {
        ui::MessageBox(e.Message(), QStringLiteral("Atenção"), ui::MB_ICONWARNING);
        // Cancel drops the changes and leaves the edit state, so Edit follows to give the user an
        // editable header again, as a successful save would.
        cabecalho().Cancel();
        cabecalho().Edit();
    }
    alteraLinhaCusto();
}

void TF_Nota_Entrada_Detalhe_Novo::b_ExcluiCustoClick() {
    db::Query& linhas = *Q_DistribuicaoCusto;
    // A row of the items' distribution is deleted through its item only (the screen's enabling may
    // have switched the button back on for it).
    if (!b_ExcluiCusto->isEnabled() || !linhas.Active() || linhas.IsEmpty() ||
        F(linhas, "ORIGEM").AsString() == QLatin1String("A"))
        return;
    // The same employee column governs both changing and deleting a row.
    if (!funcionarioPermite("PERMITE_EXCLUIR_DISTRIB_FIN")) {
        ui::MessageDlg(
            QStringLiteral("Usuário não possui permissão para excluir a Distribuição Financeira !"),
            ui::mtInformation, ui::mbOK);
        ui::Abort();
    }
    // Approved payables lock the distribution.
    if (config("APROVACAO_PAGAMENTO").toInt() == 1 && tituloAprovadoBloqueia()) {
        ui::MessageDlg(
            QStringLiteral("Usuário não possui permissão para excluir a Distribuição Financeira de "
                           "Títulos Aprovados ou Vistados !"),
            ui::mtInformation, ui::mbOK);
        ui::Abort();
    }
    F_Nota_Entrada_Detalhe_Custo_Novo->ExcluiRegistro(linhas);
    // The deleted value is open again, so the total is reread, which can close the payables'
    // controls.
    reabreDaNota(*Q_Total_Custo);
}

// Last check of a row before it is posted; each failure shows its message and aborts, so the row
// stays unposted. First come the user's right to the cost object, the commitment's group and the
// account typed on the row. Under the unified chart the commitment's account then decides which
// cost object is allowed and supplies a missing account code.
void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoBeforePost() {
    db::Query& q = *Q_DistribuicaoCusto;
    auto* dialogo = F_Nota_Entrada_Detalhe_Custo_Novo;
    const bool unificado = dialogo->plano_contas_unificado == 1;
    const QVariant empenho = F(q, "CODIGO_EMPENHO").Value();
    const QVariant objeto = F(q, "CODIGO_OBJETO_CUSTO").Value();
    // One set of parameters serves several queries, each of which uses some of them. CODIGO is the
    // cost object here; the commitment check further down needs another meaning and works on a
    // copy.
    const QVariantMap valores{{QStringLiteral("CODIGO"), objeto},
                              {QStringLiteral("EMPENHO"), empenho},
                              {QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")},
                              {QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                              {QStringLiteral("MATERIAL"), QVariant()},
                              {QStringLiteral("REFERENCIADA"), referenciadaCusto()},
                              {QStringLiteral("CONTA"), F(q, "CONTA").AsString().trimmed()}};
    // Does not return, because Abort throws, so the code after a call may assume that its check
    // passed. The focus has to be set before the abort, once the message is closed.
    auto erro = [](const QString& mensagem, const std::function<void()>& foca = {}) {
        ui::MessageDlg(mensagem, ui::mtError, ui::mbOK);
        if (foca)
            foca();
        ui::Abort();
    };
    // The user may use the cost object with the commitment.
    if (!Vazio(empenho) && !Vazio(objeto)) {
        if (!unificado) {
            if (xelpa::AbreConsultaDoContexto(invoice_items::SqlObjetosCusto(true, false, 0, false), valores)
                    ->IsEmpty()) {
                ui::MessageDlg(
                    QStringLiteral("Objeto Custo e Empenho não cadastrados ou não permitido para o usuário!"),
                    ui::mtWarning, ui::mbOK);
                dialogo->FocaObjetoCusto();
                ui::Abort();
            }
        } else {
            // The commitment goes through numeric(20,0) before it becomes text, so that it reads
            // as plain digits and can equal an account number: 3101.0 becomes 3101.
            auto permitido = xelpa::AbreConsultaDoContexto(
                QStringLiteral(
                    "SELECT 1 FROM xelpa_ger.objeto_custo o JOIN xelpa_fis.conta_contabil c "
                    "ON c.conta = CAST(CAST(:EMPENHO AS numeric(20,0)) AS varchar) AND %1 "
                    "WHERE o.codigo_objeto_custo = CAST(:CODIGO AS numeric) AND o.ativo = 1 AND %2 "
                    "AND xelpa_fis_pkg_conta_contabil.possui_filhos(c.codigo_conta_contabil) = 0 AND %3")
                    .arg(invoice_items::EmpresaDaConta(),
                         invoice_items::CondicaoObjetoDoUsuario(QStringLiteral("o.codigo_objeto_custo")),
                         invoice_items::FiltroContaReferenciada(QStringLiteral("c.codigo_conta_contabil"))),
                valores);
            // An empty result refuses the row only if the account has several cost objects; with 0
            // or 1 the checks further down decide. The account is read only when the query found
            // nothing.
            if (permitido->IsEmpty() &&
                invoice_items::LeContaContabil(empenho, campo("CODIGO_EMPRESA")).possuiObjetoCusto > 1) {
                ui::MessageDlg(
                    QStringLiteral(
                        "Objeto Custo e Conta Contábil não cadastrados ou não permitido para o usuário!"),
                    ui::mtWarning, ui::mbOK);
                dialogo->FocaObjetoCusto();
                ui::Abort();
            }
        }
    }
    if (!Vazio(empenho)) {
        auto grupo =
            AbreConsulta(QStringLiteral("SELECT 1 FROM XELPA_GER.EMPENHO E JOIN XELPA_GER.GRUPO_EMPENHO G "
                                        "ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO "
                                        "WHERE E.CODIGO_EMPENHO = :EMPENHO AND G.TIPO IN ('D', 'I')"),
                         {{QStringLiteral("EMPENHO"), empenho}});
        if (grupo->IsEmpty())
            erro(QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não "
                                "Operacionais' !"));
    }
    // The account of the row's number, of the company's group and of the last level.
    if (!F(q, "CONTA").IsNull()) {
        // The number may exist both in the invoice's company and in the company it is a branch of.
        // The ORDER BY puts the own company first and LIMIT 1 takes that row: for a branch 5 of
        // company 1 with the account in both, the one of 5 wins.
        auto conta = xelpa::AbreConsultaDoContexto(
            QStringLiteral(
                "SELECT c.codigo_conta_contabil, xelpa_fis_pkg_conta_contabil.possui_filhos("
                "c.codigo_conta_contabil) filhos FROM xelpa_fis.conta_contabil c "
                "WHERE c.conta = CAST(:CONTA AS varchar) AND %1 "
                "ORDER BY CASE WHEN c.codigo_empresa = CAST(:EMPRESA AS numeric) THEN 0 ELSE 1 END, "
                "c.codigo_conta_contabil LIMIT 1")
                .arg(invoice_items::EmpresaDaConta()),
            valores);
        const auto focaConta = [dialogo] {
            dialogo->FocaConta();
        };
        if (conta->IsEmpty())
            erro(QStringLiteral("Conta Contábil inválida !"), focaConta);
        // The child test is returned as a column and not used as a filter, so an account above the
        // last level gets its own message and is not reported as invalid.
        if (F(*conta, "FILHOS").AsInteger() != 0)
            erro(QStringLiteral("Conta Contábil não é do último nível !"), focaConta);
        F(q, "CODIGO_CONTA_CONTABIL").SetValue(F(*conta, "CODIGO_CONTA_CONTABIL").Value());
    }
    if (!unificado)
        return;
    // Under the unified chart the commitment's account decides the cost object.
    dialogo->verifica_conta_contabil(empenho);
    // This refers to the dialog's own record, so it holds the right account only after the call
    // above has filled it.
    const invoice_items::ContaContabilEmpenho& conta = dialogo->ContaContabil;
    // Read again from the row, because the variable objeto was taken before the dialog looked at
    // the account and could be out of date.
    const QVariant objetoFinal = F(q, "CODIGO_OBJETO_CUSTO").Value();
    // An account that lists cost objects accepts only an active one from its list. A row without a
    // cost object matches nothing and is refused too.
    if (conta.possuiObjetoCusto >= 1) {
        auto permitido = AbreConsulta(
            QStringLiteral(
                "SELECT 1 FROM XELPA_FIS.CONTA_CONTABIL_OBJETO_CUSTO X JOIN XELPA_GER.OBJETO_CUSTO O "
                "ON O.CODIGO_OBJETO_CUSTO = X.CODIGO_OBJETO_CUSTO AND O.ATIVO = 1 "
                "WHERE X.CODIGO_CONTA_CONTABIL = :CONTA AND X.CODIGO_OBJETO_CUSTO = :OBJETO"),
            {{QStringLiteral("CONTA"), conta.codigoContaContabil}, {QStringLiteral("OBJETO"), objetoFinal}});
        if (permitido->IsEmpty())
            erro(QStringLiteral(
                "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
    }
    // The opposite case: an account without a cost centre must not carry a cost object at all.
    if (conta.possuiCentroCusto == 0 && !Vazio(objetoFinal))
        erro(QStringLiteral("Objeto de Custo não Permitido! A Conta Contábil ") +
             F(q, "CODIGO_EMPENHO").AsString() +
             QStringLiteral(" não requer Objeto de Custo! Verifique o Cadastro de Plano de Contas !"));
    if (!Vazio(empenho)) {
        // SqlEmpenhos expects the commitment under CODIGO, where the shared map holds the cost
        // object, hence the copy.
        QVariantMap porCodigo = valores;
        porCodigo.insert(QStringLiteral("CODIGO"), empenho);
        if (xelpa::AbreConsultaDoContexto(
                invoice_items::SqlEmpenhos(invoice_items::FormaEmpenho::PlanoUnificado, true), porCodigo)
                ->IsEmpty())
            erro(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo "
                                "Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "));
    }
    // Fills the account only when it is still null, so the account found from the row's own number
    // takes precedence over the commitment's.
    if (F(q, "CODIGO_CONTA_CONTABIL").IsNull() && conta.existe)
        F(q, "CODIGO_CONTA_CONTABIL").SetValue(conta.codigoContaContabil);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoAfterOpen() {
    db::Query& q = *Q_DistribuicaoCusto;
    F(q, "VALOR").DisplayFormat = kFormatoValor;
    // The group shows up to ten rows; half the tab when it has none.
    int altura = TabSheetCusto->height() / 2;
    if (!q.IsEmpty()) {
        // Adds up the column header, the top panel if shown, the total line if there is one, and
        // the rows. With a header of 25, no panel, a total line of 20 and 4 rows of 24 this gives
        // 25 + 20 + 96 - 2 = 139; 30 rows count as 10, and the rest is reached by scrolling.
        altura =
            grd_DistribuicaoCusto->horizontalHeader()->height() +
            (pnDistribuicaoFinanceiraTopo->isVisible() ? pnDistribuicaoFinanceiraTopo->height() : 0) +
            (linhaTotalCusto ? linhaTotalCusto->height() : 0) +
            std::min(q.RecordCount(), 10) * grd_DistribuicaoCusto->verticalHeader()->defaultSectionSize() - 2;
        // Keeps a short list usable: one row in the same example comes to 67 and is raised to 115.
        altura = std::max(altura, 115);
    }
    // A tab that has no height yet gives 0 for an empty list, and a maximum of 0 would make the
    // group vanish.
    if (altura > 0)
        GrCusto->setMaximumHeight(altura);
}

// Moving between rows rereads the total, which also runs the payables' gate, and then sets whether
// the current row may be deleted. In situation F it does neither. An empty list counts as manual.
void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoAfterScroll() {
    if (situacao() == QLatin1String("F"))
        return;
    reabreDaNota(*Q_Total_Custo);
    const bool manual =
        Q_DistribuicaoCusto->IsEmpty() || F(*Q_DistribuicaoCusto, "ORIGEM").AsString() != QLatin1String("A");
    // The menu entry has an enabled state and a shortcut of its own, so it is switched together
    // with the button.
    b_ExcluiCusto->setEnabled(manual);
    for (QAction* a : PopupMenu8->actions())
        if (a->objectName() == QLatin1String("MenuItem5"))
            a->setEnabled(manual);
}

// Holds the gate between distribution and payables: the amount still to distribute decides which
// of the payables' controls can be used.
void TF_Nota_Entrada_Detalhe_Novo::Q_Total_CustoAfterOpen() {
    db::Query& total = *Q_Total_Custo;
    for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
        F(total, c).DisplayFormat = kFormatoValor;
    // An entry before the start of the cost system, or one with either date missing, leaves the
    // payables' controls as they are.
    if (!desdeSistemaCusto() || total.IsEmpty())
        return;
    const bool livres = v_credito_icms_ativo_permanente == 0;
    // Any remainder closes the gate: 999.99 distributed out of 1000 leaves 0.01, which is not
    // zero. The grid itself stays enabled, so the payables can still be looked at.
    if (!F(total, "A_DISTRIBUIR").AsBCD().IsZero()) {
        grd_Titulo_Pagar->setEnabled(true);
        for (QToolButton* b : {b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento})
            b->setEnabled(false);
        // The grid's actions and those of its menu are disabled besides the buttons, as they could
        // otherwise start the same work.
        for (QAction* a : grd_Titulo_Pagar->actions())
            a->setEnabled(false);
        if (QMenu* menu = grd_Titulo_Pagar->findChild<QMenu*>())
            for (QAction* a : menu->actions())
                a->setEnabled(false);
    } else if (situacao() != QLatin1String("F") && vObrigatorioTituloPagar != 2) {
        // With everything distributed the three buttons open together, provided
        // v_credito_icms_ativo_permanente is 0.
        for (QToolButton* b : {b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento})
            b->setEnabled(livres);
    } else {
        // In situation F, or with vObrigatorioTituloPagar at 2, payables can be neither added nor
        // removed; at most an existing one can be changed.
        b_add_vencimento->setEnabled(false);
        b_exclui_vencimento->setEnabled(false);
        b_modifica_vencimento->setEnabled(livres);
    }
}

// --- apportionment table

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton2Click() {
    Edit2->setFocus(Qt::OtherFocusReason);
    const QVariant tabela = invoice_items::PesquisaTabelaRateio(this);
    if (db::IsNull(tabela))
        return;
    // Setting the text from code does not leave the edit, so Edit2Exit is called to bring the
    // description up to date.
    Edit2->setText(tabela.toString());
    Edit2Exit();
}

// The label is more than display, as SpeedButton3Click names the table by it in its question.
void TF_Nota_Entrada_Detalhe_Novo::Edit2Exit() {
    Label39->setText(invoice_items::DescricaoTabelaRateio(Edit2->text()));
}

// Distributes the invoice by the table chosen in Edit2. The date check and the header save come
// before the test for an empty table, so pending header changes are saved even if no table is
// given.
void TF_Nota_Entrada_Detalhe_Novo::SpeedButton3Click() {
    recusaAntesDoSistemaCusto();
    gravaCabecalhoAntesDoCusto();
    if (Edit2->text().trimmed().isEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") +
                           Label39->text() + QStringLiteral("?"),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The rows are created for the invoice's number outside the open dataset, so the list has to
    // be reopened to show them. The total is not reopened here, since the rows' scroll handler
    // does that.
    invoice_items::IncluiCustoNotaTabelaRateio(Edit2->text(), campo("SEQUENCIAL_NOTA_ENTRADA"));
    reabreDaNota(*Q_DistribuicaoCusto);
}

} // namespace xelpa
