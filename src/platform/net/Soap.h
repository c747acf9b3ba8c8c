#pragma once
// SOAP 1.1 envelopes of the outside services: a request in the remote-procedure style (one element
// named after the operation, one child per parameter, in order) and the reading of a reply, whose
// Fault becomes an error. Values are written as XML text, so no value can change the envelope.

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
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

// The local name of a node ("chave" of "ns1:chave").
QString LocalName(const pugi::xml_node& node);
// The text of the first child element with that local name; empty when absent.
QString ChildText(const pugi::xml_node& node, const QString& localName);

} // namespace net
