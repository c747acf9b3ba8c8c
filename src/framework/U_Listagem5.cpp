/*
 * Builds a listing from a grid or table view: CriaRelatorio picks the columns by the kind of view,
 * alinhamentoDoCampo derives one alignment for title and value, and montaListagem fills the bands.
 */
#include "framework/U_Listagem5.h"

#include "platform/ui/DBGrid.h"

namespace xelpa {

namespace {

Qt::Alignment alinhamentoDoCampo(const db::Field* field, VisaoGrade visao) {
    // A column without a field stays left and a numeric one goes right in each view, so the view
    // matters for strings and date-times only: a String is left under Grade and right under
    // Tabela.
    if (!field)
        return Qt::AlignLeft;
    if (field->IsNumeric())
        return Qt::AlignRight;
    const db::FieldType type = field->DataType();
    const bool tabela = visao != VisaoGrade::Grade;
    return tabela && (type == db::FieldType::String || type == db::FieldType::DateTime) ? Qt::AlignRight
                                                                                        : Qt::AlignLeft;
}

} // namespace

TF_Listagem5::TF_Listagem5()
    : DetailBand1(adicionaDetalhe())
    , ColumnHeaderBand1(adicionaCabecalhoColunas()) {
    Name = QStringLiteral("F_Listagem5");
    ocultaLinhas();
}

void TF_Listagem5::CriaRelatorio(ui::DBGrid& Grid, VisaoGrade visao) {
    db::DataSet* rows = Grid.DataSet();
    if (!rows)
        return;
    std::vector<ColunaListagem> columns;
    for (int i = 0; i < Grid.ColumnCount(); ++i) {
        if (visao == VisaoGrade::TabelaBandas && Grid.isColumnHidden(i))
            continue;
        const Qt::Alignment a = alinhamentoDoCampo(Grid.Model().ColumnField(i), visao);
        columns.push_back(colunaDaGrade(Grid, i, a, a));
    }
    montaListagem(ColumnHeaderBand1, DetailBand1, *rows, columns);
}

} // namespace xelpa
