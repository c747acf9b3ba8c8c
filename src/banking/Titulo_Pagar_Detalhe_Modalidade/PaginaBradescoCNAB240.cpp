// The Bradesco for the CNAB 240 payment-file layout page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/EscolhaForma.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "platform/ui/Application.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/ChavePix.h"
#include "framework/C_Global_Form.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaBradescoCNAB240() {
    auto* pagina = new QWidget(TabBradescoCNAB240);
    Ui::PaginaBradescoCNAB240::setupUi(pagina);
    TabBradescoCNAB240->layout()->addWidget(pagina);
    preencheFormas(DBCBFormaLancamentoBradesco, 237, true);
    // The combo has stored the caption by then: the choice writes its code and lays the page out.
    ui::Connect(DBCBFormaLancamentoBradesco, qOverload<int>(&QComboBox::activated), this,
                [this] { FormaBradescoCNAB240Change(*this, m_contexto.Titulo()); });
    rgTipoLayoutBradesco->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoServicoDupBradesco->SetItems({QStringLiteral("Pagamento Fornecedores"),
                                        QStringLiteral("Pagamentos Diversos"), QStringLiteral("Tributos")},
                                       {QStringLiteral("20"), QStringLiteral("98"), QStringLiteral("22")});
    rgTipoLayoutBradescoCtaTriComCodigoBarra->SetItems(
        {QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    rgTipoPessoaBradescoCNAB->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                                       {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaBradescoCNAB->SetColumns(2);
    ItensTipoChave(cxDBRG_tipo_chave_pix, false);
    ItensTipoConta(cxDBRG_tipo_conta);
    InstalaRegrasChavePix(cxDBRG_tipo_chave_pix, DBM_chave_pix, false);
    xelpa::SetOnExit(DBM_pix_qrcode, [this](QObject*) { SaidaQRCode(DBM_pix_qrcode); });
}

} // namespace banking
