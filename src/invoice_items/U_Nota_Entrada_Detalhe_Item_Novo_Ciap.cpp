// The item editor: the CIAP instalments of the item's asset.
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Ciap.h"

namespace invoice_items {

void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaCiap() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Ciap ciap;
    ciap.setupUi(tsCiap);
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::validaSomaParcelaCIAPBem() {
    return true;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::excluirCiapItem(const QVariant& sequencial_item_entrada) {
    Q_UNUSED(sequencial_item_entrada);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::geraCiapTag0() {}

} // namespace invoice_items
