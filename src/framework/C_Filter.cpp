/*
 * Runs the OK and Cancel buttons of two dialog bases. In the first, a click handler runs inside a
 * wrapper that holds back the result it asks for and closes the dialog once the handler has ended
 * normally. The second makes the focused control write its value and run its exit rules before
 * closing, so an error there keeps the dialog open.
 */
#include "framework/C_Filter.h"

#include "framework/C_Global_Form.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EnterAsTab.h"

#include "ui_BarraOKCancela.h"
#include "ui_C_Filter_Filter5.h"

#include <QToolButton>

namespace xelpa {

// ------------------------------------------------------------------ OKCancelaForm

OKCancelaForm::OKCancelaForm(QWidget* parent, const QString& name)
    : BaseForm(parent, name) {
    setWindowFlags(kJanelaFixa);
    SetupToolBar(static_cast<Ui::BarraOKCancela&>(*this));
}

// ------------------------------------------------------------------ TFilter

TFilter::TFilter(QWidget* parent)
    : OKCancelaForm(parent, QStringLiteral("Filter")) {
    connect(B_OK, &QToolButton::clicked, this, [this] { runButton(&TFilter::B_OKClick); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { runButton(&TFilter::B_CancelaClick); });
    ui::EnterAsTab::Install(this, ui::EnterRules::Filter);
}

void TFilter::runButton(void (TFilter::*handler)()) {
    m_inHandler = true;
    m_pending = ui::mrNone;
    // The last result set wins: the inherited OK asks for mrCancel, a heir then sets mrOk, and
    // done(mrOk) follows. If the heir aborts in between, ok is false and the mrCancel is dropped.
    const bool ok = ui::Run([&] { (this->*handler)(); });
    m_inHandler = false;
    const int result = m_pending;
    // Reset before done(), so that no old result is left when the dialog closes.
    m_pending = ui::mrNone;
    if (ok && result != ui::mrNone)
        done(result);
}

void TFilter::SetModalResult(int result) {
    // Outside a button handler there is nothing to wait for, so the dialog closes at once.
    if (m_inHandler)
        m_pending = result;
    else
        done(result);
}

void TFilter::B_OKClick() {
    // Closing a modal dialog gives it the Cancel result.
    SetModalResult(ui::mrCancel);
}

void TFilter::B_CancelaClick() {
    SetModalResult(ui::mrCancel);
}

// ------------------------------------------------------------------ TFilter5

TFilter5::TFilter5(QWidget* parent)
    : BaseForm(parent, QStringLiteral("Filter5")) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetupToolBar(static_cast<Ui::TFilter5_ToolBar&>(*this));
    ui::Connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    ui::Connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    ui::EnterAsTab::Install(this, ui::EnterRules::Filter5);
}

void TFilter5::SpeedButton2Click() {
    ClearActiveControl(this);
    done(ui::mrOk);
}

void TFilter5::SpeedButton1Click() {
    ClearActiveControl(this);
    done(ui::mrCancel);
}

} // namespace xelpa
