// Risk-management trips: the SMP built from a load (golden envelope), the insert, query and cancel
// against a loopback ISMP peer, their log-box lines, integration-log rows and load write-backs.
#include "ViagemSoapFixture.h"
#include "integrations/viagemsoap/SmpApisul.h"
#include "support/DbFixture.h"
#include "support/LoopbackHttp.h"

#include "platform/core/Exception.h"
#include "platform/net/Soap.h"

namespace smp_teste {
namespace {

using viagemsoap_teste::ComoGolden;

// These tests use a load and company of their own, separate from those in the shared header, from
// which they take only ComoGolden. The SQL below repeats 99150 and 9902 as literals.
constexpr core::Chave kRomaneioSmp{99150};
constexpr int kEmpresaSmp = 9902;

// The gravaLog callback fills this by position with {a, r, e, s}, so the member order must stay
// action, returned text, sent text, status. Swapping two of the strings would still compile.
struct LinhaLogSmp {
    QString acao, retorno, envio;
    int status = 0;
};

// Both values are replaced in a single pass, so marker-like text inside corpo stays untouched.
// corpo is placed as raw XML and has to be well formed, because it holds the child elements of the
// result.
QByteArray RespostaSmp(const QString& operacao, const QString& corpo) {
    return QStringLiteral(
               R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>)"
               R"(<%1Response xmlns="http://tempuri.org/"><%1Result>%2</%1Result></%1Response></s:Body></s:Envelope>)")
        .arg(operacao, corpo)
        .toUtf8();
}

// Builds one message list of a reply. With lista "MensagensErro" and the pair {12, "Placa
// inválida"} it gives a MensagensErro element holding one RetornoMensagem with Codigo 12. An empty
// m still gives the opening and closing element, so a test can send a list that is present but has
// no messages.
QString Mensagens(const QString& lista, const QList<QPair<int, QString>>& m) {
    QString t = QStringLiteral("<%1>").arg(lista);
    for (const auto& [codigo, texto] : m)
        t += QStringLiteral("<RetornoMensagem><Codigo>%1</Codigo><Mensagem>%2</Mensagem></RetornoMensagem>")
                 .arg(codigo)
                 .arg(texto);
    return t + QStringLiteral("</%1>").arg(lista);
}

// Runs the operations through a context whose callbacks record into the fixture, so a test can
// compare log-box lines, integration-log rows, the request received by the peer and the stored
// load with one another.
class SmpTest : public testsupport::DbTest {
protected:
    SmpTest() { UseOwnDatabase(); }

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // Orders 99251 and 99252 share client and delivery place, while 99253 has the same client
        // without a place, so client 99401 appears at two addresses. Order 99254 is sold to 99401
        // but names 99402 as codigo_cliente_remessa, and 99255 goes to a client with uf 'EX'.
        // Order 99251 also has a second invoice, 99656, with situacao 'C'. The plate is written
        // differently in equipamento and in romaneio, so the golden text shows which one was sent.
        testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (9902, 'FRIGORIFICO', '11.222.333/0001-81');
INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social, cgc) VALUES (99981, 'TRANSPORTES', '44.555.666/0001-99');
INSERT INTO xelpa_fro.tipo_frota (codigo_tipo, descricao) VALUES (99992, 'TRUCK REFRIGERADO');
INSERT INTO xelpa_fro.equipamento (codigo_equipamento, numero_placa, codigo_tipo) VALUES (99991, 'ABC-1D23', 99992);
INSERT INTO xelpa_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_entidade) VALUES (99951, 'JOAO', '123.456.789-01', 'F');
INSERT INTO xelpa_rh.funcionario (codigo_funcionario, nome, id_entidade) VALUES (99961, 'JOAO MOTORISTA', 99951);
INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa, sequencial_transportadora, codigo_motorista,
                                codigo_veiculo, placa_veiculo, data_saida, observacoes)
VALUES (99150, 9902, 99981, 99961, 99991, 'AB-1D 23', '2026-03-05 17:45:00', 'CARGA & FRIO');
INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, cgc, endereco, numero, bairro, cidade, uf, cep)
VALUES (99401, 'MERCADO UM', '01', 'RUA DA CONCEIÇÃO DOS CORAÇÕES DE SÃO JOÃO DA BOA VISTA', ' 1234 ', 'CENTRO',
        'SÃO JOÃO DA BOA VISTA DO OESTE CATARINENSE', 'SC', '89.800-100'),
       (99402, 'MERCADO DOIS', '02', 'RUA B', '20', 'NORTE', 'CONCORDIA', 'SC', '89700000'),
       (99403, 'IMPORTADOR', '03', 'CALLE C', '30', 'SUR', 'BUENOS AIRES', 'EX', NULL);
INSERT INTO xelpa_fin.local_entrega (sequencial_local_entrega, codigo_local, endereco, numero, cidade, uf, cep)
VALUES (99301, 301, 'AVENIDA DEPÓSITO', '1000', 'CHAPECÓ', 'SC', '89801-000');
INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_cliente_remessa,
                              sequencial_romaneio, sequencial_local_entrega, ordem_carregamento, valor)
VALUES (99251, 9902, 99401, NULL, 99150, 99301, 1, 100), (99252, 9902, 99401, NULL, 99150, 99301, 2, 200),
       (99253, 9902, 99401, NULL, 99150, NULL, 3, 300), (99254, 9902, 99401, 99402, 99150, NULL, 4, 400),
       (99255, 9902, 99403, NULL, 99150, NULL, 5, 500);
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, situacao, sequencial_romaneio, sequencial_pedido, valor_total)
VALUES (99651, 'I', 99150, 99251, 1000.10), (99652, 'I', 99150, 99252, 2000.20), (99653, 'I', 99150, 99253, 30.03),
       (99654, 'I', 99150, 99254, 4.5), (99655, 'I', 99150, 99255, 5), (99656, 'C', 99150, 99251, 77);
)"));
    }

    // Each call returns a new context, but all of them write to the same linhas and log, so
    // results add up across calls until a test clears them. The callbacks capture this, so a
    // context must not be used after the fixture is gone.
    viagemsoap::ContextoSmp Contexto() {
        viagemsoap::ContextoSmp c;
        c.codigoEmpresa = kEmpresaSmp;
        c.sequencialRomaneio = kRomaneioSmp;
        c.token = QStringLiteral("778899");
        c.endereco = peer.Url() + QStringLiteral("/SMP.svc");
        // The colour is stored in front of the text, for example "#008000 Em viagem", so one
        // string comparison checks both.
        c.exibeLog = [this](const QString& t, const QColor& cor) {
            linhas << cor.name() + QLatin1Char(' ') + t;
        };
        // Returns all lines shown so far, colour prefixes included. A log row that takes its text
        // from here therefore holds only the lines shown before it was written.
        c.textoLog = [this] {
            return linhas.join(QLatin1Char('\n'));
        };
        c.gravaLog = [this](const QString& a, const QString& r, const QString& e, int s) {
            log.append({a, r, e, s});
        };
        return c;
    }

    // Joins status and SMP text into one string such as "3 55123/2026". Each column needs its own
    // coalesce, because in SQL joining with a null makes the whole result null.
    QString Romaneio() {
        return Scalar(QStringLiteral("SELECT coalesce(status_monitoramento, '<nulo>') || ' ' || "
                                     "coalesce(id_integracao_apisul, '<nulo>') FROM xelpa_ven.romaneio "
                                     "WHERE sequencial_romaneio = 99150"));
    }

    // Puts the load in the state of one that already has an SMP. The insert test expects status 3
    // and the cancel test 0, so a 7 that is still there afterwards shows that the operation wrote
    // nothing back.
    void Smp(const char* valor) {
        Sql(QStringLiteral(
                "UPDATE xelpa_ven.romaneio SET id_integracao_apisul = '%1', status_monitoramento = '7' "
                "WHERE sequencial_romaneio = 99150")
                .arg(QLatin1String(valor)));
    }

    // Replies are queued before the operation runs and are used up in the order they were added.
    testsupport::LoopbackHttpServer peer;
    QStringList linhas;
    QList<LinhaLogSmp> log;
};

// The prefixes must match what exibeLog stores: QColor::name gives lowercase #rrggbb, followed by
// one blank.
const QString kPreto = QStringLiteral("#000000 ");
const QString kVerde = QStringLiteral("#008000 ");
const QString kVermelho = QStringLiteral("#ff0000 ");
const QString kAzul = QStringLiteral("#0000ff ");

// The success list holds codes 1 and 3, and the load ends with status 3, the last of them. Its SMP
// text joins NumeroSMP 55123 and AnoSMP 2026 with a slash, the form that query and cancel need
// later.
TEST_F(SmpTest, InsertSendsTheLoadAndStoresTheLastSuccessCode) {
    // The reply lists the warning before the successes, while the expected lines show the green
    // successes first and the blue warning after them: the display order is fixed by the code and
    // not by the reply.
    peer.Reply(200, RespostaSmp(
                        QStringLiteral("InsereSMP"),
                        QStringLiteral("<AnoSMP>2026</AnoSMP>") +
                            Mensagens(QStringLiteral("MensagensAviso"), {{9, QStringLiteral("Rota longa")}}) +
                            Mensagens(QStringLiteral("MensagensErro"), {}) +
                            Mensagens(QStringLiteral("MensagensSucesso"),
                                      {{1, QStringLiteral("Recebida")}, {3, QStringLiteral("Aprovada")}}) +
                            QStringLiteral("<NumeroSMP>55123</NumeroSMP><TransacaoOk>true</TransacaoOk>")));
    EXPECT_TRUE(viagemsoap::ApisulEnvia(Contexto()));
    // This has to be an ASSERT, because the next line takes the first request and would read past
    // the end if nothing had arrived.
    ASSERT_EQ(peer.RequestCount(), 1);
    const auto pedido = peer.Requests().at(0);
    EXPECT_EQ(pedido.target, "/SMP.svc");
    EXPECT_EQ(pedido.Header("SOAPAction"), "\"http://tempuri.org/ISMP/InsereSMP\"");
    // The fleet vehicle without spaces and hyphens, the driver, one point per client and address with
    // its own cargo value; the destination abroad left out.
    ComoGolden(pedido.body, QStringLiteral("insere_smp.xml"));
    EXPECT_EQ(Romaneio(), QStringLiteral("3 55123/2026"));
    EXPECT_EQ(linhas, (QStringList{kPreto + QStringLiteral("Enviando Romaneio:99150"),
                                   kVerde + QStringLiteral("Código: 1 - Recebida"),
                                   kVerde + QStringLiteral("Código: 3 - Aprovada"),
                                   kAzul + QStringLiteral("Código: 9 - Rota longa"),
                                   kVerde + QStringLiteral("SMP Inserido")}));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].acao, QStringLiteral("InsereSMP"));
    EXPECT_EQ(log[0].status, 200);
    // Equality with all the lines shows that the row is written after the closing "SMP Inserido"
    // line, unlike the query, which logs before showing its result.
    EXPECT_EQ(log[0].retorno, linhas.join(QLatin1Char('\n')));
    EXPECT_EQ(log[0].envio, QString::fromUtf8(pedido.body));
}

// Each point carries its own cargo item, valued by the issued invoices of its own orders.
TEST_F(SmpTest, EachPointCarriesItsOwnCargoValue) {
    // MontaSmp is called directly, so this test reads the record before it becomes XML and needs
    // no reply from the peer.
    const viagemsoap::Registro smp = viagemsoap::MontaSmp(kRomaneioSmp);
    // pontos refers into smp, so smp has to stay alive as long as the loop uses it.
    const auto& pontos = smp.Busca(QStringLiteral("Pontos"))->itens;
    QStringList valores;
    for (const auto& p : pontos) {
        const auto& cargas = p.Busca(QStringLiteral("Cargas"))->itens;
        // Guards the access to cargas[0] below and also pins that a point has exactly one cargo
        // item.
        ASSERT_EQ(cargas.size(), 1);
        valores << p.Busca(QStringLiteral("Identificador"))->texto + QLatin1Char('=') +
                       viagemsoap::TextoDecimal(cargas[0].Busca(QStringLiteral("ValorCarga"))->decimal);
    }
    // The first point adds invoices 1000.10 and 2000.20 of its two orders to 3000.30, which
    // TextoDecimal writes as 3000.3; the 77 of the 'C' invoice is not in it. The second point is
    // order 99253 with 30.03. The 4.5 of order 99254 counts for 99402, the consignee, and not for
    // the buyer 99401.
    EXPECT_EQ(valores, (QStringList{QStringLiteral("99401=3000.3"), QStringLiteral("99401=30.03"),
                                    QStringLiteral("99402=4.5")}));
}

// Vehicle 12345 has no row in equipamento and the driver is null, so this covers both a code that
// finds nothing and a missing code.
TEST_F(SmpTest, LoadsWithoutFleetVehicleOrDriverSendNeither) {
    Sql(QStringLiteral("UPDATE xelpa_ven.romaneio SET codigo_veiculo = 12345, codigo_motorista = NULL "
                       "WHERE sequencial_romaneio = 99150"));
    const viagemsoap::Registro smp = viagemsoap::MontaSmp(kRomaneioSmp);
    // Busca still finds both fields in the record; only preenchido is false. EscreveCampos leaves
    // out a field in that state, which the XML checks below confirm.
    EXPECT_FALSE(smp.Busca(QStringLiteral("Veiculos"))->preenchido);
    EXPECT_FALSE(smp.Busca(QStringLiteral("Motoristas"))->preenchido);
    pugi::xml_document doc;
    viagemsoap::EscreveCampos(doc.append_child("smp"), smp);
    const QByteArray xml = net::XmlTexto(doc);
    EXPECT_FALSE(xml.contains("Veiculos"));
    EXPECT_FALSE(xml.contains("Motoristas"));
}

// The insert refuses as soon as the load has an SMP text, whatever its form, while query and
// cancel need number and year around a slash. "55123" therefore counts as already sent for the
// first and as never sent for the other two.
TEST_F(SmpTest, AnSmpTextWithoutSlashRefusesEveryOperation) {
    Smp("55123");
    EXPECT_FALSE(viagemsoap::ApisulEnvia(Contexto()));
    EXPECT_FALSE(viagemsoap::ApisulBusca(Contexto()));
    EXPECT_FALSE(viagemsoap::ApisulCancela(Contexto()));
    EXPECT_EQ(linhas,
              (QStringList{kVerde + QStringLiteral("Romaneio já possui SMP"),
                           kAzul + QStringLiteral("Romaneio não possui SMP, necessita ser enviado"),
                           kAzul + QStringLiteral("Romaneio não possui SMP, necessita ser enviado")}));
    // No request and no log row: the refusal comes before the call and is shown only in the log
    // box.
    EXPECT_EQ(peer.RequestCount(), 0);
    EXPECT_TRUE(log.isEmpty());
}

// Separates two outcomes of the insert. A reply with TransacaoOk false is a refusal: the function
// returns false and logs status 400. A Fault or an unusable token is a failure: it logs status 500
// and throws EAbort.
TEST_F(SmpTest, RefusalsAndFailuresOfTheInsert) {
    peer.Reply(200,
               RespostaSmp(QStringLiteral("InsereSMP"),
                           Mensagens(QStringLiteral("MensagensErro"), {{12, QStringLiteral("Placa inválida")},
                                                                       {13, QStringLiteral("Sem rota")}}) +
                               QStringLiteral("<TransacaoOk>false</TransacaoOk>")));
    EXPECT_FALSE(viagemsoap::ApisulEnvia(Contexto()));
    // mid(1) skips the opening "Enviando Romaneio" line, which is shown before the reply is known.
    EXPECT_EQ(linhas.mid(1), (QStringList{kVermelho + QStringLiteral("Código: 12 - Mensagem: Placa inválida"),
                                          kVermelho + QStringLiteral("Código: 13 - Mensagem: Sem rota")}));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].status, 400);
    EXPECT_EQ(log[0].retorno, linhas.join(QLatin1Char('\n')));
    EXPECT_FALSE(log[0].envio.isEmpty());

    // A Fault, and a token that is no whole number (no call): red line, status 500, the silent abort.
    peer.Reply(500, R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault>
<faultstring>Token expirado</faultstring></s:Fault></s:Body></s:Envelope>)");
    // enviado tells whether a request went out, and so whether the log row has a sent text. The
    // token is checked before any call, which is why a single Fault reply is enough for the two
    // cases.
    struct Caso {
        QString token, texto;
        bool enviado;
    };
    const Caso casos[] = {
        {QStringLiteral("778899"), QStringLiteral("Erro: Token expirado"), true},
        {QStringLiteral("abc-123"),
         QStringLiteral("Erro: O token do serviço de gerenciamento de risco não é um número inteiro."),
         false},
    };
    for (const Caso& caso : casos) {
        // Both recorders are emptied for each case; otherwise rows of the refusal or of the
        // previous case would break the size check below.
        linhas.clear();
        log.clear();
        viagemsoap::ContextoSmp c = Contexto();
        c.token = caso.token;
        EXPECT_THROW(viagemsoap::ApisulEnvia(c), core::EAbort);
        EXPECT_EQ(linhas.last(), kVermelho + caso.texto);
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0].status, 500);
        // For a failure the row holds the bare error text without colour prefix, whereas the
        // refusal above stored all the coloured lines.
        EXPECT_EQ(log[0].retorno, caso.texto);
        EXPECT_EQ(!log[0].envio.isEmpty(), caso.enviado);
    }
    // One request from the refusal and one from the Fault; the case with token "abc-123" added
    // none.
    EXPECT_EQ(peer.RequestCount(), 2);
    // None of the three attempts wrote to the load, so it can still be sent.
    EXPECT_EQ(Romaneio(), QStringLiteral("<nulo> <nulo>"));
}

// The same query runs twice against two queued replies: the first shows the Status text in green
// and returns true, the second shows the error message in red and returns false.
TEST_F(SmpTest, QueryShowsTheStatusOrTheRefusal) {
    // A query without a number and year on the load would be refused before reaching the peer.
    Smp("55123/2026");
    peer.Reply(200,
               RespostaSmp(QStringLiteral("BuscaSMP"),
                           QStringLiteral("<SMP><NumeroSMP>55123</NumeroSMP><Status>Em viagem</Status></SMP>"
                                          "<TransacaoOk>true</TransacaoOk>")));
    peer.Reply(
        200, RespostaSmp(QStringLiteral("BuscaSMP"), Mensagens(QStringLiteral("MensagensErro"),
                                                               {{40, QStringLiteral("SMP inexistente")}}) +
                                                         QStringLiteral("<TransacaoOk>false</TransacaoOk>")));
    EXPECT_TRUE(viagemsoap::ApisulBusca(Contexto()));
    EXPECT_FALSE(viagemsoap::ApisulBusca(Contexto()));
    ComoGolden(peer.Requests().at(0).body, QStringLiteral("busca_smp.xml"));
    EXPECT_EQ(peer.Requests().at(0).Header("SOAPAction"), "\"http://tempuri.org/ISMP/BuscaSMP\"");
    EXPECT_EQ(linhas, (QStringList{kPreto + QStringLiteral("Iniciando Busca Romaneio:99150"),
                                   kVerde + QStringLiteral("Em viagem"),
                                   kPreto + QStringLiteral("Iniciando Busca Romaneio:99150"),
                                   kVermelho + QStringLiteral("Código: 40 - Mensagem: SMP inexistente")}));
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].status, 200);
    // Only the opening line is in the row, although "Em viagem" was shown as well: the query
    // writes its log before it displays the status.
    EXPECT_EQ(log[0].retorno, kPreto + QStringLiteral("Iniciando Busca Romaneio:99150"));
    EXPECT_EQ(log[1].status, 400);
    EXPECT_EQ(log[1].acao, QStringLiteral("BuscaSMP"));
    // Neither answer changes the load: status 7 and the SMP text are as Smp set them.
    EXPECT_EQ(Romaneio(), QStringLiteral("7 55123/2026"));
}

// Three replies serve three calls in order: accepted but not cancelled, cancelled, and an HTTP
// error.
TEST_F(SmpTest, CancelClearsTheSmpOnlyWhenTheServiceCancelledIt) {
    Smp("55123/2026");
    peer.Reply(200, RespostaSmp(
                        QStringLiteral("CancelaSMP"),
                        QStringLiteral("<SMPCancelada>false</SMPCancelada><TransacaoOk>true</TransacaoOk>")));
    peer.Reply(
        200, RespostaSmp(QStringLiteral("CancelaSMP"),
                         QStringLiteral("<SMPCancelada>true</SMPCancelada><TransacaoOk>true</TransacaoOk>")));
    peer.Reply(503, "fora");
    // TransacaoOk true is not enough: with SMPCancelada false the call returns false, keeps the
    // SMP, writes no log row and shows nothing after the opening line.
    EXPECT_FALSE(viagemsoap::ApisulCancela(Contexto()));
    EXPECT_EQ(Romaneio(), QStringLiteral("7 55123/2026"));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(linhas, QStringList{kPreto + QStringLiteral("Cancelando Romaneio:99150")});

    EXPECT_TRUE(viagemsoap::ApisulCancela(Contexto()));
    // Index 1 is the second request, since the first cancel also reached the peer.
    ComoGolden(peer.Requests().at(1).body, QStringLiteral("cancela_smp.xml"));
    EXPECT_EQ(peer.Requests().at(1).Header("SOAPAction"), "\"http://tempuri.org/ISMP/CancelaSMP\"");
    // A confirmed cancel sets the status to 0 and the SMP text to null.
    EXPECT_EQ(Romaneio(), QStringLiteral("0 <nulo>"));
    EXPECT_EQ(linhas.last(), kVerde + QStringLiteral("Cancelamento SMP Concluído"));
    ASSERT_EQ(log.size(), 1);
    // The logged action is "CancelamentoSMP", while the SOAP operation is CancelaSMP, so searches
    // in the log need the longer name.
    EXPECT_EQ(log[0].acao, QStringLiteral("CancelamentoSMP"));
    EXPECT_EQ(log[0].status, 200);

    // A failed call is logged with 400 and ends with the silent abort.
    Smp("55123/2026");
    // The successful cancel had emptied the SMP text, so without setting it again this call would
    // be refused before using the 503 reply. The log is cleared so that the size check counts only
    // the failed call.
    log.clear();
    EXPECT_THROW(viagemsoap::ApisulCancela(Contexto()), core::EAbort);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].status, 400);
    // Only the prefix is compared, because the rest of the text depends on how the HTTP failure is
    // worded.
    EXPECT_TRUE(log[0].retorno.startsWith(QStringLiteral("Erro: ")));
}

} // namespace
} // namespace smp_teste
