#pragma once
// The register of custom printed-invoice layouts: one row per layout of
// xelpa_fis.layout_nota_fiscal, edited in the detail form, which the list creates and drives through
// the detail-editor protocol.

#include "framework/C_EntryGrid5.h"

#include "ui_U_LayoutNotaFiscal.h"

class QPrinter;

namespace printing::layoutnota {

class TF_LayoutNotaFiscalDetalhe;

class TF_LayoutNotaFiscal : public xelpa::TF_EntryGrid5, public Ui::TF_LayoutNotaFiscal {
    Q_OBJECT
public:
    explicit TF_LayoutNotaFiscal(QWidget* parent = nullptr);
    ~TF_LayoutNotaFiscal() override;

    // The detail form, owned by the list.
    TF_LayoutNotaFiscalDetalhe* F_LayoutNotaFiscalDetalhe = nullptr;

    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void MainTableAfterInsert();

    // Puts `printer` on the paper form `FormName` of ax x ay centimetres, by its name and size.
    static void SetCustomForm(QPrinter& printer, const QString& FormName, int ax, int ay);

protected:
    void FormShow() override;
};

} // namespace printing::layoutnota
