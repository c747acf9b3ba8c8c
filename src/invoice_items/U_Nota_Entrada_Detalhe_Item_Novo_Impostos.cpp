// The item editor: the ICMS, ICMS ST, IPI, PIS/COFINS and ISS tabs, the fiscal operation code and the
// credits.
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Icms.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_IcmsSt.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Ipi.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Iss.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_PisCofins.h"

namespace invoice_items {

// Each generated form object is a local that only places its widgets on an existing tab page. The
// widgets belong to the page and remain after this method ends, so the pages must have been
// created before it is called.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbasImpostos() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Icms icms;
    icms.setupUi(TabSheet10);
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_IcmsSt icmsSt;
    icmsSt.setupUi(TSICMSST);
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Ipi ipi;
    ipi.setupUi(TabSheet12);
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_PisCofins pisCofins;
    pisCofins.setupUi(TabSheet13);
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Iss iss;
    iss.setupUi(TabSheet14);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbasImpostos() {}

// Copies the operation code from the item row when the edit is left, so CFOP_new follows what the
// row holds and not the text of the control. An empty field gives an empty string.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit18Exit() {
    CFOP_new = campo("CODIGO_NATUREZA_OPERACAO").toString();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::impostosAposValor(bool alterado, bool comDesoneracao) {
    Q_UNUSED(alterado);
    Q_UNUSED(comDesoneracao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::impostosNaoConsideraDesconto() {}

bool TF_Nota_Entrada_Detalhe_Item_Novo::aplicaRegrasImpostoProduto() {
    return true;
}

} // namespace invoice_items
