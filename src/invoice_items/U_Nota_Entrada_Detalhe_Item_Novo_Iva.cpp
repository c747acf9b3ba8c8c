// The item editor: the IVA tab of companies of country 5860.
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Iva.h"

namespace invoice_items {

void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaIva() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Iva iva;
    iva.setupUi(TabIVA);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaIva() {}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditRubroExit() {}

} // namespace invoice_items
