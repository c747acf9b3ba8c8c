// SOAP envelopes: values stay text whatever they hold; a Fault or a text that is no envelope is an
// error with a message for the user.
#include "platform/net/Soap.h"
#include "support/LoopbackHttp.h"

#include <gtest/gtest.h>

namespace {

// The second value tries to close its own element and open another. If it went in unescaped, the
// parsed operation would gain a child "c" or the text would not parse at all, so the test reads
// the envelope back with a real parser instead of searching the bytes.
TEST(Soap, EnvelopeCarriesTheParametersInOrderAsText) {
    const QByteArray xml =
        net::SoapEnvelope(QStringLiteral("urn:Teste"), QStringLiteral("Operacao"),
                          {{QStringLiteral("a"), QStringLiteral("1")},
                           {QStringLiteral("b"), QStringLiteral("x</b><c>injetado</c>&'\"")}});
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size())));
    // Envelope, then Body, then the operation: each step takes the first child, so this holds only
    // while nothing comes before the Body.
    const auto op = doc.document_element().first_child().first_child();
    EXPECT_EQ(net::LocalName(op), QStringLiteral("Operacao"));
    EXPECT_STREQ(op.attribute("xmlns:ns").value(), "urn:Teste");
    QStringList nomes;
    for (auto c : op.children())
        nomes << net::LocalName(c);
    // Comparing the whole list checks the order and also that the injected "c" did not become an
    // element.
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(net::ChildText(op, QStringLiteral("b")), QStringLiteral("x</b><c>injetado</c>&'\""));
}

TEST(Soap, RepliesAreReadOrRefused) {
    const QByteArray ok = R"(<?xml version="1.0"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>
<NS1:OperacaoResponse xmlns:NS1="urn:Teste"><return><item><chave>1</chave></item></return></NS1:OperacaoResponse>
</SOAP-ENV:Body></SOAP-ENV:Envelope>)";
    const net::SoapReply r(ok);
    // The result is the Body's first child, here with its NS1 prefix left out of the name; the
    // inner "return" element is not unwrapped.
    EXPECT_EQ(net::LocalName(r.Result()), QStringLiteral("OperacaoResponse"));

    struct Caso {
        QByteArray xml;
        QString mensagem;
    };
    // One case for each way to refuse: a Fault gives its faultstring, a well-formed text with
    // another root and a text that is not XML share one message, and an envelope with an empty
    // Body has its own. The last case binds its prefix to "x", so the envelope is not refused for
    // its namespace.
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
            // The constructor does the parsing and the throwing, so a discarded temporary is
            // enough.
            net::SoapReply{c.xml};
            ADD_FAILURE() << c.xml.constData();
        } catch (const net::SoapError& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
    }
}

// The operation declares a default namespace, which its unprefixed descendants inherit, the nested
// "c" included. The comparison is byte for byte, so it also fixes the declaration, the order of
// the attributes and the absence of white space.
TEST(Soap, DocumentEnvelopeQualifiesEveryParameterByTheNamespace) {
    const QByteArray xml = net::SoapEnvelopeDocumento(
        QStringLiteral("urn:Servico"), QStringLiteral("Operacao"), [](pugi::xml_node& op) {
            net::AppendText(op, "a", QStringLiteral("1 < 2"));
            net::AppendText(op.append_child("b"), "c", QStringLiteral("x"));
        });
    EXPECT_EQ(
        xml,
        QByteArray(
            R"(<?xml version="1.0" encoding="UTF-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" )"
            R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)"
            R"(<soap:Body><Operacao xmlns="urn:Servico"><a>1 &lt; 2</a><b><c>x</c></b></Operacao></soap:Body></soap:Envelope>)"));
}

// The call posts the envelope with its action; a Fault (status 500) is the service's message, any
// other error status an HTTP error.
TEST(Soap, CallPostsTheEnvelopeAndReadsTheReply) {
    // The replies are queued and used up one per call, so the three calls below must keep this
    // order: 200, 500, 503.
    testsupport::LoopbackHttpServer peer;
    peer.Reply(
        200,
        R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><OperacaoResponse><r>ok</r></OperacaoResponse></s:Body></s:Envelope>)");
    peer.Reply(
        500,
        R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault><faultstring>Token inválido</faultstring></s:Fault></s:Body></s:Envelope>)");
    peer.Reply(503, "fora do ar");
    net::HttpRequest pedido;
    pedido.url = peer.Url() + QStringLiteral("/servico");
    const net::SoapReply r = net::SoapCall(pedido, QStringLiteral("urn:Servico/Operacao"), "<envelope/>");
    EXPECT_EQ(net::ChildText(r.Result(), QStringLiteral("r")), QStringLiteral("ok"));
    const auto recebido = peer.Requests().at(0);
    EXPECT_EQ(recebido.method, "POST");
    EXPECT_EQ(recebido.body, "<envelope/>");
    // The action is passed bare; the quotes around it in the header come from SoapCall.
    EXPECT_EQ(recebido.Header("SOAPAction"), "\"urn:Servico/Operacao\"");
    EXPECT_EQ(recebido.Header("Content-Type"), "text/xml; charset=utf-8");
    // The status is 500, yet the body holds a Fault, so the error is a SoapError with the
    // service's text and not an HttpError.
    try {
        net::SoapCall(pedido, QStringLiteral("a"), "<envelope/>");
        ADD_FAILURE();
    } catch (const net::SoapError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Token inválido"));
    }
    // The body of the 503 is no envelope, so here the status itself is what the caller gets.
    try {
        net::SoapCall(pedido, QStringLiteral("a"), "<envelope/>");
        ADD_FAILURE();
    } catch (const net::HttpError& e) {
        EXPECT_EQ(e.Status(), 503);
    }
}

} // namespace
