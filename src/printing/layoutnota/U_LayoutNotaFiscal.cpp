/*
 * Lists the custom invoice layouts and hands each change to the detail form. The constructor gives
 * MainTable its select, insert, update and delete statements, sets up the grid and creates the
 * detail form on that same table. FormShow then opens the data, and the new, alter and delete
 * buttons pass MainTable on to the detail form, so both forms work on one current record.
 */
#include "printing/layoutnota/U_LayoutNotaFiscal.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "printing/layoutnota/LayoutNotaFiscal.h"
#include "printing/layoutnota/U_LayoutNotaFiscalDetalhe.h"

namespace printing::layoutnota {

TF_LayoutNotaFiscal::TF_LayoutNotaFiscal(QWidget* parent)
    : TF_EntryGrid5(parent) {
    setObjectName(QStringLiteral("F_LayoutNotaFiscal"));
    MainTable->SQL().SetText(SqlListaLayouts());
    UPD_MainTable->InsertSQL.SetText(SqlInsereLayout());
    UPD_MainTable->ModifySQL.SetText(SqlAlteraLayout());
    UPD_MainTable->DeleteSQL.SetText(SqlExcluiLayout());

    SetupClient(static_cast<Ui::TF_LayoutNotaFiscal&>(*this));
    ui::BindDataControls(this);
    B_Localiza->setVisible(false);
    B_Print->setVisible(false);
    resize(640, 480);

    cxGrid1->SetReadOnly(true);
    cxGrid1->SetRowSelect(true);
    cxGrid1->AddColumn({.fieldName = QStringLiteral("ID_LAYOUT_NOTA_FISCAL"),
                        .caption = QStringLiteral("Código"),
                        .width = 80});
    cxGrid1->AddColumn(
        {.fieldName = QStringLiteral("DESCRICAO"), .caption = QStringLiteral("Descrição"), .width = 420});
    Grid = cxGrid1;

    // Hooks the key assignment to the table itself, so it runs for an insert however it was
    // started.
    MainTable->AfterInsert += [this](db::DataSet&) {
        MainTableAfterInsert();
    };
    F_LayoutNotaFiscalDetalhe = new TF_LayoutNotaFiscalDetalhe(*this);

    // A double click on a row does the same as the alter button.
    ui::Connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { B_AlteraClick(); });
    ui::Connect(cxGrid1, &ui::DBGrid::titleClicked, this,
                [this](int coluna) { CliqueTituloCxGrid(*cxGrid1, coluna); });
}

TF_LayoutNotaFiscal::~TF_LayoutNotaFiscal() = default;

void TF_LayoutNotaFiscal::FormShow() {
    TF_EntryGrid5::FormShow();
    // Closing first makes the list read its rows again each time the form is shown.
    MainTable->Close();
    MainTable->Open();
}

// Takes the key from the sequence as soon as the row is inserted, so it is already there when the
// detail form opens the designer by this id.
void TF_LayoutNotaFiscal::MainTableAfterInsert() {
    MainTable->FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))
        .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIS.SQ_LAYOUT_NOTA_FISCAL")));
}

void TF_LayoutNotaFiscal::B_NovoClick() {
    F_LayoutNotaFiscalDetalhe->NovoRegistro(*MainTable);
}

void TF_LayoutNotaFiscal::B_AlteraClick() {
    TF_EntryGrid5::B_AlteraClick();
    // Without a current row there is nothing to hand to the detail form.
    if (MainTable->IsEmpty())
        return;
    F_LayoutNotaFiscalDetalhe->AlteraRegistro(*MainTable);
}

void TF_LayoutNotaFiscal::B_ExcluiClick() {
    TF_EntryGrid5::B_ExcluiClick();
    if (MainTable->IsEmpty())
        return;
    F_LayoutNotaFiscalDetalhe->ExcluiRegistro(*MainTable, true, 0);
}

void TF_LayoutNotaFiscal::SetCustomForm(QPrinter& printer, const QString& FormName, int ax, int ay) {
    // The namespace qualifier selects the free function; without it the name would resolve to this
    // method and recurse.
    layoutnota::SetCustomForm(printer, FormName, ax, ay);
}

} // namespace printing::layoutnota
