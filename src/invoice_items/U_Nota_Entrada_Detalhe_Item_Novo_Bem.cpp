// The item editor: the asset tab (serial numbers and plates, depreciation, locations, aggregate).
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/db/Query.h"
#include "platform/ui/PageControl.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Bem.h"

namespace invoice_items {

void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaBem() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Bem bem;
    bem.setupUi(TabSheet1);
    pcPatrimonio = bem.pcPatrimonio;
    TabSheet9 = bem.TabSheet9;
    TabSheet7 = bem.TabSheet7;
    tsCiap = bem.tsCiap;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaBem() {}

void TF_Nota_Entrada_Detalhe_Item_Novo::Base_Depreciacao_Bem() {}

bool TF_Nota_Entrada_Detalhe_Item_Novo::fechaAbaBem() {
    return true;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::ReabreSeriePlaca() {
    if (!Q_SeriePlaca->SQL().Text().trimmed().isEmpty()) {
        Q_SeriePlaca->Close();
        Q_SeriePlaca->Open();
    }
}

} // namespace invoice_items
