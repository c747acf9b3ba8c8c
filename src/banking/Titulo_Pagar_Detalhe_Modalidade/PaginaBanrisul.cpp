// The Banrisul page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaBanrisul() {
    auto* pagina = new QWidget(tabBanrisul);
    Ui::PaginaBanrisul::setupUi(pagina);
    tabBanrisul->layout()->addWidget(pagina);
    // The launch forms come from the bank's list (Q_ModalidadePagFor).
    rgpBanrisulCamaraCompensacao->SetItems(
        {QStringLiteral("DOC"), QStringLiteral("TED"), QStringLiteral("PIX")},
        {QStringLiteral("700"), QStringLiteral("018"), QStringLiteral("009")});
    rgpBanrisulCamaraCompensacao->SetColumns(3);
    ckb_Banrisul_tipo_chave_pix->SetItems({QStringLiteral("Telefone"), QStringLiteral("E-mail"),
                                           QStringLiteral("CPF/CNPJ"), QStringLiteral("Chave Aleatória"),
                                           QStringLiteral("Dados Bancários")},
                                          {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                           QStringLiteral("04"), QStringLiteral("05")});
    ckb_Banrisul_tipo_chave_pix->SetColumns(5);
    rgTipoPessoaBanrisul->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                                   {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaBanrisul->SetColumns(2);
}

} // namespace banking
