// The Sofisa page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/ChavePix.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/ItensPaginas.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

// Builds the page once, from the editor's constructor: it fills the fixed choices and ties the PIX
// key edit to its key type. No launch-form combo is filled or connected here.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaSofisa() {
    auto* pagina = new QWidget(tabSofisa);
    Ui::PaginaSofisa::setupUi(pagina);
    tabSofisa->layout()->addWidget(pagina);
    // The launch forms come from the bank's list (Q_ModalidadePagFor).
    ItensPessoa(rgpSofisaTipoFavorecido);
    ItensFormaDebito(cxDBRadioGroup32);
    // The tax sub-page numbers CNPJ 2 and CPF 1.
    itensContribuinte(cxDBRadioGroup33, true);
    cxDBRadioGroup33->SetColumns(8);
    Maiusculas({edtSofisaFavorecido, DBEdit202, DBEdit203, DBEdit204, DBEdit205,
                edtSofisaTributoNumeroReferencia, DBEdit207, DBEdit208, DBEdit209, edtExercicioSofisa,
                DBEdit211, DBEdit213, DBEdit214});
    // The key types are listed before the key rules are attached to the same control below.
    ItensTipoChave(ckb_Sofisa_tipo_chave_pix, false);
    ItensTipoConta(cxDBRadioGroup34);
    // The Itaú page passes true as the last argument, for a key that starts afresh when its type
    // changes; here it is false.
    InstalaRegrasChavePix(ckb_Sofisa_tipo_chave_pix, edt_Sofisa_chave_pix, false);
    ItensFinalidadeCnab240(ckb_sofisa_tipo_do_pagamento);
    // The stored codes are text, and 018 keeps its leading zero.
    rgpSofisaCamaraCompensacao->SetItems({QStringLiteral("DOC"), QStringLiteral("TED")},
                                         {QStringLiteral("700"), QStringLiteral("018")});
    rgpSofisaCamaraCompensacao->SetColumns(2);
}

} // namespace banking
