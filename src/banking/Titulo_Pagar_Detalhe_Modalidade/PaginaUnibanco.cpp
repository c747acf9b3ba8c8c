// The Unibanco page of the modality editor: its combo's writes (EscritasForma), the GPS searches
// of the tax sheet; the sheet and panels shown are the layout's (LeiauteModalidade).

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "framework/U_PesquisaGlobal.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/LookupKey.h"

#include <QLayout>
#include <QToolButton>

namespace banking {

// Builds the page once, from the editor's constructor, and connects its combo and two search
// buttons. A launch-form choice goes to mudaFormaFixa with this page's bank, 409, which stores the
// code and recomputes the layout. Both search buttons share one routine that runs the GPS list and
// stores the column asked for, provided the row is being edited. The list's SQL is assigned later
// in the constructor, which is soon enough because it is read at the click.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaUnibanco() {
    auto* pagina = new QWidget(TabUnibanco);
    Ui::PaginaUnibanco::setupUi(pagina);
    TabUnibanco->layout()->addWidget(pagina);
    preencheFormas(dbFormaLancamentoUnb, 409, false);
    rgTipoPessoaUnb->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                              {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaUnb->SetColumns(2);
    // The clearing codes of this page are 5, 7 and 8, not the 700 and 018 used by other pages.
    rgCamaraCompensacaoUnb->SetItems(
        {QStringLiteral("DOC"), QStringLiteral("TED"), QStringLiteral("TED Especial")},
        {QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("8")});
    rgCamaraCompensacaoUnb->SetColumns(3);
    // The values jump from 4 to 7, so the stored code cannot be worked out from an item's
    // position.
    rgTipoServicoUnb->SetItems(
        {QStringLiteral("Pagamento Salários"), QStringLiteral("Pagamento de Fornecedores"),
         QStringLiteral("Pagamento de Terceiros"), QStringLiteral("Seviços"),
         QStringLiteral("Ordem de Pagamento"), QStringLiteral("Cheque Administrativo")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
         QStringLiteral("7"), QStringLiteral("8")});
    rgTipoServicoUnb->SetColumns(3);
    itensContribuinte(cxDBRadioGroup8, true);
    itensServicoTributo(cxDBRadioGroup7);
    for (ui::DBEdit* e :
         {DBEdit59, dbeCodReceitaUnb, dbeReferenciaTributoUnb, DBEdit70, DBEdit71, DBEdit72, DBEdit73,
          DBEdit74, DBEdit75, DBEdit76, dbeTipoDocUnb, DBEdit106, DBEdit107, DBEdit108, DBEdit109})
        e->SetCharCase(ui::CharCase::UpperCase);
    // The combo, the bank and the list filled above must agree, or the caption would be looked up
    // among another bank's forms.
    ui::Connect(dbFormaLancamentoUnb, qOverload<int>(&QComboBox::activated), this,
                [this](int) { mudaFormaFixa(dbFormaLancamentoUnb, 409); });

    // The GPS code list: its one-digit document type, or its four-digit code as the revenue.
    const auto pesquisaGps = [this](ui::DBEdit* edit, int coluna, const char* destino) {
        // Focus moves to the edit before the search opens, so the cursor is there when the list
        // closes, whether or not something was chosen.
        edit->setFocus(Qt::OtherFocusReason);
        const QVariant escolha = xelpa::PesquisaGlobal(SQL_TipoDocUnb, {}, coluna, false);
        // A null result means nothing was chosen. A row that is only being shown can still be
        // searched, but the choice is not stored.
        if (db::IsNull(escolha) || !emEdicao())
            return;
        campo(destino).SetAsString(escolha.toString());
    };
    ui::SetLookupButton(dbeTipoDocUnb, psqTipoDocUnb);
    ui::SetLookupButton(dbeCodReceitaUnb, psqCodPagGPSUnb);
    // Column 3 of the list goes to TIPO_DOCUMENTO, and the button below sends column 1 to
    // CODIGO_RECEITA_TRIBUTO. Each handler holds its own copy of the routine, since the local one
    // ends with this method.
    ui::Connect(psqTipoDocUnb, &QToolButton::clicked, this,
                [pesquisaGps, this] { pesquisaGps(dbeTipoDocUnb, 3, "TIPO_DOCUMENTO"); });
    ui::Connect(psqCodPagGPSUnb, &QToolButton::clicked, this,
                [pesquisaGps, this] { pesquisaGps(dbeCodReceitaUnb, 1, "CODIGO_RECEITA_TRIBUTO"); });
}

} // namespace banking
