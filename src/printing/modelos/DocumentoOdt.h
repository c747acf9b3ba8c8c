#pragma once
// Word-processor templates in OpenDocument text (ODT): field markers "<<NAME>>" replaced by values,
// in the body and in the page styles (headers, footers). A marker may be split across text runs of
// one paragraph (a word processor splits text where formatting or editing changed); the value
// takes the formatting of the run where the marker starts.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace printing::modelos {

// Field name (upper case) and its text, in field order.
using CamposDocumento = std::vector<std::pair<QString, QString>>;

// The fields of the current row of `dados`: each field's name in upper case and
// its value as TextoDoCampo writes it.
CamposDocumento CamposDaLinha(const db::DataSet& dados);

// A field's value as a document shows it: numbers with the decimal comma, dates as dd/mm/yyyy
// (with the time when it is not midnight), Null as nothing.
QString TextoDoCampo(const db::Field& campo);

// The document with each "<<NAME>>" of `campos` replaced by its text; markers that name no field
// stay. A document that is no ODT raises with a message.
QByteArray PreencheOdt(const QByteArray& odt, const CamposDocumento& campos);

// The text of the document's paragraphs, one line each (body, then headers and footers).
QStringList TextoOdt(const QByteArray& odt);

// True when the bytes are an OpenDocument text (its zip holds the ODT media type).
bool EhOdt(const QByteArray& bytes);

} // namespace printing::modelos
