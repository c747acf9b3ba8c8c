#pragma once
// Small helpers the item tabs' routines share: queries read at once, exact values of a row, the
// datasets of a tab with their update object, reopening a query with new parameters, and the
// columns of a tab's grid.

#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/GridColumn.h"

#include <QVariantMap>
#include <memory>

namespace ui {
class DBGrid;
}

namespace invoice_items {

// A query on the shared connection that reads its few rows at once.
std::unique_ptr<db::Query> NovaConsulta(const QString& sql);
// The same, its parameters bound from `valores` (by name, case ignored; a parameter without a
// value stays Null) and opened.
std::unique_ptr<db::Query> AbreConsultaCom(const QString& sql, const QVariantMap& valores);
// Binds the parameters of `q` that `valores` names.
void DefineParametros(db::Query& q, const QVariantMap& valores);
// Sets the statement of `q`, binds each value to the parameter of its name (typed by the value)
// and opens it, reading its rows at once.
void AbreConsulta(db::Query& q, const QString& sql, const QVariantMap& valores);
// The first column of the first row; 0 when there is no row or the value is Null.
core::Decimal PrimeiroValor(const QString& sql, const QVariantMap& valores);
// A value as an exact decimal for a bound key; Null and texts that are not numbers read as 0.
QVariant NumeroOuZero(const QVariant& v);
// Closes `q`, binds one parameter and opens it again.
void Reabre(db::Query& q, const QString& parametro, const QVariant& valor);

// A dataset of a tab named `nome`, owned by `dono`, with cached updates written by an update
// object of the given statements (an empty one is not written).
db::Query* CriaConsultaTab(QObject* dono, const QString& nome, const QString& sql, const QString& insere,
                           const QString& altera, const QString& exclui);

// The field as an exact value: 0 for Null and for a field the dataset lacks.
core::Decimal DecimalDe(const db::DataSet& d, const char* campo);
// The field's value; Null for a field the dataset lacks.
QVariant ValorDe(const db::DataSet& d, const QString& campo);
// No value or blank text.
bool Vazio(const QVariant& v);
bool EmEdicao(const db::DataSet& d);

// One column of a tab's grid: field, caption, width in pixels, mask, and whether it is shown,
// typed into and summed in the footer (with the footer's mask).
struct ColunaGrade {
    const char* campo;
    const char* titulo;
    int largura;
    const char* formato = "";
    bool somenteLeitura = true;
    bool visivel = true;
    ui::SummaryKind rodape = ui::SummaryKind::None;
    const char* formatoRodape = "";
};
void ColunasGrade(ui::DBGrid& grade, std::initializer_list<ColunaGrade> colunas);

} // namespace invoice_items
