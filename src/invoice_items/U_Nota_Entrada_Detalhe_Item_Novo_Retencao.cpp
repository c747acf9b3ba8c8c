// The item editor: the social-security withholding tab.
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Previdencia.h"

namespace invoice_items {

void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaRetencao() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Previdencia previdencia;
    previdencia.setupUi(tbPrevidencia);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaRetencao() {}

} // namespace invoice_items
