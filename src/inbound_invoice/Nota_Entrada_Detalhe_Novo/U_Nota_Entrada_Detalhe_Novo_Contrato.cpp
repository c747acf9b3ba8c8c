// The header group "Contrato Despesas": an expense-contract invoice is tied to one open instalment
// payable of a financial contract of its supplier instead of raising payables of its own. The
// choices are written into the header record and stored with the invoice's save.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QToolButton>

namespace xelpa {

namespace {

// The contract's open payables that no other invoice holds (T the payable, :NOTA this invoice).
const char* const kParcelaLivre = R"(T.DATA_BAIXA IS NULL
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA N
                    WHERE N.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
                      AND N.SEQUENCIAL_NOTA_ENTRADA IS DISTINCT FROM CAST(:NOTA AS numeric)))";

// A contract's pending value: its free open payables' sum, 0 when none.
QString pendente(const char* contrato) {
    // The text keeps the :NOTA parameter of the condition, so a query that embeds it must bind
    // NOTA. With a null NOTA, IS DISTINCT FROM counts any numbered invoice as another one.
    // Payables of 100 and 50 that are free plus one of 200 with DATA_BAIXA filled give 150.
    return QStringLiteral(
               "COALESCE((SELECT SUM(T.VALOR) FROM XELPA_FIN.TITULO_PAGAR T WHERE T.ID_CONTRATO = %1"
               " AND %2), 0)")
        .arg(QLatin1String(contrato), QString::fromUtf8(kParcelaLivre));
}

} // namespace

// Buttons and edits end in the same exit handlers, so a value picked in a search passes through
// the same steps as a typed one.
void TF_Nota_Entrada_Detalhe_Novo::criaContrato() {
    ui::Connect(btnContrato, &QToolButton::clicked, this, [this] { btnContratoClick(); });
    ui::Connect(btnParcela, &QToolButton::clicked, this, [this] { btnParcelaClick(); });
    ui::SetLookupButton(edtContrato, btnContrato);
    ui::SetLookupButton(edtParcela, btnParcela);
    SetOnExit(edtContrato, [this](QObject*) { edtContratoExit(); });
    SetOnExit(edtParcela, [this](QObject*) { edtParcelaExit(); });
    SetOnExit(edtDataVencimento, [this](QObject*) { edtDataVencimentoExit(); });
}

// Outside situations A and D the contract and instalment exit handlers return before they touch
// the record.
bool TF_Nota_Entrada_Detalhe_Novo::contratoAberto() const {
    return situacao() == QLatin1String("A") || situacao() == QLatin1String("D");
}

// Puts the header in edit first, since its fields are written next, and then sets the named ones
// to null. The caller chooses how much of the contract's data goes.
void TF_Nota_Entrada_Detalhe_Novo::limpaContrato(std::initializer_list<const char*> campos) {
    if (!cabecalhoEmEdicao())
        cabecalho().Edit();
    for (const char* c : campos)
        gravaCampo(c, QVariant());
}

// Does nothing when the header has a supplier. Otherwise the contract fields are emptied before
// the message, so the record no longer carries a contract when the refusal comes.
void TF_Nota_Entrada_Detalhe_Novo::exigeFornecedorDoContrato() {
    if (!db::IsNull(campo("CODIGO_FORNECEDOR")))
        return;
    limpaContrato(
        {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"});
    recusaCampo(edtContrato, QStringLiteral("É necessário informar o fornecedor!"), ui::mtWarning);
}

void TF_Nota_Entrada_Detalhe_Novo::btnContratoClick() {
    if (PodeReceberFoco(edtContrato))
        edtContrato->setFocus(Qt::OtherFocusReason);
    exigeFornecedorDoContrato();
    // The pending sum stands twice, as a shown column and as the filter, and the single arg call
    // fills both places. Only contracts of the header's supplier with a sum above 0 are offered.
    const QVariant contrato = PesquisaGlobal5(
        QStringLiteral(R"(SELECT C.ID_CONTRATO "Contrato", C.DESCRICAO "Descrição", C.ID_TIPO_CONTRATO "Tipo",
       TC.DESCRICAO "Descrição Tipo", TO_CHAR(%1, 'FM999G999G990D90') "Valor Pendente"
  FROM XELPA_FIN.CONTRATO C
  LEFT JOIN XELPA_FIN.TIPO_CONTRATO TC ON TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO
 WHERE C.CODIGO_FORNECEDOR = :FORNECEDOR AND %1 > 0
 ORDER BY C.ID_CONTRATO)")
            .arg(pendente("C.ID_CONTRATO")),
        {{QStringLiteral("FORNECEDOR"), campo("CODIGO_FORNECEDOR")},
         {QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}},
        1, QString(), 1);
    // A null result leaves the header as it was, without even putting it in edit.
    if (db::IsNull(contrato))
        return;
    if (!cabecalhoEmEdicao())
        cabecalho().Edit();
    cabecalho().FieldByName(QStringLiteral("ID_CONTRATO")).SetValue(contrato);
    // Setting the field from code does not leave the edit, so the exit handler is called by hand
    // to fill the description and move on to the instalment.
    edtContratoExit();
}

void TF_Nota_Entrada_Detalhe_Novo::edtContratoExit() {
    if (!contratoAberto())
        return;
    if (db::IsNull(campo("ID_CONTRATO"))) {
        // Emptying the contract also drops SEQUENCIAL_TITULO_PAGAR. That key is what marks a
        // payable as held by an invoice, so leaving it in the saved header would keep the payable
        // out of other invoices' searches.
        limpaContrato({"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO",
                       "VENCIMENTO_PARCELA", "SEQUENCIAL_TITULO_PAGAR"});
        return;
    }
    exigeFornecedorDoContrato();
    // Only a contract with something pending gets its description.
    auto q = AbreConsulta(QStringLiteral("SELECT C.DESCRICAO FROM XELPA_FIN.CONTRATO C"
                                         " WHERE C.ID_CONTRATO = :CONTRATO AND %1 > 0")
                              .arg(pendente("C.ID_CONTRATO")),
                          {{QStringLiteral("CONTRATO"), campo("ID_CONTRATO")},
                           {QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    if (!cabecalhoEmEdicao())
        cabecalho().Edit();
    // Without a row the description is set to null, so the text of a previously chosen contract
    // does not stay beside the new number.
    gravaCampo("DESCRICAO_CONTRATO", q->IsEmpty() ? QVariant() : q->Fields(0).Value());
    if (PodeReceberFoco(edtParcela))
        edtParcela->setFocus(Qt::OtherFocusReason);
}

void TF_Nota_Entrada_Detalhe_Novo::btnParcelaClick() {
    if (PodeReceberFoco(edtParcela))
        edtParcela->setFocus(Qt::OtherFocusReason);
    if (db::IsNull(campo("ID_CONTRATO"))) {
        limpaContrato({"NUMERO_TITULO"});
        // No return follows the refusal, so the search below counts on recusaCampo not coming
        // back.
        recusaCampo(edtParcela,
                    QStringLiteral("É necessário informar o contrato antes de pesquisar a parcela!"),
                    ui::mtWarning);
    }
    // Uses the same condition as the pending sum, so a contract offered with a value above 0 has
    // at least one row here. The latest due date comes first.
    const QVariant parcela = PesquisaGlobal5(
        QStringLiteral(R"(SELECT T.SEQUENCIAL_TITULO_PAGAR "Sequencial", T.NUMERO_TITULO "Número Título",
       T.DATA_VENCIMENTO "Data Vencimento", TO_CHAR(T.VALOR, 'FM999G999G990D90') "Valor"
  FROM XELPA_FIN.TITULO_PAGAR T
 WHERE T.ID_CONTRATO = :CONTRATO AND %1
 ORDER BY T.DATA_VENCIMENTO DESC)")
            .arg(QString::fromUtf8(kParcelaLivre)),
        {{QStringLiteral("CONTRATO"), campo("ID_CONTRATO")},
         {QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}},
        1, QString(), 2);
    if (db::IsNull(parcela))
        return;
    if (!cabecalhoEmEdicao())
        cabecalho().Edit();
    // With the key in place edtParcelaExit looks the payable up by key and not by number, which
    // finds exactly the row chosen even if another one has the same number.
    gravaCampo("SEQUENCIAL_TITULO_PAGAR", parcela);
    // The number must be filled as well, because edtParcelaExit takes an empty NUMERO_TITULO as no
    // instalment and would clear the key just written.
    gravaCampo("NUMERO_TITULO",
               BuscaCampo(QStringLiteral("XELPA_FIN.TITULO_PAGAR"), QStringLiteral("NUMERO_TITULO"),
                          QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QString(), parcela));
    edtParcelaExit();
}

// Completes the instalment from its payable: an empty number clears it, a number without a
// contract is refused, and otherwise the row is looked up again under the free and open condition,
// so a payable taken in the meantime is not found.
void TF_Nota_Entrada_Detalhe_Novo::edtParcelaExit() {
    if (!contratoAberto())
        return;
    if (campo("NUMERO_TITULO").toString().isEmpty()) {
        limpaContrato({"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR_TITULO"});
        return;
    }
    if (db::IsNull(campo("ID_CONTRATO"))) {
        limpaContrato({"NUMERO_TITULO", "SEQUENCIAL_TITULO_PAGAR", "VALOR_TITULO"});
        recusaCampo(edtParcela, QStringLiteral("É necessário informar o contrato!"), ui::mtWarning);
    }
    // By the payable chosen, else by the number typed; the earliest due date wins.
    const QVariant sequencial = campo("SEQUENCIAL_TITULO_PAGAR");
    // A key that is not null but blank also counts as missing, which sends the lookup to the typed
    // number.
    const bool porSequencial = !sequencial.isNull() && !sequencial.toString().isEmpty();
    // The SQL and its parameters are chosen by the same flag, so that each condition gets the one
    // value it names. If a typed number fits two instalments, due on the 5th and on the 20th, the
    // one due on the 5th is taken.
    auto q = AbreConsulta(
        QStringLiteral(R"(SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR
  FROM XELPA_FIN.TITULO_PAGAR T
 WHERE T.ID_CONTRATO = :CONTRATO AND %1
   AND %2
 ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO DESC
 LIMIT 1)")
            .arg(QString::fromUtf8(kParcelaLivre),
                 porSequencial ? QStringLiteral("T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL")
                               : QStringLiteral("T.NUMERO_TITULO = :NUMERO")),
        porSequencial ? QVariantMap{{QStringLiteral("CONTRATO"), campo("ID_CONTRATO")},
                                    {QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                                    {QStringLiteral("SEQUENCIAL"), sequencial}}
                      : QVariantMap{{QStringLiteral("CONTRATO"), campo("ID_CONTRATO")},
                                    {QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                                    {QStringLiteral("NUMERO"), campo("NUMERO_TITULO").toString()}});
    if (q->IsEmpty())
        return;
    if (!cabecalhoEmEdicao())
        cabecalho().Edit();
    // The four fields come from one row, so key, number, due date and value belong to the same
    // payable.
    gravaCampo("SEQUENCIAL_TITULO_PAGAR", q->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Value());
    gravaCampo("VENCIMENTO_PARCELA", q->FieldByName(QStringLiteral("DATA_VENCIMENTO")).Value());
    gravaCampo("NUMERO_TITULO", q->FieldByName(QStringLiteral("NUMERO_TITULO")).Value());
    gravaCampo("VALOR_TITULO", q->FieldByName(QStringLiteral("VALOR")).Value());
}

void TF_Nota_Entrada_Detalhe_Novo::edtDataVencimentoExit() {
    if (contrato_despesa != 1)
        return;
    // An empty due date counts as earlier than any entry date.
    const QVariant vencimento = campo("VENCIMENTO_PARCELA");
    // Only the day counts, not the time. With an entry on the 10th, a due date on the 10th passes
    // and one on the 9th is refused.
    if (vencimento.isNull() || vencimento.toDate() < campo("DATA_ENTRADA").toDate())
        recusaCampo(
            edtDataVencimento,
            QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento "
                           "da parcela do título do contrato!"),
            ui::mtError);
}

} // namespace xelpa
