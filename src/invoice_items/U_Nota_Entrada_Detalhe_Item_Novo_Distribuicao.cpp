// The item editor: the cost distribution tab and the trip expenses.
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Distribuicao.h"

namespace invoice_items {

void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaDistribuicao() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Distribuicao distribuicao;
    distribuicao.setupUi(TabSheet2);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaDistribuicao() {}

bool TF_Nota_Entrada_Detalhe_Item_Novo::possuiDistribuicao() {
    return false;
}

} // namespace invoice_items
