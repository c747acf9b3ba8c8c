#pragma once
// Conversion between the server's text results and the dataset layer's values (internal).

#include "platform/core/Decimal.h"
#include "platform/db/Types.h"

#include <QDateTime>

namespace db {

class Connection;

// The field type of a result column's type OID (domains resolved through the connection).
FieldType FieldTypeOfOid(Connection& conn, unsigned int oid);
// A value of the server's text format as the dataset layer stores it.
QVariant ValueFromText(const char* data, int length, FieldType type);
// The typed values of the server's text, as ValueFromText reads them: a field read straight from a
// fetched row takes them without a QVariant. A date-time the type cannot hold is invalid.
qint64 IntegerFromText(const char* data, int length);
double FloatFromText(const char* data, int length);
core::Decimal DecimalFromText(const char* data, int length);
QDateTime DateTimeFromText(const char* data, int length);
// Whether ValueFromText can refuse a text of the type (a numeric NaN is no decimal).
bool ValueTextCanFail(FieldType type);
// Raises what ValueFromText would raise for the text, without building the value.
void CheckValueText(const char* data, int length, FieldType type);
// Oracle-style column name: an all-lower-case name (unquoted in the SQL) reads in upper case.
QString ColumnName(const char* name);

} // namespace db
