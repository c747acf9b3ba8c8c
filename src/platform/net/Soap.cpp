/*
 * Builds SOAP requests as pugixml trees, posts them and picks the answer out of the reply. Both
 * envelope builders start from the same root and differ in how they put the operation in its
 * namespace. SoapCall sends the text through Send and hands the body to SoapReply, whose
 * constructor either finds the result element or throws. Reply elements are matched by local name,
 * so the prefixes a service chooses do not matter.
 */
#include "platform/net/Soap.h"

namespace net {

namespace {

const char* const kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
const char* const kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
const char* const kXsdNs = "http://www.w3.org/2001/XMLSchema";

// pugixml hands over its output in pieces, which are joined here in order.
struct Escritor : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

// The returned node points into `doc`, so the document must outlive it.
pugi::xml_node novoEnvelope(pugi::xml_document& doc) {
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto env = doc.append_child("soap:Envelope");
    env.append_attribute("xmlns:soap") = kEnvelopeNs;
    return env;
}

} // namespace

QByteArray XmlTexto(const pugi::xml_node& no, const char* indent, unsigned flags) {
    Escritor w;
    no.print(w, indent, flags, pugi::encoding_utf8);
    return w.out;
}

// The value is stored as text and escaped when the tree is saved: "a<b" goes out as "a&lt;b".
void AppendText(pugi::xml_node no, const char* name, const QString& value) {
    no.append_child(name).text().set(value.toUtf8().constData());
}

// Looks at direct children only and passes over text and comments between them.
pugi::xml_node Child(const pugi::xml_node& node, const QString& localName) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalName(c) == localName)
            return c;
    return {};
}

QString LocalName(const pugi::xml_node& node) {
    const QString nome = QString::fromUtf8(node.name());
    const qsizetype dois = nome.indexOf(QLatin1Char(':'));
    return dois < 0 ? nome : nome.mid(dois + 1);
}

// A missing child gives a null node, on which pugixml's text() yields an empty string, so no check
// is needed.
QString ChildText(const pugi::xml_node& node, const QString& localName) {
    return QString::fromUtf8(Child(node, localName).text().get());
}

QByteArray SoapEnvelope(const QString& ns, const QString& operation,
                        const QList<QPair<QString, QString>>& params) {
    pugi::xml_document doc;
    auto body = novoEnvelope(doc).append_child("soap:Body");
    // Only the operation carries the "ns" prefix; the parameters have none and so belong to no
    // namespace, unlike those of SoapEnvelopeDocumento.
    auto op = body.append_child(("ns:" + operation).toUtf8().constData());
    op.append_attribute("xmlns:ns") = ns.toUtf8().constData();
    for (const auto& [nome, valor] : params)
        AppendText(op, nome.toUtf8().constData(), valor);
    return XmlTexto(doc);
}

QByteArray SoapEnvelopeDocumento(const QString& ns, const QString& operation,
                                 const std::function<void(pugi::xml_node& operacao)>& preenche) {
    pugi::xml_document doc;
    auto env = novoEnvelope(doc);
    env.append_attribute("xmlns:xsi") = kXsiNs;
    env.append_attribute("xmlns:xsd") = kXsdNs;
    auto op = env.append_child("soap:Body").append_child(operation.toUtf8().constData());
    op.append_attribute("xmlns") = ns.toUtf8().constData();
    // The node is valid only while `doc` lives, so `preenche` must not keep it.
    preenche(op);
    return XmlTexto(doc);
}

SoapReply SoapCall(HttpRequest pedido, const QString& action, const QByteArray& envelope) {
    pedido.method = "POST";
    // Replaces whatever headers the caller had set in `pedido`. The action is sent between double
    // quotes, as SOAP 1.1 writes it.
    pedido.headers = {{"Content-Type", "text/xml; charset=utf-8"},
                      {"SOAPAction", "\"" + action.toUtf8() + "\""}};
    pedido.body = envelope;
    // A Fault comes with status 500: its text is the service's message.
    pedido.statusIsError = false;
    const HttpResponse r = Send(pedido);
    // "Fault>" matches the closing tag under any prefix, as in "</soap:Fault>". Such a body goes
    // on to SoapReply, which raises its text.
    if (r.status >= 400 && !r.body.contains("Fault>"))
        throw HttpError(HttpErrorKind::Status,
                        QStringLiteral("%1 respondeu com o estado HTTP %2.")
                            .arg(EnderecoVisivel(pedido.url))
                            .arg(r.status),
                        r.status, r.body);
    return SoapReply(r.body);
}

// m_result is only a pointer into the document, so copies of the reply share the document and keep
// it alive for as long as one of them exists.
SoapReply::SoapReply(const QByteArray& xml)
    : m_doc(std::make_shared<pugi::xml_document>()) {
    const auto lido = m_doc->load_buffer(xml.constData(), static_cast<size_t>(xml.size()));
    pugi::xml_node env = m_doc->document_element();
    pugi::xml_node body = lido ? Child(env, QStringLiteral("Body")) : pugi::xml_node();
    if (!lido || LocalName(env) != u"Envelope" || !body)
        throw SoapError(QStringLiteral("Resposta inválida do serviço: não é um envelope SOAP."));
    // The first element of the Body decides: a Fault throws, anything else becomes the result.
    // Whitespace and comments before it are skipped.
    for (pugi::xml_node c = body.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (LocalName(c) == u"Fault") {
            const QString texto = ChildText(c, QStringLiteral("faultstring")).trimmed();
            throw SoapError(texto.isEmpty() ? QStringLiteral("O serviço recusou a chamada.") : texto);
        }
        m_result = c;
        return;
    }
    throw SoapError(QStringLiteral("Resposta inválida do serviço: envelope vazio."));
}

} // namespace net
