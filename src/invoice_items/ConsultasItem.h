#pragma once
// Small helpers the item tabs' routines share: queries read at once, exact values of a row, the
// datasets of a tab with their update object, reopening a query with new parameters, and the
// columns of a tab's grid.

#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QVariantMap>
#include <memory>

namespace invoice_items {

// The module's query family (framework/U_XELPA_Banco.h).
using xelpa::NovaConsulta;
// Sets the statement of `q`, binds `valores` as xelpa::DefineParametros does and opens it,
// reading its rows at once.
void AbreConsulta(db::Query& q, const QString& sql, const QVariantMap& valores);
// The first column of the first row; 0 when there is no row or the value is Null.
core::Decimal PrimeiroValor(const QString& sql, const QVariantMap& valores);
// A value as an exact decimal for a bound key; Null and texts that are not numbers read as 0.
QVariant NumeroOuZero(const QVariant& v);
// Closes `q`, binds one parameter and opens it again.
void Reabre(db::Query& q, const QString& parametro, const QVariant& valor);

// The field as an exact value: 0 for Null and for a field the dataset lacks.
core::Decimal DecimalDe(const db::DataSet& d, const char* campo);
// The field's value; Null for a field the dataset lacks.
QVariant ValorDe(const db::DataSet& d, const QString& campo);
// No value or blank text.
bool Vazio(const QVariant& v);
bool EmEdicao(const db::DataSet& d);

// Grid columns as a table (framework/ColunasGrade.h).
using xelpa::ColunaGrade;
using xelpa::ColunasGrade;

} // namespace invoice_items
