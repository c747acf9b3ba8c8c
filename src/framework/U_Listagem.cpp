/*
 * Turns the visible columns of a data grid into a printable listing: CriaRelatorio describes each
 * one and hands the descriptions, with the grid's dataset, to montaListagem.
 */
#include "framework/U_Listagem.h"

#include "platform/ui/DBGrid.h"

namespace xelpa {

TF_Listagem::TF_Listagem()
    : ColumnHeaderBand1(adicionaCabecalhoColunas())
    , DetailBand1(adicionaDetalhe()) {
    Name = QStringLiteral("F_Listagem");
    ocultaLinhas();
}

void TF_Listagem::CriaRelatorio(ui::DBGrid& Grid) {
    db::DataSet* rows = Grid.DataSet();
    if (!rows)
        return;
    std::vector<ColunaListagem> columns;
    for (int i = 0; i < Grid.ColumnCount(); ++i) {
        // The index i stays the grid's own, so a column after a hidden one keeps its own title and
        // alignment.
        if (Grid.isColumnHidden(i))
            continue;
        const auto title =
            Qt::Alignment(Grid.model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        columns.push_back(colunaDaGrade(Grid, i, title, Grid.Model().ColumnAlignment(i)));
    }
    montaListagem(ColumnHeaderBand1, DetailBand1, *rows, columns);
}

} // namespace xelpa
