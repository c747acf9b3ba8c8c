#pragma once
// SQL text and dataset utilities: optional SQL blocks, text replacement, line joining and
// splitting, and questions about a dataset's current row.

#include "platform/db/DataSet.h"
#include "platform/db/Query.h"

namespace xelpa {

// Switches the named optional blocks of the query's SQL on ("/*N(I)*/ ... /*N(F)*/") or off
// ("/*N(R) ... N(R)*/", with every ':' written "::" inside).
void AtivaBlocosSQL(db::Query& query, const QStringList& names, bool activate);
// The same on a statement's text, for a caller that sets the query's text once.
QString AtivaBlocosTexto(QString text, const QStringList& names, bool activate);
// The companies of a list's company box: "<Todas>" with code 0, then each company the user may use
// as "(" + code with two digits + ") " + name, ordered by that text (CODIGO_EMPRESA, DESCRICAO).
QString SqlEmpresasDaLista();
// Replaces every occurrence, left to right, never rescanning inserted text.
QString SubstituiTexto(const QString& text, const QString& oldText, const QString& newText);
// SubstituiTexto on each line of the query's SQL.
void SubstituiTextoSQL(db::Query& query, const QString& oldText, const QString& newText);
// Each line trimmed and followed by one blank, the whole trimmed at the end.
QString JuntaLinhas(const QString& text);
// Line breaks removed, then split at every delimiter character.
QStringList SeparaTexto(const QString& text, const QString& delimiters);
// Whether the current row carries changes (null and empty text count as equal).
bool RegistroAlterado(const db::DataSet* query);
// Closes and reopens the query and goes back to the record with the same key values. The key is
// keyFields ("A;B"), else the fields the query's update object finds its row by (its ":OLD_X"
// parameters). A record that is gone, a query without a key or a record being inserted goes back
// to the same position (the last record when fewer rows came back). An error of the reopen
// propagates.
void ReabreMantendoPosicao(db::Query& dataSet, const QString& keyFields = {});
// Closes every open query owned by the form.
void FechaConsultasForm(QObject* form);
// whenTrue when the condition converts to True; a Null condition raises the conversion error.
QVariant Iif(const QVariant& condition, const QVariant& whenTrue, const QVariant& whenFalse);
// The Portuguese name of a month 1 to 12; empty text outside that range.
QString NomeMes(int month);

} // namespace xelpa
