#pragma once
// The detail of a custom printed-invoice layout: its code and description (the list's MainTable)
// and the designer of its template over the console's invoice queries.

#include "framework/C_DetailGrid5.h"

#include "ui_U_LayoutNotaFiscalDetalhe.h"

#include <functional>

namespace printing::layoutnota {

class TF_LayoutNotaFiscal;
class TF_DesenhoLayoutNota;

class TF_LayoutNotaFiscalDetalhe : public xelpa::TF_DetailGrid5, public Ui::TF_LayoutNotaFiscalDetalhe {
    Q_OBJECT
public:
    explicit TF_LayoutNotaFiscalDetalhe(TF_LayoutNotaFiscal& lista);
    ~TF_LayoutNotaFiscalDetalhe() override;

    // Saves the record (and keeps it in edit), refuses an empty description, then opens the designer.
    void B_AbrirArquivoClick();
    // Opens the designer modally on the current layout's template (a starting one when it has none).
    void DesignReport();

private:
    TF_LayoutNotaFiscal& m_lista;
};

} // namespace printing::layoutnota
