#pragma once
// The set-based form of a cached apply: many rows of one kind of change go to the server as arrays
// (one array per parameter of the row statement) and one statement writes them all.

#include "platform/db/Connection.h"
#include "platform/db/Types.h"

#include <QString>
#include <optional>
#include <vector>

namespace db {

// Fewer rows of one kind than this go one statement per row.
inline constexpr int kSetBasedRows = 32;

// The set-based statement of a one-row statement whose parameters are $1..$count, or an empty text
// when its shape is not one that can be turned into it: "UPDATE t SET ... WHERE ...",
// "DELETE FROM t WHERE ..." or "INSERT INTO t (...) VALUES (...)", without FROM, USING, RETURNING,
// ON CONFLICT, DEFAULT, dollar quotes, backslashes or further statements. Its parameters are arrays,
// $k holding the rows' values of the row statement's $k. An update or delete returns one row for
// each staged row that wrote exactly one row of the table, an insert inserts each staged row once,
// in order.
QString SetBasedStatement(const QString& rowSql, UpdateKind kind, int count);

// A literal, a quoted name or a comment that starts at `i` of `sql` (read up to `end`): the index
// after it, whether it is a comment, and whether it was closed before `end` (a line comment always
// is). Nothing when none starts there. Statement scanners step over these.
struct Skipped {
    qsizetype next = 0;
    bool comment = false;
    bool closed = true;
};
std::optional<Skipped> SkipQuotedOrComment(const QString& sql, qsizetype i, qsizetype end);

// The rows' values of one parameter as one array of the server's text form, of type `arrayOid`.
BoundValue ArrayOf(unsigned arrayOid, const std::vector<const BoundValue*>& values);

} // namespace db
