/*
 * Edits one row of the tax grid that belongs to the invoice editor, reached through a data source
 * over the editor's query. HabilitaDesabilita decides which controls are open from the invoice's
 * freight flag, the state of the row and its origin; it runs when the form is shown and again when
 * a tax type is clicked. Two handlers derive values: leaving DBEdit2 computes the credited tax,
 * and choosing a kind in cx fills the observations of a new row. The editor is held by reference
 * and has to outlive this form.
 */
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"

#include "framework/C_Global_Form.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "platform/core/Decimal.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataBinding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QPalette>

namespace xelpa {

namespace {

// Changes only the background: white for an open field, the application's button colour for a
// closed one. Enabling is a separate step for the caller.
void cor(QWidget* w, bool branco) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, branco ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
    w->setPalette(p);
}

} // namespace

TF_Nota_Entrada_Detalhe_Tributacao_Novo::TF_Nota_Entrada_Detalhe_Tributacao_Novo(
    TF_Nota_Entrada_Detalhe_Novo& editor)
    : TF_DetailGrid2(&editor)
    , m_editor(editor) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Tributacao_Novo"));
    ds_grid_tributacao = new db::DataSource(this, editor.Q_Grid_Tributacao);
    ds_grid_tributacao->setObjectName(QStringLiteral("ds_grid_tributacao"));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Tributacao_Novo&>(*this));
    // The stored code is the position plus one: "Isentas" sits at position 1 and stores "2".
    // HabilitaDesabilita picks the buttons by position, so reordering this list would open the
    // wrong kinds.
    cx->SetItems({QStringLiteral("Tributado"), QStringLiteral("Isentas"), QStringLiteral("Outras"),
                  QStringLiteral("Diferença"), QStringLiteral("Substituição Tributária")},
                 {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                  QStringLiteral("5")});
    rtipoimposto->SetItems({QStringLiteral("ICMS"), QStringLiteral("IPI")},
                           {QStringLiteral("1"), QStringLiteral("2")});
    ui::BindDataControls(this);
    FirstTabField = DBEdit1;
    ui::Connect(rtipoimposto, &ui::DBRadioGroup::itemClicked, this, [this] { HabilitaDesabilita(); });
    ui::Connect(cx, &ui::DBRadioGroup::itemClicked, this, [this] { cxExit(); });
    SetOnExit(DBEdit2, [this](QObject*) { DBEdit2Exit(); });
}

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::PreparaNovo() {
    rtipoimposto->setEnabled(true);
    PnlTributacao->show();
}

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::B_NovoClick() {
    TF_DetailGrid2::B_NovoClick();
    // Opened again here because HabilitaDesabilita may have closed it for the row shown before.
    rtipoimposto->setEnabled(true);
}

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::FormShow() {
    TF_DetailGrid2::FormShow();
    db::DataSet& q = *MainTable;
    const int tipo = q.FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).AsInteger();
    // Only codes 1 and 2 exist in rtipoimposto, so any other value is replaced by 1. The fields
    // are written only while the row is being inserted or edited.
    if (tipo != 1 && tipo != 2 &&
        (q.State() == db::DataSetState::Insert || q.State() == db::DataSetState::Edit)) {
        q.FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).SetValue(1);
        q.FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).SetValue(1);
    }
    // Comes after the defaults, because it may overwrite one of them. A new row without a tax type
    // on a non-freight invoice gets type 1 and kind 1 above, then kind 2 here.
    HabilitaDesabilita();
}

// A freight invoice closes the row whatever its state. Otherwise a row being inserted is open, and
// a row being edited is open only when its ORIGEM is "M"; a row merely browsed is closed. During
// an insert each call sets the kind back to 2, so clicking another tax type also returns the kind
// to "Isentas".
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::HabilitaDesabilita() {
    db::DataSet& q = *MainTable;
    const bool frete = m_editor.MainTable->FieldByName(QStringLiteral("EH_FRETE")).AsInteger() != 0;
    const bool inserindo = q.State() == db::DataSetState::Insert;
    const bool manual = q.FieldByName(QStringLiteral("ORIGEM")).AsString() == QLatin1String("M");
    const bool livre = !frete && (inserindo || (q.State() == db::DataSetState::Edit && manual));
    if (livre) {
        DBEdit1->setEnabled(true);
        rtipoimposto->setEnabled(true);
        cx->setEnabled(true);
        cx->SetReadOnly(false);
        if (inserindo)
            q.FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).SetValue(2);
        // Only exempt and other amounts are entered by hand.
        for (int i = 0; i < cx->Items().size(); ++i)
            cx->Button(i)->setEnabled(i == 1 || i == 2);
        DBEdit2->setEnabled(false);
        DBEdit3->setEnabled(false);
        cor(DBEdit2, false);
        cor(DBEdit3, false);
        DBEdit4->setEnabled(true);
        DBEdit5->setEnabled(true);
        cor(DBEdit4, true);
        cor(DBEdit5, true);
        cor(DBEdit1, true);
    } else {
        // The list type is spelled out because the controls are of different classes, from which
        // the loop could not deduce a common one.
        for (QWidget* w :
             std::initializer_list<QWidget*>{DBEdit1, rtipoimposto, cx, DBEdit2, DBEdit3, DBEdit4}) {
            w->setEnabled(false);
            cor(w, false);
        }
    }
}

// Takes null as zero and rounds once, after multiplying, to two places with ties going to the even
// digit. A base of 100.50 at 5 gives 5.025 and is stored as 5.02; a base of 1000.50 at 7 gives
// 70.035 and is stored as 70.04.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::DBEdit2Exit() {
    db::DataSet& q = *MainTable;
    auto d = [&](const char* n) {
        db::Field& f = q.FieldByName(QLatin1String(n));
        return f.IsNull() ? core::Decimal() : f.AsBCD();
    };
    q.FieldByName(QStringLiteral("IMPOSTO_CREDITADO"))
        .SetAsBCD(core::Decimal::Div(d("BASE_CALCULO") * d("ALIQUOTA"), core::Decimal(100), 2,
                                     core::RoundingMode::HalfEven));
}

// Works only while inserting, so the observations of a row already stored are not overwritten.
// Type and kind are read from the row, the company from the invoice.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::cxExit() {
    db::DataSet& q = *MainTable;
    if (q.State() != db::DataSetState::Insert)
        return;
    q.FieldByName(QStringLiteral("OBSERVACOES"))
        .SetValue(m_editor.Observacao_Imposto(
            m_editor.Edit1->currentText().trimmed(),
            q.FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).Value(),
            q.FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).Value(),
            m_editor.MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value()));
}

} // namespace xelpa
