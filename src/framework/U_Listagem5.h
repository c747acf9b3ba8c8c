#pragma once
// Twin of TF_Listagem under the page frame of TF_Relatorio_Default5. Which columns it takes and
// how it aligns them depend on the kind of grid view it is built from; header and value share
// the alignment, which follows the field's type.

#include "framework/U_Relatorio_Default5.h"

namespace xelpa {

// The kinds of grid view a listing is built from.
enum class VisaoGrade {
    // A data grid: every column; numbers to the right.
    Grade,
    // A table view: every column; texts, numbers and date-times to the right.
    Tabela,
    // A banded table view: the visible columns, aligned as a table view.
    TabelaBandas,
};

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    TF_Listagem5();

    report::Band& DetailBand1;
    report::Band& ColumnHeaderBand1;

    // Builds the listing from the grid's dataset and columns; a grid without a dataset leaves the
    // report as it is.
    void CriaRelatorio(ui::DBGrid& Grid, VisaoGrade visao = VisaoGrade::Grade);
};

} // namespace xelpa
