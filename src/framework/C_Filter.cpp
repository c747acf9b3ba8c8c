#include "framework/C_Filter.h"

#include "framework/C_Global_Form.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EnterAsTab.h"

#include <QKeyEvent>
#include <QToolButton>

namespace xelpa {

// ------------------------------------------------------------------ TFilter

TFilter::TFilter(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Filter"));
    setWindowFlags(kJanelaFixa);
    const ToolBarFrame f = CriaToolBar(this);
    Panel_ToolBar = f.Panel_ToolBar;
    Panel_TopToolBar = f.Panel_TopToolBar;
    ToolBar1 = f.ToolBar1;
    Bevel_Panel = f.Bevel_Panel;
    m_client = f.Client;
    CriaBotoesOKCancela(ToolBar1, B_OK, B_Cancela);
    connect(B_OK, &QToolButton::clicked, this, [this] { runButton(&TFilter::B_OKClick); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { runButton(&TFilter::B_CancelaClick); });
    ui::EnterAsTab::Install(this, ui::EnterRules::Filter);
}

void TFilter::runButton(void (TFilter::*handler)()) {
    m_inHandler = true;
    m_pending = ui::mrNone;
    const bool ok = ui::Run([&] { (this->*handler)(); });
    m_inHandler = false;
    const int result = m_pending;
    m_pending = ui::mrNone;
    if (ok && result != ui::mrNone)
        done(result);
}

void TFilter::SetModalResult(int result) {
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

void TFilter::keyPressEvent(QKeyEvent* e) {
    if (!IgnoraEsc(e))
        QDialog::keyPressEvent(e);
}

// ------------------------------------------------------------------ TFilter5

TFilter5::TFilter5(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Filter5"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const ToolBarFrame f = CriaToolBar(this);
    Panel_ToolBar = f.Panel_ToolBar;
    Panel_TopToolBar = f.Panel_TopToolBar;
    ToolBar1 = f.ToolBar1;
    Bevel_Panel = f.Bevel_Panel;
    m_client = f.Client;
    SpeedButton2 = CriaSpeedButton(ToolBar1, QStringLiteral("SpeedButton2"), QStringLiteral("&OK"), QString(),
                                   QSize(70, 26));
    SpeedButton1 = CriaSpeedButton(ToolBar1, QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"),
                                   QString(), QSize(70, 26));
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

void TFilter5::keyPressEvent(QKeyEvent* e) {
    if (!IgnoraEsc(e))
        QDialog::keyPressEvent(e);
}

} // namespace xelpa
