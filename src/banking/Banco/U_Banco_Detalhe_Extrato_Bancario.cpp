/*
 * Edits the current row of the bank editor's Q_HistConcBanco: a statement text, how it is matched,
 * and one history code each for credit and debit. Both codes share one search and one check, with
 * a TipoHistorico value choosing the columns, the edit box and the message's focus target. A code
 * arrives by typing or from the search, and either way checaHistorico reads it back from the row,
 * then fills in or clears its description.
 */
#include "banking/Banco/U_Banco_Detalhe_Extrato_Bancario.h"

#include "banking/Banco/RegrasBanco.h"
#include "banking/Banco/U_Banco_Detalhe.h"
#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QToolButton>

namespace banking {

namespace {

struct CamposHistorico {
    const char* codigo;
    const char* descricao;
};

// Any value but Credito gets the debit pair, so a further kind of movement would need its own case
// here.
CamposHistorico camposDo(TipoHistorico tipo) {
    return tipo == TipoHistorico::Credito ? CamposHistorico{"CODIGO_HISTORICO_BANCARIO", "DESC_HIST_CRE"}
                                          : CamposHistorico{"CODIGO_HISTORICO_BANCARIO_DEB", "DESC_HIST_DEB"};
}

} // namespace

TF_Banco_Detalhe_Extrato_Bancario::TF_Banco_Detalhe_Extrato_Bancario(TF_Banco_Detalhe& banco)
    : TF_DetailGrid2(&banco)
    , m_banco(banco) {
    setObjectName(QStringLiteral("F_Banco_Detalhe_Extrato_Bancario"));
    // The data source belongs to this form but the query stays with the bank editor, so edits made
    // here land directly in that editor's dataset.
    auto* ds = new db::DataSource(this, banco.Q_HistConcBanco);
    ds->setObjectName(QStringLiteral("DS_HistConcBanco"));
    SetupClient(static_cast<Ui::TF_Banco_Detalhe_Extrato_Bancario&>(*this));
    rdgFormaBuscaHist->setTitle(QStringLiteral("Forma Busca"));
    rdgFormaBuscaHist->SetItems({QStringLiteral("Texto Exato"), QStringLiteral("Texto Iniciado Por")},
                                {QStringLiteral("0"), QStringLiteral("1")});
    rdgFormaBuscaHist->SetColumns(2);
    ui::BindDataControls(this);
    DBEdit1->SetCharCase(ui::CharCase::UpperCase);
    FirstTabField = DBEdit1;
    xelpa::SetOnExit(DBEdit2, [this](QObject*) { DBEdit2Exit(); });
    xelpa::SetOnExit(DBEdit3, [this](QObject*) { DBEdit3Exit(); });
    ui::Connect(b_banco, &QToolButton::clicked, this, [this] { b_bancoClick(); });
    ui::Connect(b_bancoDeb, &QToolButton::clicked, this, [this] { b_bancoDebClick(); });
    ui::SetLookupButton(DBEdit2, b_banco);
    ui::SetLookupButton(DBEdit3, b_bancoDeb);
}

void TF_Banco_Detalhe_Extrato_Bancario::FormShow() {
    TF_DetailGrid2::FormShow();
    DBEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Banco_Detalhe_Extrato_Bancario::B_NovoClick() {
    TF_DetailGrid2::B_NovoClick();
    DBEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Banco_Detalhe_Extrato_Bancario::b_bancoClick() {
    pesquisaHistorico(TipoHistorico::Credito);
}

void TF_Banco_Detalhe_Extrato_Bancario::b_bancoDebClick() {
    pesquisaHistorico(TipoHistorico::Debito);
}

void TF_Banco_Detalhe_Extrato_Bancario::pesquisaHistorico(TipoHistorico tipo) {
    const bool credito = tipo == TipoHistorico::Credito;
    ui::DBEdit* caixa = credito ? DBEdit2 : DBEdit3;
    caixa->setFocus(Qt::OtherFocusReason);
    // The kind of movement is held by especie_movimento, hence the join: a credit search passes
    // TIPO = C and lists only histories of that kind, a debit search passes D. Only TIPO is
    // supplied here; WordSearch is left to PesquisaGlobal.
    const QVariant codigo = xelpa::PesquisaGlobal(
        QStringLiteral("SELECT H.descricao \"Descrição\", H.codigo_historico_bancario \"Código\"\n"
                       "  FROM xelpa_fin.historico_bancario H\n"
                       "  JOIN xelpa_fin.especie_movimento E ON E.codigo_especie_movimento = "
                       "H.codigo_especie_movimento\n"
                       " WHERE E.tipo = :TIPO\n"
                       "   AND UPPER(H.descricao) LIKE :WordSearch\n"
                       " ORDER BY H.descricao"),
        {{QStringLiteral("TIPO"), credito ? QStringLiteral("C") : QStringLiteral("D")}}, 2, true);
    // With no code returned, the row keeps both its code and its description.
    if (db::IsNull(codigo))
        return;
    // The code must be in the row before the check, which takes no code argument and reads the
    // field itself.
    m_banco.Q_HistConcBanco->FieldByName(QLatin1String(camposDo(tipo).codigo)).SetValue(codigo);
    checaHistorico(tipo);
}

void TF_Banco_Detalhe_Extrato_Bancario::DBEdit2Exit() {
    checaHistorico(TipoHistorico::Credito);
}

void TF_Banco_Detalhe_Extrato_Bancario::DBEdit3Exit() {
    checaHistorico(TipoHistorico::Debito);
}

void TF_Banco_Detalhe_Extrato_Bancario::checaHistorico(TipoHistorico tipo) {
    db::DataSet& q = *m_banco.Q_HistConcBanco;
    const CamposHistorico campos = camposDo(tipo);
    db::Field& descricao = q.FieldByName(QLatin1String(campos.descricao));
    const QVariant codigo = q.FieldByName(QLatin1String(campos.codigo)).Value();
    // An empty code is accepted, and its description is cleared so that no text of an earlier
    // history remains beside it.
    if (db::IsNull(codigo)) {
        descricao.Clear();
        return;
    }
    const ChecagemHistorico r = ChecaHistoricoBancario(codigo, tipo);
    if (!r.aceito) {
        ui::MessageDlg(r.mensagem, ui::mtInformation, ui::mbOK);
        (tipo == TipoHistorico::Credito ? DBEdit2 : DBEdit3)->setFocus(Qt::OtherFocusReason);
        // Stops before the assignment below, so a refused code never brings in a description; the
        // focus is already back on the box to correct.
        core::Abort();
    }
    descricao.SetAsString(r.descricao);
}

} // namespace banking
