#pragma once
// "Atenção": the requested documents for which the NF-e text-file generator wrote no text (number,
// series and recipient of each), with a hint on the master data that usually causes it. Shown
// modally at the end of a run; the hint starts hidden at every showing.

#include "edocs/nfetxt/GeradorNFe.h"
#include "ui_U_NFe_Msg.h"

#include <QDialog>

namespace edocs {

class TF_NFe_Msg : public QDialog, public Ui::TF_NFe_Msg {
    Q_OBJECT
public:
    explicit TF_NFe_Msg(QWidget* parent = nullptr);

    // The grid's rows: the first `mtx_linha` rows of the matrix, each showing its number, series
    // and recipient texts (the sequential number is not shown).
    void preencher_grid(const TMnota& mtx_nota, qint16 mtx_linha);

    void BitBtn_DicaClick();
    void BitBtn_OkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ajustaAltura(int altura);
};

} // namespace edocs
