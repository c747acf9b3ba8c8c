// The cargo-insurance registration: the insurer's reply read, the call of the registration
// service on a loopback insurer, and the run's storage of each reply in the CT-e's insurer row,
// the trip order's insurance and the MDF-e's registrations, and the pending cancellations.
#include "edocs/cte/EnvioCTe.h"
#include "edocs/seguro/AverbacaoSeguro.h"
#include "edocs/seguro/RegistroAverbacao.h"

#include "../edocs/EDocDbTest.h"
#include "support/LoopbackHttp.h"

#include <pugixml.hpp>

using namespace edocs::seguro;

namespace {

// Builds a reply whose marker element decides how it is read, AVERBADO or TESTE. The three values
// are replaced in one pass, so a percent sign inside one of them is not taken for a placeholder.
// An empty date leaves DATA empty, which the cancellation test uses.
QString averbado(const QString& marca, const QString& protocolo,
                 const QString& data = QStringLiteral("18/12/2026")) {
    return QStringLiteral(
               "<Retorno><%1><NUMDOC>234</NUMDOC><SERIEDOC>1</SERIEDOC><FILIALDOC>9</FILIALDOC>"
               "<CNPJEMISSOR>12345678000199</CNPJEMISSOR><PROTOCOLO><DATA>%3</DATA><HORA>10:20:30</HORA>"
               "<PROTOCOLONUMERO>%2</PROTOCOLONUMERO></PROTOCOLO></%1></Retorno>")
        .arg(marca, protocolo, data);
}

// Builds a refusal. Its PROTOCOLO sits inside ERRODETALHE, not directly under the marker as in a
// registration, and it is present for every code, so the reader must decide by the code whether it
// counts.
QString erro(const QString& codigo, const QString& protocolo = QString()) {
    return QStringLiteral(
               "<Retorno><ERRO><NUMDOC>234</NUMDOC><SERIEDOC>1</SERIEDOC><ERRODETALHE><CODIGO>%1</CODIGO>"
               "<VALORENVIADO>10</VALORENVIADO><VALORESPERADO>20</VALORESPERADO><LIMITE>30</LIMITE>"
               "<DESCCOMPLETA>Documento ja averbado</DESCCOMPLETA><PROTOCOLO><DATA>01/12/2026</DATA>"
               "<HORA>08:00:00</HORA><PROTOCOLONUMERO>%2</PROTOCOLONUMERO></PROTOCOLO></ERRODETALHE>"
               "</ERRO></Retorno>")
        .arg(codigo, protocolo);
}

// The insurer's SOAP reply carrying the reply XML as a string.
QByteArray envelope(const QString& retorno) {
    pugi::xml_document doc;
    auto env = doc.append_child("SOAP-ENV:Envelope");
    env.append_attribute("xmlns:SOAP-ENV") = "http://schemas.xmlsoap.org/soap/envelope/";
    auto resp = env.append_child("SOAP-ENV:Body").append_child("ns1:averbaCTe20Response");
    resp.append_attribute("xmlns:ns1") = "urn:ATMWebSvr";
    // Setting the reply as text escapes its markup when saved, so it travels as one string and not
    // as child elements of Response.
    resp.append_child("Response").text().set(retorno.toUtf8().constData());
    // pugixml writes in chunks through this interface; they are gathered in memory to become the
    // body of the loopback reply.
    struct W : pugi::xml_writer {
        QByteArray out;
        void write(const void* d, size_t n) override {
            out.append(static_cast<const char*>(d), qsizetype(n));
        }
    } w;
    doc.save(w, "", pugi::format_raw);
    return w.out;
}

} // namespace

TEST(LerRetornoAverbacao, ReadsRegisteredTestAndErrorReplies) {
    const TXMLAverbacao a = lerRetornoAverbacao(averbado(QStringLiteral("AVERBADO"), QStringLiteral("P-1")));
    EXPECT_EQ(a.tipoRetorno, TTipoRetorno::trAverbado);
    EXPECT_EQ(a.NumDoc, u"234");
    EXPECT_EQ(a.FilialDoc, u"9");
    EXPECT_EQ(a.CNPJEmissor, u"12345678000199");
    EXPECT_EQ(a.DataAverbacao, u"18/12/2026");
    EXPECT_EQ(a.HoraAverbacao, u"10:20:30");
    EXPECT_EQ(a.ProtocoloAverbacao, u"P-1");

    // The test marker in lower case is a registration in test mode.
    const QString minusculas =
        QStringLiteral("<retorno><TESTE><NUMDOC>7</NUMDOC><PROTOCOLO><PROTOCOLONUMERO>T-9</PROTOCOLONUMERO></"
                       "PROTOCOLO></TESTE>"
                       "<obs><teste>x</teste></obs></retorno>");
    // The root and the marker are in different cases, and a second "teste" stands inside obs. The
    // first marker under the root decides the type, and XML keeps the text exactly as received.
    const TXMLAverbacao t = lerRetornoAverbacao(minusculas);
    EXPECT_EQ(t.tipoRetorno, TTipoRetorno::trTeste);
    EXPECT_EQ(t.XML, minusculas);
    // With no PROTOCOLO at all the marker alone still makes it a test reply.
    const TXMLAverbacao t2 = lerRetornoAverbacao(QStringLiteral("<r><teste><NUMDOC>8</NUMDOC></teste></r>"));
    EXPECT_EQ(t2.tipoRetorno, TTipoRetorno::trTeste);

    // The reply carries protocol "X", yet it is left out of the result: with code 999 there is no
    // registration it could belong to.
    const TXMLAverbacao e = lerRetornoAverbacao(erro(QStringLiteral("999"), QStringLiteral("X")));
    EXPECT_EQ(e.tipoRetorno, TTipoRetorno::trErroAverbacao);
    EXPECT_EQ(e.CodigoErro, u"999");
    EXPECT_EQ(e.ValorEnviado, u"10");
    EXPECT_EQ(e.ValorEsperado, u"20");
    EXPECT_EQ(e.Limite, u"30");
    EXPECT_EQ(e.DescCompletaErro, u"Documento ja averbado");
    EXPECT_TRUE(e.ProtocoloAverbacao.isEmpty());

    // "001": already registered, with the earlier registration's protocol.
    const TXMLAverbacao j = lerRetornoAverbacao(erro(QStringLiteral("001"), QStringLiteral("ANTIGO-5")));
    EXPECT_EQ(j.tipoRetorno, TTipoRetorno::trAverbado);
    EXPECT_EQ(j.ProtocoloAverbacao, u"ANTIGO-5");
    EXPECT_EQ(j.DataAverbacao, u"01/12/2026");
    EXPECT_EQ(j.HoraAverbacao, u"08:00:00");

    // Text that is not well-formed XML raises, so the caller never gets a result with a type that
    // was not read.
    EXPECT_THROW(lerRetornoAverbacao(QStringLiteral("<AVERBADO>sem fim")), core::Exception);
}

// The event is taken up to and including its closing tag, and what follows is dropped. Nine
// characters stand before it, the length of the "<xmlcanc>" opening in the manager's replies
// below; a text too short to hold an event gives an empty string.
TEST(ExtrairXmlEventoCTe, CutsTheEventOutOfTheManagerReply) {
    EXPECT_EQ(
        extrairXmlEventoCTe(QStringLiteral("123456789<procEventoCTe a=\"1\"><x/></procEventoCTe>\r\nresto")),
        u"<procEventoCTe a=\"1\"><x/></procEventoCTe>");
    EXPECT_EQ(extrairXmlEventoCTe(QStringLiteral("curto")), QString());
}

TEST(ExtrairXmlEventoCTe, TheCancellationEventOfTheManagersConsult) {
    // Listens on a local port, which is handed to the manager's parameters, so the real HTTP call
    // is made without leaving the machine.
    testsupport::LoopbackHttpServer peer;
    edocs::ParametrosManager p;
    p.host = QStringLiteral("127.0.0.1");
    p.porta = QString::number(peer.Port());
    p.grupo = QStringLiteral("g");
    p.usuario = QStringLiteral("u");
    p.senha = QStringLiteral("s");
    p.delimitador = QStringLiteral("|");
    edocs::GerenciadorDocumentos manager;
    manager.Configura(p);
    const QString chave = QStringLiteral("41261211222333000181570010000001021000001021");
    // The event cut out; a reply without one (the manager has none yet) is no event.
    const struct {
        const char* resposta;
        const char* evento;
    } casos[] = {{"<xmlcanc><procEventoCTe><chCTe>1</chCTe></procEventoCTe><assinatura/>",
                  "<procEventoCTe><chCTe>1</chCTe></procEventoCTe>"},
                 {"<xmlcanc></xmlcanc>", ""}};
    for (const auto& caso : casos) {
        // The reply has to be queued before the call, because the consult blocks until it is
        // answered.
        peer.Reply(200, QByteArray(caso.resposta));
        EXPECT_EQ(edocs::cte::xmlCancelamentoCTe(manager, chave), QString::fromUtf8(caso.evento))
            << caso.resposta;
    }
    // Both cases send the same request, so looking at the last one is enough: it must ask for the
    // cancellation field of this access key.
    const QByteArray pedido = peer.Requests().last().target;
    EXPECT_TRUE(pedido.contains("/cte/consulta?")) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains("Campos=xmlctecancelamento")) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains(chave.toUtf8())) << pedido.toStdString();
    // An error of the manager raises.
    peer.Reply(200, QByteArrayLiteral("EXCEPTION|EDuzoManException|Documento não encontrado"));
    // The HTTP status is 200, so the failure can be seen only in the EXCEPTION start of the body;
    // it must not pass for "no event yet".
    EXPECT_THROW(edocs::cte::xmlCancelamentoCTe(manager, chave), core::Exception);
}

// Supplies a loopback insurer and a small set of rows. The tests queue a reply, run the
// registration and then read what was stored.
class AverbacaoTest : public edocstest::EDocDbTest {
protected:
    void SetUp() override {
        EDocDbTest::SetUp();
        if (IsSkipped())
            return;
        // The address is a function held in shared options. It captures this fixture, which is why
        // TearDown has to put the default options back.
        OpcoesAverbacao().endereco = [this] {
            return peer.Url() + QStringLiteral("/20/index.soap");
        };
        // The rows below belong to company 9901, so the session's user is linked to it unless that
        // user already sees every company.
        Sql(QStringLiteral(
            "INSERT INTO xelpa.usuario_empresa (usuario, codigo_empresa) SELECT upper(session_user), 9901 "
            "WHERE NOT xelpa.ve_todas_empresas()"));
        // CT-e 5001 is the one to register: row 6001 has insurer 801, which uses the service, and
        // responsibility 4, while 6002 is the sender's own insurance. 5002 has insurer 802,
        // outside the service, and 5003 is of type 1. The trip order of 5001 has a row for each of
        // the two insurers, and its MDF-e 91 has one insurance of responsibility 1 and one of 2.
        Lote(QStringLiteral(R"(
INSERT INTO xelpa_fis.seguradora (id_seguradora, utiliza_web_service, codigo_atm, usuario_web_service, senha_web_service,
                                  bo_enviar_averbacao_pendente, numero_dia_envio)
VALUES (801, 1, 'ATM-77', 'transp<01>', 'S&nha', 1, 10), (802, 0, NULL, NULL, NULL, 0, 0), (803, 1, 'ATM-3', 'u3', 's3', 1, 3);
INSERT INTO xelpa_fis.cte (id_cte, numero_documento, serie, codigo_empresa, situacao, tipo_cte, forma_emissao, data_emissao,
                           arquivo_cte, xml_cancelamento)
VALUES (5001, 234, '1', 9901, 'A', 0, 1, localtimestamp(0), '<CTe>autorizado & assinado</CTe>', '<procEventoCTe>canc</procEventoCTe>'),
       (5002, 235, '1', 9901, 'A', 0, 1, localtimestamp(0), '<CTe/>', NULL),
       (5003, 236, '1', 9901, 'A', 1, 1, localtimestamp(0), '<CTe/>', NULL);
INSERT INTO xelpa_fis.cte_seguro (id_cte_seguro, id_cte, id_seguradora, responsavel_seguro, situacao_averbacao, numero_averbacao)
VALUES (6001, 5001, 801, 4, NULL, NULL), (6002, 5001, 801, 0, NULL, 'DO-REMETENTE'),
       (6003, 5002, 802, 4, NULL, NULL), (6004, 5003, 801, 4, NULL, NULL);
INSERT INTO xelpa_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte, id_cte_viagem) VALUES (7001, 5001, 71);
INSERT INTO xelpa_fis.cte_viagem_pedido_seguro (id_cte_viagem_pedido_seguro, id_cte_viagem_pedido, id_seguradora)
VALUES (7101, 7001, 801), (7102, 7001, 802);
INSERT INTO xelpa_fis.mdfe_documento (id_mdfe, id_cte) VALUES (91, 5001);
INSERT INTO xelpa_fis.mdfe_seguro (id_mdfe_seguro, id_mdfe, responsavel_seguro) VALUES (9101, 91, 1), (9102, 91, 2);
)"));
    }
    void TearDown() override {
        // Restored before the fixture and its server are destroyed; otherwise a later test could
        // call a function that points to an object that is gone.
        OpcoesAverbacao() = OpcoesAverbacaoSeguro{};
        EDocDbTest::TearDown();
    }

    // Statements one by one, each ending a line with ";".
    void Lote(const QString& sql) {
        // Only a semicolon at the end of a line separates statements, so one inside a line stays
        // in its statement. The last statement may come without it.
        for (const QString& s : sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty())
                Sql(s);
    }
    // Runs the registration and flattens its log to "colour:text", so that one comparison covers
    // both. Any colour other than exactly (0, 128, 0) is noted as vermelho.
    QStringList registra(const QList<CTeAverbacao>& lista) {
        QStringList linhas;
        processarAverbacao(Db(), lista, [&](const QString& t, const QColor& c) {
            linhas << (c == QColor(0, 128, 0) ? QStringLiteral("verde:") : QStringLiteral("vermelho:")) + t;
        });
        return linhas;
    }
    // Reads an SQL expression from an insurance row, by default 6001, the one the insurer's
    // replies go to. The expression is put in before the id, so it must not contain a %1 style
    // marker itself.
    QString seguro(const QString& colunas, int id = 6001) {
        return Scalar(QStringLiteral("SELECT %1 FROM xelpa_fis.cte_seguro WHERE id_cte_seguro = %2")
                          .arg(colunas)
                          .arg(id));
    }

    // Being a member, it outlives TearDown, so the address function is gone before the server is.
    testsupport::LoopbackHttpServer peer;
};

TEST_F(AverbacaoTest, RegistersTheCTeAndCarriesTheNumberToTheTripOrderAndTheMdfe) {
    peer.Reply(200, envelope(averbado(QStringLiteral("AVERBADO"), QStringLiteral("PROT-1"))));
    // Each processed CT-e logs an empty line and then its message, both in the colour of the
    // outcome.
    const QStringList log = registra({{5001, QStringLiteral("234"), QStringLiteral("A")}});
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("verde:"),
                           QStringLiteral("verde:Averbação Seguro. CTe 234 Averbado com Sucesso! Protocolo "
                                          "Averbação: PROT-1")}));
    ASSERT_EQ(peer.RequestCount(), 1);
    const testsupport::PeerRequest pedido = peer.Requests().first();
    // The quotation marks are part of the header's value.
    EXPECT_EQ(pedido.Header("SOAPAction"), "\"urn:ATMWebSvr#averbaCTe20\"");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(pedido.body.constData(), size_t(pedido.body.size())));
    // Walks Envelope, Body, operation by position, so the envelope must have no Header before its
    // Body.
    const pugi::xml_node op = doc.document_element().first_child().first_child();
    EXPECT_STREQ(op.name(), "ns:averbaCTe20");
    EXPECT_STREQ(op.attribute("xmlns:ns").value(), "urn:ATMWebSvr");
    // Reading through the parser undoes the escaping. Getting "transp<01>" and "S&nha" back shows
    // that the special characters were escaped in the body; sent raw, they would have broken the
    // XML.
    EXPECT_STREQ(op.child("usuario").text().get(), "transp<01>");
    EXPECT_STREQ(op.child("senha").text().get(), "S&nha");
    EXPECT_STREQ(op.child("codatm").text().get(), "ATM-77");
    EXPECT_STREQ(op.child("xmlCTe").text().get(), "<CTe>autorizado & assinado</CTe>");

    // The columns are joined without separators: A for the state, A for the origin, PROT-1, and
    // then the date and time put together from the reply's two fields.
    EXPECT_EQ(seguro(QStringLiteral("situacao_averbacao || origem_averbacao || numero_averbacao || "
                                    "to_char(data_averbacao, 'DD/MM/YYYY HH24:MI:SS')")),
              u"AAPROT-118/12/2026 10:20:30");
    EXPECT_EQ(seguro(QStringLiteral("usuario_averbacao")),
              Scalar(QStringLiteral("SELECT trim(upper(session_user))")));
    // The stored reply is the inner XML with its markup restored, not the SOAP envelope around it.
    EXPECT_TRUE(seguro(QStringLiteral("xml_retorno_averbacao")).contains(u"<PROTOCOLONUMERO>PROT-1"));
    // Only the insurer's row takes the reply: the sender's insurance keeps its own number.
    EXPECT_EQ(seguro(QStringLiteral("coalesce(situacao_averbacao, '-') || numero_averbacao"), 6002),
              u"-DO-REMETENTE");
    // The number goes to the trip order's row of the same insurer, 801; the row of insurer 802
    // stays without one.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT string_agg(id_cte_viagem_pedido_seguro || '=' || coalesce(numero_averbacao, '-'), "
                  "',' ORDER BY id_cte_viagem_pedido_seguro) FROM xelpa_fis.cte_viagem_pedido_seguro")),
              u"7101=PROT-1,7102=-");
    // Of the two insurances of MDF-e 91, only 9101, of responsibility 1, gets a registration.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(id_mdfe_seguro || '=' || numero_averbacao, ',') "
                                    "FROM xelpa_fis.mdfe_seguro_averbacao")),
              u"9101=PROT-1");

    // "001" again: registered with the earlier protocol, and no second MDF-e row of that number.
    peer.Reply(200, envelope(erro(QStringLiteral("001"), QStringLiteral("PROT-1"))));
    // Put back to pending, so that the A found afterwards can only come from the second reply.
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.cte_seguro SET situacao_averbacao = 'P' WHERE id_cte_seguro = 6001"));
    registra({{5001, QStringLiteral("234"), QStringLiteral("A")}});
    EXPECT_EQ(seguro(QStringLiteral("situacao_averbacao || numero_averbacao")), u"APROT-1");
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fis.mdfe_seguro_averbacao")), 1);
}

TEST_F(AverbacaoTest, CancellationKeepsTheRegistrationNumberAndDropsTheMdfeRegistration) {
    peer.Reply(200, envelope(averbado(QStringLiteral("AVERBADO"), QStringLiteral("PROT-1"))));
    // The registration comes first, because the test needs a stored number and an MDF-e
    // registration that the cancellation can keep or drop.
    registra({{5001, QStringLiteral("234"), QStringLiteral("A")}});
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'C' WHERE id_cte = 5001"));

    // A refused cancellation leaves the row pending.
    peer.Reply(200, envelope(erro(QStringLiteral("120"))));
    EXPECT_EQ(registra({{5001, QStringLiteral("234"), QStringLiteral("C")}}),
              (QStringList{
                  QStringLiteral("vermelho:"),
                  QStringLiteral("vermelho:Averbação Seguro. CTe 234. Erro: 120 | Documento ja averbado")}));
    // P marks the cancellation as still to be done, and the number of the registration survives
    // the refusal.
    EXPECT_EQ(seguro(QStringLiteral("situacao_averbacao || numero_averbacao")), u"PPROT-1");

    peer.Reply(200, envelope(averbado(QStringLiteral("AVERBADO"), QStringLiteral("CANC-9"), QString())));
    EXPECT_EQ(
        registra({{5001, QStringLiteral("234"), QStringLiteral("C")}}).last(),
        u"verde:Averbação Seguro. CTe 234 Cancelamento Averbação com Sucesso! Protocolo Averbação: CANC-9");
    // What is sent is the CT-e's stored cancellation event, not its authorised XML, and it is
    // escaped because it travels as text.
    EXPECT_TRUE(peer.Requests().last().body.contains("&lt;procEventoCTe&gt;canc"));
    // The cancellation's protocol has a column of its own, so PROT-1 stays beside CANC-9.
    EXPECT_EQ(seguro(QStringLiteral("situacao_averbacao || numero_averbacao || '|' || numero_cancelamento")),
              u"CPROT-1|CANC-9");
    // No date in the reply: the server's now.
    EXPECT_EQ(seguro(QStringLiteral(
                  "(abs(extract(epoch FROM data_cancelamento - localtimestamp(0))) < 120)::text")),
              u"true");
    EXPECT_TRUE(seguro(QStringLiteral("xml_retorno_cancelamento")).contains(u"CANC-9"));
    // The registration made at the start is removed from the MDF-e once the insurer has accepted
    // the cancellation.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fis.mdfe_seguro_averbacao")), 0);
    // The sender's row is not touched by the cancellation either.
    EXPECT_EQ(seguro(QStringLiteral("coalesce(situacao_averbacao, '-') || numero_averbacao"), 6002),
              u"-DO-REMETENTE");
}

TEST_F(AverbacaoTest, NothingToRegisterMakesNoCall) {
    // Insurer outside the service; a responsibility other than 4; a complementary CT-e; a row
    // already cancelled.
    Lote(QStringLiteral(
        "INSERT INTO xelpa_fis.cte (id_cte, numero_documento, codigo_empresa, situacao, tipo_cte) VALUES "
        "(5004, 237, 9901, 'A', 0), (5005, 238, 9901, 'A', 0);\n"
        "INSERT INTO xelpa_fis.cte_seguro (id_cte_seguro, id_cte, id_seguradora, responsavel_seguro, "
        "situacao_averbacao) VALUES (6005, 5004, 801, 1, NULL), (6006, 5005, 801, 4, 'C')"));
    struct Caso {
        qint64 cte;
        TTipoRetorno tipo;
    };
    // An insurer that does not use the service has its own result type. The other three cases find
    // no row to register and share one type: 5004 for its responsibility 1, 5003 for its type 1
    // and 5005 for its state C.
    for (const Caso& c :
         {Caso{5002, TTipoRetorno::trNaoUtilizaWebService}, Caso{5004, TTipoRetorno::trNaoPossuiSeguradora},
          Caso{5003, TTipoRetorno::trNaoPossuiSeguradora}, Caso{5005, TTipoRetorno::trNaoPossuiSeguradora}}) {
        EXPECT_EQ(enviarAverbacaoCTe(Db(), false, c.cte).tipoRetorno, c.tipo) << c.cte;
    }
    // The log stays completely empty: not even the blank line that comes before a message is
    // written.
    EXPECT_TRUE(registra({{5002, QStringLiteral("235"), QStringLiteral("A")},
                          {5004, QStringLiteral("237"), QStringLiteral("A")}})
                    .isEmpty());
    EXPECT_EQ(peer.RequestCount(), 0);
    // The null is turned into a word so that an untouched state can be compared as text.
    EXPECT_EQ(seguro(QStringLiteral("coalesce(situacao_averbacao, 'nulo')"), 6003), u"nulo");
}

TEST_F(AverbacaoTest, TestModeAndFaultsOfTheService) {
    peer.Reply(200, envelope(averbado(QStringLiteral("TESTE"), QStringLiteral("T-1"))));
    // The list says C, but a TESTE reply is reported with the registration's message, not the
    // cancellation's.
    EXPECT_EQ(registra({{5001, QStringLiteral("234"), QStringLiteral("C")}}).last(),
              u"verde:Averbação Seguro. CTe 234 Averbado com Sucesso! Protocolo Averbação: T-1");

    // A known state before the Fault, so the check after it can tell that nothing was written.
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.cte_seguro SET situacao_averbacao = 'P' WHERE id_cte_seguro = 6001"));
    peer.Reply(500,
               QByteArrayLiteral(
                   "<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
                   "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                   "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>Server</faultcode><faultstring>Usuario invalido"
                   "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>"));
    try {
        registra({{5001, QStringLiteral("234"), QStringLiteral("A")}});
        ADD_FAILURE() << "a Fault must raise";
    } catch (const core::Exception& e) {
        // The message is the Fault's own text and not the HTTP status 500.
        EXPECT_EQ(e.Message(), u"Usuario invalido");
    }
    EXPECT_EQ(seguro(QStringLiteral("situacao_averbacao")), u"P");

    OpcoesAverbacao().endereco = [] {
        return QString();
    };
    // With no address set, the call raises instead of passing for "nothing to register".
    EXPECT_THROW(enviarAverbacaoCTe(Db(), false, 5001), core::Exception);
}

TEST_F(AverbacaoTest, PendingCancellationsWithinTheInsurersDays) {
    // Cancelled 5 days after issue, cancellation refused (pending with a stored reply).
    Lote(QStringLiteral(R"(
INSERT INTO xelpa_fis.cte (id_cte, numero_documento, codigo_empresa, situacao, tipo_cte, data_emissao)
VALUES (5101, 301, 9901, 'C', 0, localtimestamp(0) - interval '5 days'),
       (5102, 302, 9901, 'C', 0, localtimestamp(0) - interval '5 days'),
       (5103, 303, 9901, 'C', 0, localtimestamp(0) - interval '1 day'),
       (5104, 304, 9901, 'A', 0, localtimestamp(0));
INSERT INTO xelpa_fis.cte_seguro (id_cte_seguro, id_cte, id_seguradora, responsavel_seguro, situacao_averbacao,
                                  xml_retorno_averbacao)
VALUES (6101, 5101, 801, 4, 'P', '<r/>'), (6102, 5102, 803, 4, 'P', '<r/>'),
       (6103, 5103, 801, 4, 'P', NULL), (6104, 5104, 801, 4, 'P', '<r/>');
)"));
    // 10 days: retried; 3 days: not; no stored reply or not cancelled: not.
    EXPECT_EQ(cteAverbacaoPendente(Db()), (QList<qint64>{5101}));
    // 5102 was issued 5 days ago, so with a limit of 5 it is included: the last day still counts.
    Sql(QStringLiteral("UPDATE xelpa_fis.seguradora SET numero_dia_envio = 5 WHERE id_seguradora = 803"));
    EXPECT_EQ(cteAverbacaoPendente(Db()), (QList<qint64>{5101, 5102}));
    // Turning off the insurer's resending drops 5101 although its 10 days have not passed; both
    // the flag and the days must allow a retry.
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.seguradora SET bo_enviar_averbacao_pendente = 0 WHERE id_seguradora = 801"));
    EXPECT_EQ(cteAverbacaoPendente(Db()), (QList<qint64>{5102}));
}
