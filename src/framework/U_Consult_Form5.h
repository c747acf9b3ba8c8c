#pragma once
// The consultation-window base: TF_Single_Form5 with Find, Details, Print and Chart on its tool bar.

#include "framework/C_Global_Form.h"

#include "ui_U_Consult_Form5.h"
#include <QPrinter>

namespace xelpa {

class TF_Consult_Form5 : public TF_Single_Form5, public Ui::TF_Consult_Form5_ToolBar {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    QPrinter PrintDialog1{QPrinter::HighResolution};

    // Clears the active control, so that a pending edit is written; heirs add the search.
    virtual void B_LocalizaClick();
    // The title-click sort of the consultation grid.
    void CliqueTitulo(ui::DBGrid& grid, int column);
};

} // namespace xelpa
