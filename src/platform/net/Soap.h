#pragma once
// SOAP 1.1 client of the outside services: a request is one element named after the operation,
// its parameters as children in order; the envelope is posted with its SOAP action and the reply
// read, its Fault becoming an error. Values are written as XML text, so no value can change the
// envelope.

#include "platform/core/Exception.h"
#include "platform/net/Http.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <pugixml.hpp>

namespace net {

class SoapError : public core::Exception {
public:
    using core::Exception::Exception;
};

// The envelope calling `operation` of the namespace with the parameters, in order.
QByteArray SoapEnvelope(const QString& ns, const QString& operation,
                        const QList<QPair<QString, QString>>& params);

// A document-style envelope: the operation element declares `ns` as the default namespace, so the
// parameters that `preenche` appends under it are in that namespace too. The envelope also declares
// the "xsi" and "xsd" prefixes.
QByteArray SoapEnvelopeDocumento(const QString& ns, const QString& operation,
                                 const std::function<void(pugi::xml_node& operacao)>& preenche);

// A reply's envelope. Raises SoapError for a text that is no SOAP envelope or holds a Fault (its
// faultstring is the message).
class SoapReply {
public:
    explicit SoapReply(const QByteArray& xml);
    // The first element inside the Body.
    pugi::xml_node Result() const { return m_result; }

private:
    std::shared_ptr<pugi::xml_document> m_doc;
    pugi::xml_node m_result;
};

// Posts `envelope` to `pedido.url` (text/xml, UTF-8) with the SOAP action, and reads the reply. A
// Fault (sent with status 500) is a SoapError with its text; any other status of 400 or more is an
// HttpError; a body that is no envelope a SoapError. `pedido` gives the address and the limits.
SoapReply SoapCall(HttpRequest pedido, const QString& action, const QByteArray& envelope);

// The XML text of a document (or node) as pugixml saves it with the indent and format flags.
QByteArray XmlTexto(const pugi::xml_node& no, const char* indent = "", unsigned flags = pugi::format_raw);
// Appends a child element holding the text.
void AppendText(pugi::xml_node no, const char* name, const QString& value);

// The local name of a node ("chave" of "ns1:chave").
QString LocalName(const pugi::xml_node& node);
// The text of the first child element with that local name; empty when absent.
QString ChildText(const pugi::xml_node& node, const QString& localName);
// The first child element with that local name; null when absent.
pugi::xml_node Child(const pugi::xml_node& node, const QString& localName);

} // namespace net
