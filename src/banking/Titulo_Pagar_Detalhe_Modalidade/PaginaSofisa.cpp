// The Sofisa page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/ChavePix.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaSofisa() {
    auto* pagina = new QWidget(tabSofisa);
    Ui::PaginaSofisa::setupUi(pagina);
    tabSofisa->layout()->addWidget(pagina);
    // The launch forms come from the bank's list (Q_ModalidadePagFor).
    rgTipoPessoaSofisa->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                                 {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaSofisa->SetColumns(2);
    ItensTipoChave(ckb_Sofisa_tipo_chave_pix, false);
    ItensTipoConta(cxDBRadioGroup34);
    InstalaRegrasChavePix(ckb_Sofisa_tipo_chave_pix, edt_Sofisa_chave_pix, false);
    ckb_sofisa_tipo_do_pagamento->SetItems(
        {QStringLiteral(" Crédito em Conta"), QStringLiteral("Pagamento de Aluguel/Condomínio"),
         QStringLiteral("Pagamento de Duplicata/Títulos"), QStringLiteral("Pagamento de Dividendos"),
         QStringLiteral("Pagamento de Mensalidade Escolar"), QStringLiteral("Pagamento de Salários"),
         QStringLiteral("Pagamento a Fornecedores"),
         QStringLiteral("Operações de Câmbios/Fundos/Bolsa de Valores"),
         QStringLiteral("Repasse de Arrecadação/Pagamento de Tributos"),
         QStringLiteral("Transferência Internacional em Real"), QStringLiteral("DOC para Poupança"),
         QStringLiteral("DOC para Depósito Judicial"), QStringLiteral("Outros"),
         QStringLiteral("Pagamento de bolsa auxílio"), QStringLiteral("Remuneração à cooperado"),
         QStringLiteral("Pagamento de honorários"),
         QStringLiteral("Pagamento de prebenda (Remuneração a padres e sacerdotes)")},
        {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
         QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08"),
         QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
         QStringLiteral("13"), QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("18"),
         QStringLiteral("19")});
    ckb_sofisa_tipo_do_pagamento->SetColumns(3);
    rgpSofisaCamaraCompensacao->SetItems({QStringLiteral("DOC"), QStringLiteral("TED")},
                                         {QStringLiteral("700"), QStringLiteral("018")});
    rgpSofisaCamaraCompensacao->SetColumns(2);
}

} // namespace banking
