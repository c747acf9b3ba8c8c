// The item editor: the lots and expiry tab.
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Lotes.h"

namespace invoice_items {

void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaLotes() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Lotes lotes;
    lotes.setupUi(TabLoteValidade);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaLotes() {}

void TF_Nota_Entrada_Detalhe_Item_Novo::paginaInferiorMudou() {}

} // namespace invoice_items
