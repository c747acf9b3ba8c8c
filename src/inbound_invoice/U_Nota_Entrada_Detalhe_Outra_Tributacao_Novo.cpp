/*
 * Checks and computes one tax row as the user moves through its fields. Leaving the tax type sets
 * its name, any fixed rate and whether a withholding code is needed; leaving the code checks it
 * against the type; leaving the base or rate recomputes the tax through valorMudou. The release
 * box switches the value between computed and typed. The search buttons write the chosen code into
 * the row and call the same exit methods, so searched and typed codes meet the same checks.
 * FormShow replays the type's exit, then sets what can be edited and records the base and rate
 * that later exits compare with.
 */
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "platform/core/Decimal.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QPalette>
#include <QToolButton>

namespace xelpa {

namespace {

// Background of a field that cannot be edited, used together with disabling it in pinta.
const QColor kCinza = QColor(0xf0, 0xf0, 0xf0);
// The released value's light yellow.
const QColor kAmarelo = QColor(0xff, 0xff, 0x80);

} // namespace

TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo(
    EditorNotaEntrada& editor)
    : TF_DetailGrid2(&editor)
    , m_editor(editor) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo"));
    DS_Outra_Tributacao = new db::DataSource(this, editor.Q_Outra_Tributacao);
    DS_Outra_Tributacao->setObjectName(QStringLiteral("DS_Outra_Tributacao"));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo&>(*this));
    // The box holds the same 1 and 0 that chkLiberadoImpostoClick and valorMudou write to
    // LIBERADO_IMPOSTO_CREDITADO, so the control and the field agree.
    chkLiberadoImposto->ValueChecked = QStringLiteral("1");
    chkLiberadoImposto->ValueUnchecked = QStringLiteral("0");
    ui::BindDataControls(this);
    FirstTabField = DBEdit4;
    SetOnExit(DBEdit4, [this](QObject*) { DBEdit4Exit(); });
    SetOnExit(DBEdit5, [this](QObject*) { DBEdit5Exit(); });
    SetOnExit(DBEdit1, [this](QObject*) { DBEdit1Exit(); });
    SetOnExit(DBEdit2, [this](QObject*) { DBEdit2Exit(); });
    // The clicked signal comes from a user's click and not from setChecked, so valorMudou can
    // untick the box without running this handler.
    ui::Connect(chkLiberadoImposto, &QCheckBox::clicked, this, [this] { chkLiberadoImpostoClick(); });
    ui::Connect(b_imposto, &QToolButton::clicked, this, [this] { b_impostoClick(); });
    ui::Connect(b_CodigoRetencao, &QToolButton::clicked, this, [this] { b_CodigoRetencaoClick(); });
    ui::SetLookupButton(DBEdit4, b_imposto);
    ui::SetLookupButton(DBEdit5, b_CodigoRetencao);
}

namespace {

// The tax types outside the tax book's own: on a freight invoice (:FRETE 1) all but ICMS and IPI.
const QString kForaDoLivro =
    QStringLiteral("((:FRETE = 1 AND TI.CODIGO_TIPO_IMPOSTO NOT IN (1, 2))\n"
                   "     OR (:FRETE = 0 AND TI.CODIGO_TIPO_IMPOSTO NOT IN (1, 2, 3, 4, 8, 11)))");
// The withholding codes R allowed for a tax type P.CODIGO_TIPO_IMPOSTO.
const QString kRetencoesPermitidas = QStringLiteral(
    "  FROM XELPA_FIS.TIPO_RETENCAO_IRRF R\n"
    "  JOIN XELPA_FIS.TIPO_IMPOSTO_RET_PERMITIDO P ON P.ID_TIPO_RETENCAO_IRRF = R.ID_TIPO_RETENCAO_IRRF\n");

} // namespace

// Selects the branch of kForaDoLivro: on a freight invoice type 3 may be entered here, on another
// invoice it is left out because it is in the longer list.
bool TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::notaDeFrete() const {
    return m_editor.MainTable->FieldByName(QStringLiteral("EH_FRETE")).AsInteger() != 0;
}

// Offers the entry taxes valid for the country and the invoice's category. The country comes from
// the parameter the row query was opened with, the category from the invoice header.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::b_impostoClick() {
    FocaImposto();
    const QVariant codigo = PesquisaGlobal(
        QStringLiteral("SELECT TI.CODIGO_TIPO_IMPOSTO \"Código\", TI.DESCRICAO \"Nome\"\n"
                       "  FROM XELPA_FIS.TIPO_IMPOSTO TI\n WHERE ") +
            kTipoImpostoDeEntrada + QStringLiteral("\n   AND ") + kForaDoLivro +
            QStringLiteral("\n ORDER BY TI.CODIGO_TIPO_IMPOSTO"),
        {{QStringLiteral("PAIS"),
          m_editor.Q_Outra_Tributacao->ParamByName(QStringLiteral("CODIGO_PAIS")).Value()},
         {QStringLiteral("CATEGORIA"),
          m_editor.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).Value()},
         {QStringLiteral("FRETE"), notaDeFrete() ? 1 : 0}},
        1, false);
    // A search closed without a choice gives Null, and the row keeps the type it had.
    if (db::IsNull(codigo))
        return;
    MainTable->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).SetValue(codigo);
    // Setting the field from code does not leave the control, so the exit is called here to load
    // the name, the rate and the withholding panel for the new type.
    DBEdit4Exit();
}

// Lists the codes permitted for the row's current tax type, so the type has to be filled in before
// this search can find anything.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::b_CodigoRetencaoClick() {
    const QVariant codigo = PesquisaGlobal(
        QStringLiteral("SELECT R.CODIGO_RETENCAO \"Código Retenção\", R.DESCRICAO \"Descrição\"\n") +
            kRetencoesPermitidas +
            QStringLiteral(" WHERE P.CODIGO_TIPO_IMPOSTO = :TIPO\n ORDER BY R.CODIGO_RETENCAO"),
        {{QStringLiteral("TIPO"), MainTable->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).Value()}}, 1,
        false);
    if (db::IsNull(codigo))
        return;
    MainTable->FieldByName(QStringLiteral("CODIGO_RETENCAO")).SetValue(codigo);
    DBEdit5Exit();
}

// Changes the Base colour in a copy of the control's own palette, which keeps its other colours as
// they were.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::pinta(QWidget* w, bool editavel, const QColor& cor) {
    w->setEnabled(editavel);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}

// The order matters: the type's exit runs first because it may change the rate and its lock, then
// the status rules are laid over it, and the base and rate are recorded last.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::FormShow() {
    TF_DetailGrid2::FormShow();
    db::DataSet& q = *MainTable;
    // An existing row already has a type, so its exit is replayed to show or hide the withholding
    // panel. A new row without a type skips this.
    if (q.FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).AsInteger() > 0)
        DBEdit4Exit();
    // A closed or cancelled invoice's row is only viewed.
    const QString situacao = m_editor.MainTable->FieldByName(QStringLiteral("SITUACAO")).AsString();
    const bool fechada = situacao == QLatin1String("F") || situacao == QLatin1String("C");
    for (QAction* a : {Novo1, Grava1})
        a->setEnabled(!fechada);
    for (QToolButton* b : {B_Novo, B_Grava})
        b->setEnabled(!fechada);
    const bool inserindo = q.State() == db::DataSetState::Insert;
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, DBEdit2, DBEdit3})
        pinta(w, !fechada, fechada ? kCinza : QColor(Qt::white));
    chkLiberadoImposto->setEnabled(!fechada);
    // The tax type and the withholding code can be chosen only while the row is being inserted. On
    // a saved row they stay grey, and their search buttons follow them below.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit4, DBEdit5})
        pinta(w, !fechada && inserindo, !fechada && inserindo ? QColor(Qt::white) : kCinza);
    b_imposto->setEnabled(DBEdit4->isEnabled());
    b_CodigoRetencao->setEnabled(DBEdit5->isEnabled());
    // The loop above has just enabled the rate again, undoing the lock set by DBEdit4Exit, so a
    // saved row whose type has a fixed rate (F) is locked once more.
    if (!fechada && !inserindo &&
        q.FieldByName(QStringLiteral("TIPO_ALIQUOTA_IMP_RETENCAO")).AsString() == QLatin1String("F"))
        pinta(DBEdit2, false, kCinza);
    // A new row starts at the tax type and a saved one at the base. On a closed or cancelled
    // invoice both are disabled and the focus is left alone.
    if (DBEdit4->isEnabled())
        DBEdit4->setFocus(Qt::OtherFocusReason);
    else if (DBEdit1->isEnabled())
        DBEdit1->setFocus(Qt::OtherFocusReason);
    // Base and rate as opened, to notice a change.
    auto valor = [&](const char* n) {
        db::Field& f = q.FieldByName(QLatin1String(n));
        return f.IsNull() ? core::Decimal() : f.AsBCD();
    };
    // Taken after DBEdit4Exit, so a fixed rate written there counts as the starting value and not
    // as a change. Null is recorded as zero.
    baseCalculo_Old = valor("BASE_CALCULO");
    aliquota_Old = valor("ALIQUOTA");
    baseCalculo_New = aliquota_New = core::Decimal();
    // Brings the value field in line with the stored release flag: typed and yellow when released,
    // otherwise read-only and recomputed.
    chkLiberadoImpostoClick();
}

// Reads the type's rules and applies them to the row. It is also called from FormShow, where the
// row may not be in edit, so the writes depend on editando while the locks and the panel are set
// regardless.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit4Exit() {
    db::DataSet& q = *MainTable;
    db::DataSet& cab = *m_editor.MainTable;
    const bool frete = notaDeFrete();
    auto tipo =
        AbreConsulta(QStringLiteral(R"(
SELECT TI.DESCRICAO, NVL(TI.PERMITIR_TODAS_CATEGORIAS, 1) PERMITIR_TODAS_CATEGORIAS, TI.TIPO_ALIQUOTA_IMP_RETENCAO,
       TI.ALIQUOTA_FIXA_IMP_RETENCAO, NVL(TI.INCLUIR_DIRF, 0) INCLUIR_DIRF,
       (SELECT COUNT(*) FROM XELPA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA C
         WHERE C.CODIGO_TIPO_IMPOSTO = TI.CODIGO_TIPO_IMPOSTO AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA)
         POSSUI_CATEGORIA
  FROM XELPA_FIS.TIPO_IMPOSTO TI
 WHERE TI.CODIGO_TIPO_IMPOSTO = :TIPO
   AND )") + kForaDoLivro,
                     {{QStringLiteral("TIPO"), q.FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).Value()},
                      {QStringLiteral("CATEGORIA"),
                       cab.FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).Value()},
                      {QStringLiteral("FRETE"), frete ? 1 : 0}});
    // Assigning a field needs the row in Insert or Edit; in another state this method only adjusts
    // the controls.
    const bool editando = q.State() == db::DataSetState::Insert || q.State() == db::DataSetState::Edit;
    bool dirf = false;
    if (!tipo->IsEmpty()) {
        if (editando)
            q.FieldByName(QStringLiteral("NOME_IMPOSTO"))
                .SetValue(tipo->FieldByName(QStringLiteral("DESCRICAO")).Value());
        // Refused only when the type is restricted and the invoice's category is not listed for
        // it. With the flag at 0 and a count of 0 it stops; with 0 and 2 it passes; a null flag is
        // read as 1 by the query and passes without a look at the count.
        if (tipo->FieldByName(QStringLiteral("PERMITIR_TODAS_CATEGORIAS")).AsInteger() == 0 &&
            tipo->FieldByName(QStringLiteral("POSSUI_CATEGORIA")).AsInteger() <= 0) {
            ui::MessageDlg(
                QStringLiteral("Atenção! Este tipo de imposto não é permitido para esta operação de entrada! "
                               "Verifique o cadastro de Tipo Imposto!"),
                ui::mtWarning, ui::mbOK);
            ui::Abort();
        }
        const QString situacao = cab.FieldByName(QStringLiteral("SITUACAO")).AsString();
        // F means the rate is fixed by the tax type: it is copied into the row and the field is
        // locked. For another kind the field is opened again, since the type chosen before may
        // have locked it, unless the invoice is closed or cancelled.
        if (tipo->FieldByName(QStringLiteral("TIPO_ALIQUOTA_IMP_RETENCAO")).AsString() ==
            QLatin1String("F")) {
            pinta(DBEdit2, false, kCinza);
            if (editando)
                q.FieldByName(QStringLiteral("ALIQUOTA"))
                    .SetValue(tipo->FieldByName(QStringLiteral("ALIQUOTA_FIXA_IMP_RETENCAO")).Value());
        } else if (situacao != QLatin1String("F") && situacao != QLatin1String("C")) {
            pinta(DBEdit2, true, QColor(Qt::white));
        }
        dirf = tipo->FieldByName(QStringLiteral("INCLUIR_DIRF")).AsInteger() == 1;
    }
    PanelCodigoRetencao->setVisible(dirf);
    // The code is still to be entered, so the focus goes there and the rest is skipped;
    // DBEdit5Exit moves on to the base once the code is accepted.
    if (dirf) {
        DBEdit5->setFocus(Qt::OtherFocusReason);
        return;
    }
    // This type takes no withholding code, so one left from a type chosen earlier is removed and
    // cannot be saved with the row from a hidden panel.
    if (editando) {
        q.FieldByName(QStringLiteral("CODIGO_RETENCAO")).Clear();
        q.FieldByName(QStringLiteral("DESCRICAO_CODIGO_RETENCAO")).Clear();
    }
    DBEdit1->setFocus(Qt::OtherFocusReason);
}

// Joins the codes to the types that permit them and compares the code as text on both sides, so
// the caller may pass it as a number or a string.
QVariant TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::RetencaoPermitida(const QVariant& tipoImposto,
                                                                          const QVariant& codigoRetencao) {
    auto q = AbreConsulta(
        QStringLiteral(R"(
SELECT R.ID_TIPO_RETENCAO_IRRF
)") + kRetencoesPermitidas +
            QStringLiteral(" WHERE P.CODIGO_TIPO_IMPOSTO = :TIPO AND R.CODIGO_RETENCAO = CAST(:CODIGO AS "
                           "varchar) LIMIT 1"),
        {{QStringLiteral("TIPO"), tipoImposto}, {QStringLiteral("CODIGO"), codigoRetencao.toString()}});
    return q->IsEmpty() ? QVariant() : q->FieldByName(QStringLiteral("ID_TIPO_RETENCAO_IRRF")).Value();
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit5Exit() {
    db::DataSet& q = *MainTable;
    const QVariant codigo = q.FieldByName(QStringLiteral("CODIGO_RETENCAO")).Value();
    // Empty text, letters and 0 all convert to 0 here, so they are refused before the database is
    // asked. A positive number goes on to the check against the tax type.
    if (codigo.toString().toLongLong() <= 0) {
        ui::MessageDlg(QStringLiteral("Atenção! Código Retenção não localizado. Por favor verifique."),
                       ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    const QVariant id =
        RetencaoPermitida(q.FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).Value(), codigo);
    if (db::IsNull(id)) {
        ui::MessageDlg(kRetencaoNaoPermitida, ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    auto r = AbreConsulta(
        QStringLiteral(
            "SELECT DESCRICAO FROM XELPA_FIS.TIPO_RETENCAO_IRRF WHERE ID_TIPO_RETENCAO_IRRF = :ID"),
        {{QStringLiteral("ID"), id}});
    // The id was found just above, so the description is read without testing for an empty result.
    q.FieldByName(QStringLiteral("DESCRICAO_CODIGO_RETENCAO"))
        .SetValue(r->FieldByName(QStringLiteral("DESCRICAO")).Value());
    if (PodeReceberFoco(DBEdit1))
        DBEdit1->setFocus(Qt::OtherFocusReason);
}

// Shared by the base and rate exits. The caller passes its own pair of old and new values and the
// field to compare, while the tax is computed from both fields whichever one changed.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::valorMudou(core::Decimal& antigo, core::Decimal& novo,
                                                               const char* campo) {
    db::DataSet& q = *MainTable;
    db::Field& f = q.FieldByName(QLatin1String(campo));
    novo = f.IsNull() ? core::Decimal() : f.AsBCD();
    // A typed tax value belongs to the base and rate it was released for, so changing either
    // withdraws the release. The field is written here because setChecked does not run the click
    // handler.
    if (novo != antigo && chkLiberadoImposto->isChecked()) {
        chkLiberadoImposto->setChecked(false);
        q.FieldByName(QStringLiteral("LIBERADO_IMPOSTO_CREDITADO")).SetValue(0);
    }
    db::Field& aliquota = q.FieldByName(QStringLiteral("ALIQUOTA"));
    db::Field& base = q.FieldByName(QStringLiteral("BASE_CALCULO"));
    // Tax is base times rate over 100, to two decimals with halves going to the even digit: 250.50
    // at 1 gives 2.505 and is stored as 2.50. A null base counts as zero. With an empty or zero
    // rate, or a released value, the stored tax is left as it is.
    if (!aliquota.IsNull() && !aliquota.AsBCD().IsZero() && !chkLiberadoImposto->isChecked())
        q.FieldByName(QStringLiteral("IMPOSTO_CREDITADO"))
            .SetAsBCD(core::Decimal::Div(aliquota.AsBCD() * (base.IsNull() ? core::Decimal() : base.AsBCD()),
                                         core::Decimal(100), 2, core::RoundingMode::HalfEven));
    // The next exit compares with this value, so a release ticked again after a change survives
    // leaving the field once more without editing it.
    antigo = novo;
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit1Exit() {
    valorMudou(baseCalculo_Old, baseCalculo_New, "BASE_CALCULO");
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit2Exit() {
    valorMudou(aliquota_Old, aliquota_New, "ALIQUOTA");
}

// Also called by FormShow, where a row that is only being viewed returns at once and keeps its
// flag and value.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::chkLiberadoImpostoClick() {
    db::DataSet& q = *MainTable;
    if (q.State() != db::DataSetState::Insert && q.State() != db::DataSetState::Edit)
        return;
    const bool liberado = chkLiberadoImposto->isChecked();
    q.FieldByName(QStringLiteral("LIBERADO_IMPOSTO_CREDITADO")).SetValue(liberado ? 1 : 0);
    DBEdit3->setReadOnly(!liberado);
    QPalette p = DBEdit3->palette();
    p.setColor(QPalette::Base, liberado ? kAmarelo : QApplication::palette().color(QPalette::Button));
    DBEdit3->setPalette(p);
    // Released, the user goes straight to the value. Otherwise the rate's exit recomputes it, so a
    // typed value is replaced by base times rate when the rate is not zero.
    if (liberado)
        DBEdit3->setFocus(Qt::OtherFocusReason);
    else
        DBEdit2Exit();
}

// In Qt isVisible is true only while the parents are shown too, so this gives false before the
// dialog is on screen, whatever the tax type.
bool TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::PanelCodigoRetencaoVisivel() const {
    return PanelCodigoRetencao->isVisible();
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::FocaImposto() {
    if (PodeReceberFoco(DBEdit4))
        DBEdit4->setFocus(Qt::OtherFocusReason);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::FocaBase() {
    if (PodeReceberFoco(DBEdit1))
        DBEdit1->setFocus(Qt::OtherFocusReason);
}

} // namespace xelpa
