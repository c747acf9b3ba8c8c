#pragma once
// The guard of an update object's modify and delete statements against lost updates: the row is
// written only while the columns that the modify statement writes from the record still hold the
// values that the record read. A row that another session changed meanwhile is then written by no
// statement, and its apply is refused as changed by another user (or deleted, when its key finds no
// row any more), instead of overwriting the other user's committed change.

#include "platform/db/DatabaseError.h"
#include "platform/db/Types.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace db {

// The columns that an "UPDATE t SET ..." writes verbatim from the field of their own name
// ("NOME = :NOME"), upper case, in order. A column written through an expression
// ("VALOR = COALESCE(:VALOR, 0)") is not among them: what the record read need not be what the
// statement stored.
QStringList WrittenColumns(const QString& modifySql);

// Every column that an "UPDATE t SET ..." assigns, however ("VALOR = COALESCE(:VALOR, 0)",
// "SITUACAO = 'F'" as well as "NOME = :NOME"), upper case, in order: the guard compares each one
// the record read, since a second editor would overwrite it just the same.
QStringList AssignedColumns(const QString& modifySql);

// The expression that an "UPDATE t SET ..." assigns to a column (upper case) other than verbatim
// from the field of its name, or an empty text (verbatim, or not assigned).
QString AssignedExpression(const QString& modifySql, const QString& column);

// The modify statement without its assignments "COL = :COL" of these columns (upper case), or an
// empty text when its shape is not one WrittenColumns reads or no assignment would be left. A row
// whose guard compares such a column with the value it writes back unchanged need not write it: the
// guard passes only while the row still holds that value.
QString WithoutAssignments(const QString& modifySql, const QStringList& columns);

// A column a modify or delete compares with the value its record read: its type as the server
// writes it ("numeric(15,2)"), whether it holds text, and the expression the modify writes it
// through (empty when it writes the field verbatim).
struct GuardColumn {
    GuardColumn() = default;
    GuardColumn(QString n, QString t, bool isText, QString e)
        : name(std::move(n))
        , type(std::move(t))
        , text(isText)
        , expression(std::move(e)) {}

    QString name;
    QString type;
    bool text = false;
    QString expression;
    // Set by FitByApply: the apply binds the value read as the column stores it (a number rounded to
    // `scale` decimals, a text cut to `length` characters) under a parameter of its own, and the guard
    // casts it to `fitted`, the type without its modifier. A cast with a modifier is a function call
    // at every row of a generic plan; a cast to the parameter's own type is none.
    QString fitted;
    int scale = -1;
    int length = -1;
};

// The parameter under which the guard binds a column's value read fitted to it ("XELPA_FIT_VALOR"),
// and the column that a parameter's name binds so (an empty text for any other name).
QString FittedParameter(const QString& column);
QString FittedColumn(const QString& parameter);

// Whether the apply fits the value read of a field bound as `field` to the column itself, and if so
// sets the column's fit: a decimal or integer field of a numeric(p,s) column, a text field of a
// character varying(n) one, written verbatim (a column written through an expression keeps its cast,
// and so does any other type: a moment's fraction, a padded character(n)).
bool FitByApply(GuardColumn& c, ParamType field);

// The value read as a column fitted so stores it: a decimal rounded to `scale` decimals half away from
// zero, a text cut to `length` characters, as the column's cast does (-1: left as it is).
QVariant FittedValue(const QVariant& v, int scale, int length);
// Whether FittedValue gives the value back as it is: it is as the column stores it already.
bool StoredAsIs(const QVariant& v, int scale, int length);

// The statement (":NAME" parameters, UPDATE or DELETE) with "COL IS NOT DISTINCT FROM
// CAST(:OLD_COL AS type)" for each column added to its one top-level WHERE (which is kept in
// parentheses, before a RETURNING), or an empty text when it has no such WHERE, or nothing to add.
// The value read is cast to the column's type, so that a value the record holds with more digits
// than the column compares as it was stored; a fitted column compares "COL IS NOT DISTINCT FROM
// CAST(:XELPA_FIT_COL AS fitted)", the apply having fitted the value. A text column compares as
// NULLIF(COL, ''), since an empty text binds as Null. A column written through an expression also
// passes when it holds what that expression gives for the values read (":X" read as ":OLD_X"): the
// record keeps the value it sent ("COALESCE(:FRETE, 0)" sent Null, the row holds 0), and its next
// save must not be refused for it.
QString GuardedStatement(const QString& sql, const std::vector<GuardColumn>& columns);

// The table that an "UPDATE t ..." or "DELETE FROM t ..." writes ("schema.table"), or an empty text.
QString TargetTable(const QString& sql);

// An update object's statement found its row changed by another session since it was read (or
// no longer there): nothing of the apply was written, and the record must be read again.
class RecordChangedError : public DataSetError {
public:
    explicit RecordChangedError(bool deleted)
        : DataSetError(deleted
                           ? QStringLiteral("Outro usuário excluiu este registro depois que ele foi lido. "
                                            "Leia os dados novamente.")
                           : QStringLiteral("Outro usuário alterou este registro depois que ele foi lido. "
                                            "Leia-o novamente e refaça as alterações."))
        , m_deleted(deleted) {}
    bool Deleted() const noexcept { return m_deleted; }

private:
    bool m_deleted;
};

} // namespace db
