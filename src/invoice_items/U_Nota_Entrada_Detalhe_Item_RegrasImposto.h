#pragma once
// The entry tax rules of an item, side by side: the ICMS, IPI and PIS/COFINS rules whose ids it is
// given, each in a read-only record grid. An id of 0 (a tax without rule) shows an empty grid.

#include "framework/C_Global_Form.h"
#include "platform/core/Chave.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"

class QGroupBox;

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DBVerticalGrid;
}

namespace invoice_items {

class TF_Nota_Entrada_Detalhe_Item_RegrasImposto : public xelpa::TF_Single_Form5,
                                                   public Ui::TF_Nota_Entrada_Detalhe_Item_RegrasImposto {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Item_RegrasImposto(QWidget* parent = nullptr);

    db::Query* Q_ICMS;
    db::Query* Q_IPI;
    db::Query* Q_PISCOFINS;
    db::DataSource* DS_ICMS;
    db::DataSource* DS_IPI;
    db::DataSource* DS_PISCOFINS;

    // The rule ids shown.
    core::Chave vID_ParametroICMS;
    core::Chave vID_ParametroIPI;
    core::Chave vID_ParametroPISCOFINS;

    // Stores the ids and shows the form modally; nothing is written.
    void ChamaTela(core::Chave ID_ParametroICMS, core::Chave ID_ParametroIPI,
                   core::Chave ID_ParametroPISCOFINS);

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent* e) override;
};

// The shared instance; created without owner by the screens that open it.
extern TF_Nota_Entrada_Detalhe_Item_RegrasImposto* F_Nota_Entrada_Detalhe_Item_RegrasImposto;

} // namespace invoice_items
