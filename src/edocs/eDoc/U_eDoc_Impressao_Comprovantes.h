#pragma once
// The delivery-receipt print options ("Impressão Comprovantes"): which papers of the selected
// invoices the console produces, the delivery receipt and the list of receipt stubs, and whether
// they are viewed or printed. It prints nothing itself: the console reads the choice.

#include "framework/U_Print_Form5.h"

#include "ui_U_eDoc_Impressao_Comprovantes.h"

namespace edocs {

class TF_eDoc_Impressao_Comprovantes : public xelpa::TF_Print_Form5,
                                       public Ui::TF_eDoc_Impressao_Comprovantes {
    Q_OBJECT
public:
    explicit TF_eDoc_Impressao_Comprovantes(QWidget* parent = nullptr);

    // True when the dialog was closed with the view button.
    bool vVisualiza = false;

    void B_VisualizaClick() override;
    void B_ImprimeClick() override;

protected:
    void FormShow() override;

private:
    // Neither box ticked: the warning, and the dialog stays open.
    bool escolheu();
};

} // namespace edocs
