#pragma once
// An XML document kept in a text column. The database holds text in UTF-8, so a document is stored
// as its characters, decoded from the encoding it comes in (its byte-order mark, else the encoding
// its declaration names: an ISO-8859-1 document keeps its accented letters), and its declaration
// then names UTF-8, the encoding of the text as it is read back. The signature of a fiscal document
// covers its signed group only, never the declaration.

#include <QByteArray>
#include <QString>

namespace xelpa {

// The document's characters from its bytes, its declaration naming UTF-8. A declared encoding this
// system does not know is read as UTF-8, as the import's parser reads it.
QString TextoDoXml(const QByteArray& bytes);

// A document read back from a text column, as the bytes its parser is given: UTF-8, its declaration
// naming UTF-8 whatever it named when it came.
QByteArray XmlDoTexto(const QString& texto);

} // namespace xelpa
