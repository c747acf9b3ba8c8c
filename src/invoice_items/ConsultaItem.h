#pragma once
// One statement of the item tax routines on the shared connection, its values bound by name.

#include "platform/core/Decimal.h"

#include <QString>
#include <QVariantMap>

namespace db {
class Query;
}

namespace invoice_items {

// Sets the statement, binds each value to the parameter of its name (typed by the value) and opens
// it, reading its rows at once.
void AbreConsulta(db::Query& q, const QString& sql, const QVariantMap& valores);
// The first column of the first row; 0 when there is no row or the value is Null.
core::Decimal PrimeiroValor(const QString& sql, const QVariantMap& valores);
// A value as an exact decimal for a bound key; Null and texts that are not numbers read as 0.
QVariant NumeroOuZero(const QVariant& v);

} // namespace invoice_items
