#pragma once
// The justification of a divergence write-off: one memo of at most 250 characters; OK refuses an
// empty text.

#include "framework/C_Filter.h"
#include "ui_U_Consulta_Divergencia_Baixar.h"

class QAction;

namespace xelpa {

class TF_Consulta_Divergencia_Baixar : public TFilter, public Ui::TF_Consulta_Divergencia_Baixar {
    Q_OBJECT
public:
    explicit TF_Consulta_Divergencia_Baixar(QWidget* parent = nullptr);

    QAction* Cancela1; // Esc

    void B_OKClick() override;
    void B_CancelaClick() override;
};

// The instance a caller created for one justification.
extern TF_Consulta_Divergencia_Baixar* F_Consulta_Divergencia_Baixar;

} // namespace xelpa
