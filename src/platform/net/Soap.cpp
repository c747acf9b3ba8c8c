#include "platform/net/Soap.h"

namespace net {

namespace {

const char* const kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";

struct Escritor : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

pugi::xml_node filhoLocal(const pugi::xml_node& node, const QString& localName) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalName(c) == localName)
            return c;
    return {};
}

} // namespace

QString LocalName(const pugi::xml_node& node) {
    const QString nome = QString::fromUtf8(node.name());
    const qsizetype dois = nome.indexOf(QLatin1Char(':'));
    return dois < 0 ? nome : nome.mid(dois + 1);
}

QString ChildText(const pugi::xml_node& node, const QString& localName) {
    return QString::fromUtf8(filhoLocal(node, localName).text().get());
}

QByteArray SoapEnvelope(const QString& ns, const QString& operation,
                        const QList<QPair<QString, QString>>& params) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto env = doc.append_child("soap:Envelope");
    env.append_attribute("xmlns:soap") = kEnvelopeNs;
    auto body = env.append_child("soap:Body");
    auto op = body.append_child(("ns:" + operation).toUtf8().constData());
    op.append_attribute("xmlns:ns") = ns.toUtf8().constData();
    for (const auto& [nome, valor] : params)
        op.append_child(nome.toUtf8().constData()).text().set(valor.toUtf8().constData());
    Escritor w;
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.out;
}

SoapReply::SoapReply(const QByteArray& xml)
    : m_doc(std::make_shared<pugi::xml_document>()) {
    const auto lido = m_doc->load_buffer(xml.constData(), static_cast<size_t>(xml.size()));
    pugi::xml_node env = m_doc->document_element();
    pugi::xml_node body = lido ? filhoLocal(env, QStringLiteral("Body")) : pugi::xml_node();
    if (!lido || LocalName(env) != u"Envelope" || !body)
        throw SoapError(QStringLiteral("Resposta inválida do serviço: não é um envelope SOAP."));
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
