#pragma once
// The one check for table, column and field-list texts that code splices into SQL. Values are
// always bound; a name cannot be, so a name text must have the shape of a name and nothing more:
// no quotes, literals, comments, statement separators, operators or clauses.
//
// An identifier is an ASCII letter or '_' followed by ASCII letters, digits, '_' or '$', at most
// 63 characters (the server cuts longer names, so two texts could name one object). Blanks,
// tabs and line breaks may separate the parts of a list; no other character is accepted, which
// also keeps out look-alike letters and invisible characters.

#include <QString>

namespace db {

enum class SqlNameKind {
    // One identifier: a configuration column, a field name of a dataset.
    Plain,
    // One to three identifiers joined by '.': "codigo", "xelpa_mat.fornecedor", "f.codigo".
    Qualified,
    // Tables of a FROM list, comma-separated, each an optional alias after it:
    // "xelpa_mat.fornecedor f, xelpa_fin.titulo_pagar t".
    Tables,
    // A select list, comma-separated; each item a qualified name, "*", "t.*", a number or a call
    // of a function over such items ("count(*)", "nvl(devolucao, 0)"), with an optional alias
    // ("AS nome" or "nome").
    Columns,
};

// Whether the text has the shape the kind allows.
bool IsSqlName(const QString& text, SqlNameKind kind);
// Returns the text when it has that shape; otherwise raises DataSetError naming the kind and
// the refused text.
const QString& CheckSqlName(const QString& text, SqlNameKind kind);

} // namespace db
