// SOAP envelopes: values stay text whatever they hold; a Fault or a text that is no envelope is an
// error with a message for the user.
#include "platform/net/Soap.h"

#include <gtest/gtest.h>

namespace {

TEST(Soap, EnvelopeCarriesTheParametersInOrderAsText) {
    const QByteArray xml =
        net::SoapEnvelope(QStringLiteral("urn:Teste"), QStringLiteral("Operacao"),
                          {{QStringLiteral("a"), QStringLiteral("1")},
                           {QStringLiteral("b"), QStringLiteral("x</b><c>injetado</c>&'\"")}});
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size())));
    const auto op = doc.document_element().first_child().first_child();
    EXPECT_EQ(net::LocalName(op), QStringLiteral("Operacao"));
    EXPECT_STREQ(op.attribute("xmlns:ns").value(), "urn:Teste");
    QStringList nomes;
    for (auto c : op.children())
        nomes << net::LocalName(c);
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(net::ChildText(op, QStringLiteral("b")), QStringLiteral("x</b><c>injetado</c>&'\""));
}

TEST(Soap, RepliesAreReadOrRefused) {
    const QByteArray ok = R"(<?xml version="1.0"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>
<NS1:OperacaoResponse xmlns:NS1="urn:Teste"><return><item><chave>1</chave></item></return></NS1:OperacaoResponse>
</SOAP-ENV:Body></SOAP-ENV:Envelope>)";
    const net::SoapReply r(ok);
    EXPECT_EQ(net::LocalName(r.Result()), QStringLiteral("OperacaoResponse"));

    struct Caso {
        QByteArray xml;
        QString mensagem;
    };
    const Caso casos[] = {
        {R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault>
<faultcode>s:Server</faultcode><faultstring>Grupo inexistente</faultstring></s:Fault></s:Body></s:Envelope>)",
         QStringLiteral("Grupo inexistente")},
        {"<html>erro</html>", QStringLiteral("Resposta inválida do serviço: não é um envelope SOAP.")},
        {"não é xml", QStringLiteral("Resposta inválida do serviço: não é um envelope SOAP.")},
        {R"(<s:Envelope xmlns:s="x"><s:Body/></s:Envelope>)",
         QStringLiteral("Resposta inválida do serviço: envelope vazio.")},
    };
    for (const Caso& c : casos) {
        try {
            net::SoapReply{c.xml};
            ADD_FAILURE() << c.xml.constData();
        } catch (const net::SoapError& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
    }
}

} // namespace
