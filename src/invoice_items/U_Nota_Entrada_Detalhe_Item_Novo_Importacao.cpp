// The item editor: the import declaration tab.
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Importacao.h"

namespace invoice_items {

void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaImportacao() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Importacao importacao;
    importacao.setupUi(TS_Importacao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaImportacao() {}

} // namespace invoice_items
