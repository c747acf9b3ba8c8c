/*
 * Adds a maximise button and its own tool bar to TF_Single_Form5. A click on B_Localiza runs
 * ClearActiveControl on the form, and CliqueTitulo passes the grid and column on to
 * OrdenaPelaColuna.
 */
#include "framework/U_Consult_Form5.h"

#include "platform/ui/Application.h"

#include "ui_U_Consult_Form5.h"

#include <QToolButton>

namespace xelpa {

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    SetupToolBar(static_cast<Ui::TF_Consult_Form5_ToolBar&>(*this));
    ui::Connect(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
}

void TF_Consult_Form5::B_LocalizaClick() {
    ClearActiveControl(this);
}

void TF_Consult_Form5::CliqueTitulo(ui::DBGrid& grid, int column) {
    OrdenaPelaColuna(grid, column);
}

} // namespace xelpa
