// The item editor: the differential rate (DIFAL) tab.
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Difal.h"

namespace invoice_items {

void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaDifal() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Difal difal;
    difal.setupUi(tbDifal);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaDifal() {}

void TF_Nota_Entrada_Detalhe_Item_Novo::recalculaDifal() {}

} // namespace invoice_items
