// The Bradesco for the CNAB 240 payment-file layout page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/EscolhaForma.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "platform/ui/Application.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/ChavePix.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/ItensPaginas.h"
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
    ItensPessoa(cxDBRadioGroup20);
    // The purpose of a credit and of a PIX payment.
    ItensFinalidadeCnab240(rgTipoServicoBradesco);
    ItensFinalidadeCnab240(cxDBRG_tipo_do_pagamento);
    // This page numbers CNPJ 1 and CPF 2 on both tax sub-pages.
    itensContribuinte(cxDBRadioGroup24);
    ItensServicoTributoPagamento(cxDBRadioGroup25);
    itensContribuinte(cxDBRadioGroup26);
    ItensParcelaIpva(cxDBRadioGroup27);
    // The contributor types in one line.
    cxDBRadioGroup24->SetColumns(8);
    cxDBRadioGroup26->SetColumns(8);
    Maiusculas({DBEdit150, DBEdit160, DBEdit161, DBEdit162, DBEdit163, DBEdit164, DBEdit165, DBEdit166,
                DBEdit167, DBEdit168, DBEdit169, DBEdit170, DBEdit171, DBEdit172, DBEdit173, DBEdit175,
                DBEdit176, DBEdit177, DBEdit178, DBEdit179, DBEdit180, DBEdit181, DBEdit182});
    ItensTipoChave(cxDBRG_tipo_chave_pix, false);
    ItensTipoConta(cxDBRG_tipo_conta);
    InstalaRegrasChavePix(cxDBRG_tipo_chave_pix, DBM_chave_pix, false);
    xelpa::SetOnExit(DBM_pix_qrcode, [this](QObject*) { SaidaQRCode(DBM_pix_qrcode); });
}

} // namespace banking
