#pragma once
// "Formulário de Confirmação": before notes are printed on a custom printed-invoice layout, the
// clerk confirms the number of the first note by typing it; the caller goes on only with the OK
// result, which the dialog gives only for the expected number.

#include "framework/C_Filter.h"

#include "ui_U_eDocValidaNumeroNota.h"

namespace edocs {

class TF_eDocValidaNumeroNota : public xelpa::TFilter5, public Ui::TF_eDocValidaNumeroNota {
    Q_OBJECT
public:
    explicit TF_eDocValidaNumeroNota(QWidget* parent = nullptr);

    // The expected number, set by the caller before the dialog is shown.
    double v_numero_nota = 0;

    // OK: an empty number, or one other than the expected, is refused and the dialog stays open;
    // a text that is no number raises the conversion error.
    void SpeedButton2Click() override;
};

} // namespace edocs
