#pragma once
// Finds ":NAME" parameters in SQL text and rewrites them as server-side placeholders.

#include <QString>
#include <QStringList>

namespace db {

struct ParsedSql {
    QString text;      // the SQL with $1, $2 ... in place of the parameters
    QStringList names; // distinct parameter names in order of first appearance ($1 is names[0])
};

// Parameters are ':' followed by letters, digits, '_', '$' or '#', outside string literals,
// quoted identifiers, dollar-quoted bodies, comments and "::" casts. A repeated name is one parameter.
ParsedSql ParseSql(const QString& sql);

// True when the first keyword of the statement (after comments and parentheses) returns rows
// through a cursor: SELECT, WITH, VALUES, TABLE.
bool IsCursorStatement(const QString& sql);

// True for BEGIN/START/COMMIT/END/ROLLBACK/SAVEPOINT/RELEASE/ABORT statements.
bool IsTransactionStatement(const QString& sql);

} // namespace db
