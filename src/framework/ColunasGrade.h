#pragma once
// Grid columns declared as a table: one line a column, the grid built from it.

#include "platform/ui/GridColumn.h"

#include <initializer_list>

namespace ui {
class DBGrid;
}

namespace xelpa {

// One column of a grid: field, caption (UTF-8), width in pixels (0: from the field), mask, whether
// it is read-only, shown, its footer summary with the footer's mask (empty: the column's), the index
// of the band above it (-1: none), and whether it shows a check box. Columns are read-only unless
// said otherwise.
struct ColunaGrade {
    const char* campo;
    const char* titulo = "";
    int largura = 0;
    const char* formato = "";
    bool somenteLeitura = true;
    bool visivel = true;
    ui::SummaryKind rodape = ui::SummaryKind::None;
    const char* formatoRodape = "";
    int banda = -1;
    bool caixa = false;
};

// The column with a sum in the grid's footer.
constexpr ColunaGrade Somada(ColunaGrade c) {
    c.rodape = ui::SummaryKind::Sum;
    return c;
}

// Adds the columns to the grid in order; a grid with a footer summary shows its footer.
void ColunasGrade(ui::DBGrid& grade, std::initializer_list<ColunaGrade> colunas);
// Adds a band with the caption (UTF-8) and the columns under it.
void ColunasGrade(ui::DBGrid& grade, const char* banda, std::initializer_list<ColunaGrade> colunas);

} // namespace xelpa
