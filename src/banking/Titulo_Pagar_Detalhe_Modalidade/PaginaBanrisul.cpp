// The Banrisul page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/ChavePix.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/ItensPaginas.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

// Builds the Banrisul tab's widgets, pairs each visible choice with the code it stores, and wires
// the PIX key type to the supplier's account fields. setupUi has to run first, because it creates
// the widgets that the later lines fill and connect. After that, a click on a key type runs
// ckb_Banrisul_tipo_chave_pixClick, which decides from the radio group's own state, not from the
// record, whether the account can be typed.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaBanrisul() {
    auto* pagina = new QWidget(tabBanrisul);
    Ui::PaginaBanrisul::setupUi(pagina);
    tabBanrisul->layout()->addWidget(pagina);
    // The launch forms come from the bank's list (Q_ModalidadePagFor).
    rgpBanrisulCamaraCompensacao->SetItems(
        {QStringLiteral("DOC"), QStringLiteral("TED"), QStringLiteral("PIX")},
        {QStringLiteral("700"), QStringLiteral("018"), QStringLiteral("009")});
    rgpBanrisulCamaraCompensacao->SetColumns(3);
    ItensTipoChave(ckb_Banrisul_tipo_chave_pix, true);
    ItensPessoa(rgpBanrisulTipoFavorecido);
    // The tax sub-page numbers CNPJ 2 and CPF 1.
    itensContribuinte(rgpBanrisulTributoTipo, true);
    rgpBanrisulTributoTipo->SetColumns(8);
    Maiusculas({edtBanrisulFavorecido, edtBanrisulIdentificadorFGTS, edtBanrisulLacreConectividade,
                edtBanrisulDigitoLacreConectividade, edtBanrisulTributoCodigoReceita,
                edtBanrisulTributoNumeroReferencia, edtBanrisulTributoIdentificacaoContrubuicao,
                edtBanrisulTributoNomeContribuinte, edtBanrisulTributoIdentificacaoFGTS, edtExercicioBanrisul,
                edtBanrisulTributoValorOutras, edtBanrisulTributoLacreConec,
                edtBanrisulTributoDigitoLacreconec});
    edtBanrisulAgenciaFornecedor->setMaxLength(5);
    InstalaRegrasChavePix(ckb_Banrisul_tipo_chave_pix, edt_Banrisul_chave_pix, false);
    // A key of types "01" to "04" pays to the key, not to the supplier's account.
    ui::Connect(ckb_Banrisul_tipo_chave_pix, &ui::DBRadioGroup::itemClicked, this,
                [this](int) { ckb_Banrisul_tipo_chave_pixClick(); });
    ItensTipoConta(ckb_Banrisul_tipo_conta_pix);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ckb_Banrisul_tipo_chave_pixClick() {
    const int tipo = ckb_Banrisul_tipo_chave_pix->ItemIndex();
    // The group must be enabled as well as chosen, so a key type left selected in a disabled group
    // does not lock the account. Index 0 to 3 locks it; index -1 (nothing chosen) or 4 leaves it
    // open.
    const bool porChave = ckb_Banrisul_tipo_chave_pix->isEnabled() && tipo >= 0 && tipo <= 3;
    for (QWidget* e : std::initializer_list<QWidget*>{
             edtBanrisulBancoFornecedor, edtBanrisulAgenciaFornecedor, edtBanrisulDigitoAgenciaFornecedor,
             edtBanrisulContaCorrenteFornecedor, edtBanrisulDigitoContaCorrenteFornecedor})
        xelpa::HabilitaEdicaoCampo(e, !porChave);
    // The bank's search button follows its edit, otherwise a bank could still be picked while
    // typing is blocked.
    btnBanrisulBancoFornecedor->setEnabled(!porChave);
}

} // namespace banking
