// The SICOOB page of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/ItensPaginas.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLayout>

namespace banking {

// Builds the page once, from the editor's constructor, filling the fixed choices of its groups; no
// launch-form combo is filled or connected here.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaSicoob() {
    auto* pagina = new QWidget(TbSSicoob);
    Ui::PaginaSicoob::setupUi(pagina);
    TbSSicoob->layout()->addWidget(pagina);
    // The launch forms come from the bank's list (Q_ModalidadePagFor).
    RdGTipoLayoutSicoob->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    // FormShow puts this group and the one above back to index 0, the bar code, on every opening,
    // so that item must stay first.
    RdGTipoLayoutTributosSicoob->SetItems(
        {QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    ItensPessoa(DBRDGTipoPessoaFavorecidoSicoob);
    ItensFormaDebito(cxDBRadioGroup29);
    // The tax sub-page numbers CNPJ 2 and CPF 1.
    itensContribuinte(cxDBRadioGroup30, true);
    // Set after the list is filled, for eight items to a line.
    cxDBRadioGroup30->SetColumns(8);
    Maiusculas({DBEditRazaoSocialFavorecidoSicoob, DBEdit185, DBEdit186, DBEdit187, DBEdit188, DBEdit189,
                DBEdit190, DBEdit191, DBEdit192, DBEdit193, DBEdit194, DBEditExercicioSicoob, DBEdit196});
    // DOC stores 700 and TED 018, the same pair as on the HSBC, Real and Sofisa pages.
    cxDBRadioGroup28->SetItems({QStringLiteral("DOC"), QStringLiteral("TED")},
                               {QStringLiteral("700"), QStringLiteral("018")});
    cxDBRadioGroup28->SetColumns(2);
}

} // namespace banking
