#pragma once
// The grid listing: the visible columns of a data grid side by side under the page frame of
// TF_Relatorio_Default, one row per record. Headers take the alignment of the column titles and
// the values the alignment of the columns.

#include "framework/U_Relatorio_Default.h"

namespace xelpa {

class TF_Listagem : public TF_Relatorio_Default {
public:
    TF_Listagem();

    report::Band& ColumnHeaderBand1;
    report::Band& DetailBand1;

    // Builds the listing from the grid's dataset and visible columns; a grid without a dataset
    // leaves the report as it is.
    void CriaRelatorio(ui::DBGrid& Grid);
};

} // namespace xelpa
