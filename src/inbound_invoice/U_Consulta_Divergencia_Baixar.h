#pragma once
// The justification of a divergence write-off: one memo of at most 250 characters; OK refuses an
// empty text.

#include "framework/C_Filter.h"

class QAction;
class QPlainTextEdit;

namespace xelpa {

class TF_Consulta_Divergencia_Baixar : public TFilter {
    Q_OBJECT
public:
    explicit TF_Consulta_Divergencia_Baixar(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QAction* Cancela1; // Esc

    void B_OKClick() override;
    void B_CancelaClick() override;
};

// The instance a caller created for one justification.
extern TF_Consulta_Divergencia_Baixar* F_Consulta_Divergencia_Baixar;

} // namespace xelpa
