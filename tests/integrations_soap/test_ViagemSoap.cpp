// The SOAP trip service: the trip loaded from a load, its envelope and record copies (golden
// files), the settings refusals, the write-backs of accepted and refused calls, and the cancel.
#include "ViagemSoapFixture.h"

#include "platform/ui/TNumEdit.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextEdit>

namespace viagemsoap_teste {
namespace {

using viagemsoap::CancelarViagemMonitoramento;
using viagemsoap::EnviarViagemMonitoramento;

// Gathers what one send hands back through its reference parameters. The code starts at 0, so a -1
// seen after a send was written by the call and is not a leftover.
struct Envio {
    QString xmlEnvio, xmlRetorno, mensagem;
    int codigo = 0;
};

// Sends the fixture's load for the fixture's company unless told otherwise. The reply must already
// be queued on the peer, since the call runs to its end before this returns.
Envio Envia(bool gravar = true, core::Chave romaneio = core::Chave(kRomaneio)) {
    Envio e;
    EnviarViagemMonitoramento(e.xmlEnvio, e.xmlRetorno, e.codigo, e.mensagem, gravar, romaneio, kEmpresa);
    return e;
}

// Follows one accepted trip from the wire to the load's row. A non-zero Id in the reply is the
// acceptance, and it comes back three ways: as the code, in front of the message and as the stored
// protocol.
TEST_F(ViagemSoapTest, SendsTheLoadAsATripAndRecordsTheAcceptance) {
    peer.Reply(200, RetornoSoap(QStringLiteral("ImportarViagem"), 4321, QStringLiteral("Viagem importada")));
    const Envio e = Envia();
    EXPECT_EQ(e.codigo, 4321);
    EXPECT_EQ(e.mensagem, QStringLiteral("4321 - Viagem importada"));
    ASSERT_EQ(peer.RequestCount(), 1);
    const auto pedido = peer.Requests().at(0);
    EXPECT_EQ(pedido.target, "/Sivira.asmx");
    // SOAP 1.1 wants the action in double quotes. Its namespace is built from the configured
    // service address, so it follows the peer's URL; the golden comparisons swap that address for
    // a fixed one to keep the files independent of where the peer listens.
    EXPECT_EQ(pedido.Header("SOAPAction"), "\"" + peer.Url().toUtf8() + "/Sivira.asmx/ImportarViagem\"");
    EXPECT_EQ(pedido.Header("Content-Type"), "text/xml; charset=utf-8");
    // The wire envelope: grouping by place or client with the highest loading order, only issued
    // invoices of orders with a representative, the one-decimal sums, unset fields left out.
    ComoGolden(QByteArray(pedido.body).replace(peer.Url().toUtf8(), "http://peer"),
               QStringLiteral("importar_viagem.xml"));
    // The record copies: every field, the password empty.
    ComoGolden(e.xmlEnvio.toUtf8().replace(peer.Url().toUtf8(), "http://peer"),
               QStringLiteral("copia_importar_viagem.xml"));
    ComoGolden(e.xmlRetorno.toUtf8().replace(peer.Url().toUtf8(), "http://peer"),
               QStringLiteral("copia_importar_viagem_retorno.xml"));
    // The password has to reach the service but must stay out of the copy, because that same copy
    // is stored in the load's row, as the column check below shows.
    EXPECT_TRUE(pedido.body.contains("<Senha>" + kSenha.toUtf8() + "</Senha>"));
    EXPECT_FALSE(e.xmlEnvio.contains(kSenha));
    // Coluna gives a null column as "<nulo>", so the date and the user are only checked for having
    // been filled; their values vary from run to run.
    EXPECT_EQ(Coluna("status_monitoramento"), QStringLiteral("A"));
    EXPECT_EQ(Coluna("protocolo_envio_moni"), QStringLiteral("4321"));
    EXPECT_NE(Coluna("data_envio_monitoramento"), QStringLiteral("<nulo>"));
    EXPECT_NE(Coluna("usuario_envio_monitoramento"), QStringLiteral("<nulo>"));
    EXPECT_EQ(Coluna("xml_envio_monitoramento"), e.xmlEnvio);
    EXPECT_EQ(Coluna("xml_retorno_monitoramento"), e.xmlRetorno);
}

// Each case spoils one setting and expects both the send and the cancel to stop before the
// network. A service switched off, or another layout, stops without a message; a missing address,
// user or password is named in one.
TEST_F(ViagemSoapTest, SettingsThatStopTheCallBeforeIt) {
    struct Caso {
        // The text is pasted into the SET clause of the UPDATE below, so it must be a complete
        // assignment.
        const char* ajuste;
        QString mensagem;
    };
    const Caso casos[] = {
        {"utiliza_monitoramento_viagem = 0", QString()},
        {"utiliza_monitoramento_viagem = NULL", QString()},
        {"layout_integracao = 'T'", QString()},
        {"web_service_url = ''", QStringLiteral("URL do webservice não está parametrizado!")},
        {"web_service_usuario = NULL", QStringLiteral("O Usuário do webservice não está parametrizado!")},
        {"web_service_senha = ''", QStringLiteral("A Senha do webservice não está parametrizado!")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ajuste);
        // The changed setting lives in a transaction of its own and is rolled back at the end of
        // the round, so the next case starts from the fixture's working settings. The checks in
        // between are EXPECTs, which do not leave the loop before the rollback.
        Sql(QStringLiteral("BEGIN"));
        Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET %1 WHERE codigo_empresa = 9901")
                .arg(QLatin1String(c.ajuste)));
        Envio e = Envia();
        EXPECT_EQ(e.codigo, -1);
        EXPECT_EQ(e.mensagem, c.mensagem);
        EXPECT_TRUE(e.xmlEnvio.isEmpty());
        QString retorno;
        // The cancel is held to the same settings as the send: the same message and the same -1
        // for each case.
        CancelarViagemMonitoramento(4321, QStringLiteral("99100"), QString(), e.mensagem, true, e.codigo,
                                    retorno, kEmpresa);
        EXPECT_EQ(e.codigo, -1);
        EXPECT_EQ(e.mensagem, c.mensagem);
        Sql(QStringLiteral("ROLLBACK"));
    }
    // Six cases with a send and a cancel each make twelve calls, and none of them reached the
    // peer. The load's row also keeps its pending status and has no envelope copy.
    EXPECT_EQ(peer.RequestCount(), 0);
    EXPECT_EQ(Coluna("status_monitoramento"), QStringLiteral("P"));
    EXPECT_EQ(Coluna("xml_envio_monitoramento"), QStringLiteral("<nulo>"));
}

TEST_F(ViagemSoapTest, ARefusedTripIsWrittenPendingWithTheEmpties) {
    // The row first looks like an accepted trip, with status, protocol, user and date filled. The
    // nulls expected later can then only come from the write-back of the refusal.
    Sql(QStringLiteral("UPDATE xelpa_ven.romaneio SET status_monitoramento = 'A', protocolo_envio_moni = 55, "
                       "usuario_envio_monitoramento = 'ALGUEM', data_envio_monitoramento = now() "
                       "WHERE sequencial_romaneio = 99100"));
    // Id 0 is a refusal by the service, not a failure of the call: the code is 0 rather than -1,
    // the message keeps the "code - text" form, and the reply is still stored in the row.
    peer.Reply(200, RetornoSoap(QStringLiteral("ImportarViagem"), 0, QStringLiteral("Placa não cadastrada")));
    const Envio e = Envia();
    EXPECT_EQ(e.codigo, 0);
    EXPECT_EQ(e.mensagem, QStringLiteral("0 - Placa não cadastrada"));
    EXPECT_EQ(Coluna("status_monitoramento"), QStringLiteral("P"));
    EXPECT_EQ(Coluna("protocolo_envio_moni"), QStringLiteral("<nulo>"));
    EXPECT_EQ(Coluna("usuario_envio_monitoramento"), QStringLiteral("<nulo>"));
    EXPECT_EQ(Coluna("data_envio_monitoramento"), QStringLiteral("<nulo>"));
    EXPECT_EQ(Coluna("xml_retorno_monitoramento"), e.xmlRetorno);
}

// Three ways a call can fail without a usable answer. They differ from a refusal in that the code
// is -1 and the load's row is left alone.
TEST_F(ViagemSoapTest, FailuresOfTheCallAreReturnedAndWriteNothing) {
    // The peer gives its replies in the order they are queued, so they must stay in step with the
    // expected messages below: a SOAP fault, whose faultstring becomes the reason, then a page
    // that is no envelope, then an envelope whose Id is not a number and counts as missing.
    peer.Reply(500, R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault>
<faultcode>s:Server</faultcode><faultstring>Login inválido</faultstring></s:Fault></s:Body></s:Envelope>)");
    peer.Reply(200, "<html>manutenção</html>");
    peer.Reply(
        200, RetornoSoap(QStringLiteral("ImportarViagem"), 0, QString()).replace("<Id>0</Id>", "<Id>x</Id>"));
    const QString esperadas[] = {
        QStringLiteral("Falha no envio do XML. Erro: Login inválido"),
        QStringLiteral("Falha no envio do XML. Erro: Resposta inválida do serviço: não é um envelope SOAP."),
        QStringLiteral(
            "Falha no envio do XML. Erro: Resposta inválida do serviço: ImportarViagem sem o Id do retorno."),
    };
    for (const QString& esperada : esperadas) {
        const Envio e = Envia();
        EXPECT_EQ(e.codigo, -1);
        EXPECT_EQ(e.mensagem, esperada);
        // The envelope was built before the call failed, so the caller still gets its copy, while
        // the return copy stays empty. Neither is written to the row.
        EXPECT_FALSE(e.xmlEnvio.isEmpty());
        EXPECT_TRUE(e.xmlRetorno.isEmpty());
    }
    EXPECT_EQ(Coluna("status_monitoramento"), QStringLiteral("P"));
    EXPECT_EQ(Coluna("xml_envio_monitoramento"), QStringLiteral("<nulo>"));
}

TEST_F(ViagemSoapTest, ALoadWithoutItsHeaderStillSendsAnEmptyTrip) {
    // Without a sales region the load yields no trip header. The send does not stop on that: it
    // goes out with an empty trip and the service decides.
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.romaneio SET sequencial_regiao_venda = NULL WHERE sequencial_romaneio = 99100"));
    peer.Reply(200, RetornoSoap(QStringLiteral("ImportarViagem"), 9, QStringLiteral("ok")));
    const Envio e = Envia();
    EXPECT_EQ(e.codigo, 9);
    ASSERT_EQ(peer.RequestCount(), 1);
    // On the wire unset fields are left out, which shrinks the whole trip to one empty element.
    // The copy checked next writes them out instead: empty elements for texts and lists, 0 for
    // numbers and False for flags.
    EXPECT_TRUE(peer.Requests().at(0).body.contains("<Senha>" + kSenha.toUtf8() +
                                                    "</Senha><Viagem/></ImportarViagem>"));
    EXPECT_TRUE(e.xmlEnvio.contains(
        QStringLiteral("<Viagem>\r\n        <Identificador />\r\n        <EstimativaInicio />")));
    EXPECT_TRUE(e.xmlEnvio.contains(QStringLiteral("<IdCliente>0</IdCliente>")));
    EXPECT_TRUE(e.xmlEnvio.contains(QStringLiteral("<Entregas />")));
    EXPECT_TRUE(e.xmlEnvio.contains(QStringLiteral("<PossuiOrdemEspecial>False</PossuiOrdemEspecial>")));
}

// An invoice of 300 lines numbers them 1 to 300: the 256th line is not numbered 0.
TEST_F(ViagemSoapTest, ItemsKeepTheirNumberPast255) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, "
        "sequencial_produto, quantidade, valor_unitario, peso) "
        "SELECT 990000 + g, 99603, 99702, 1, 1, 1 FROM generate_series(1, 300) g"));
    // Loads the trip directly, without a call to the service, so no reply is queued. The size
    // checks on the way down are ASSERTs because the indexing after them would run past the end of
    // a shorter list.
    const viagemsoap::Registro viagem = viagemsoap::CarregarViagemRomaneio(core::Chave(kRomaneio));
    const auto& entregas = viagem.Busca(QStringLiteral("Entregas"))->itens;
    ASSERT_EQ(entregas.size(), 3);
    const auto& notas = entregas.at(0).Busca(QStringLiteral("NotasFiscais"))->itens;
    ASSERT_EQ(notas.size(), 1);
    const auto& itens = notas.at(0).Busca(QStringLiteral("Itens"))->itens;
    ASSERT_EQ(itens.size(), 300);
    // Index i must carry number i + 1, so 254, 255 and 256 give 255, 256 and 257. These sit on
    // both sides of the point where an 8-bit counter would wrap; 0 and 299 check the two ends.
    for (int i : {0, 254, 255, 256, 299})
        EXPECT_EQ(itens.at(i).Busca(QStringLiteral("Sequencia"))->inteiro, i + 1);
}

// The numbers of the envelope are written with "." whatever the session's number formats are, and
// the send leaves those formats as they were.
TEST_F(ViagemSoapTest, NumbersDoNotDependOnOrChangeTheSessionsFormats) {
    const QLocale antes;
    const QChar separadorAntes = ui::TNumEdit::DecimalSeparator();
    // German writes decimals with a comma while the edit separator is set to a point, so the two
    // formats disagree and a number written through the locale would show up in the envelope.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ui::TNumEdit::SetDecimalSeparator(QLatin1Char('.'));
    peer.Reply(200, RetornoSoap(QStringLiteral("ImportarViagem"), 1, QStringLiteral("ok")));
    const Envio e = Envia();
    // The formats are read right after the send and put back before the first check. A failing
    // ASSERT returns at once and would otherwise leave the German locale to the tests that follow.
    const QLocale depois;
    const QChar separadorDepois = ui::TNumEdit::DecimalSeparator();
    QLocale::setDefault(antes);
    ui::TNumEdit::SetDecimalSeparator(separadorAntes);
    EXPECT_EQ(depois.language(), QLocale::German);
    EXPECT_EQ(separadorDepois, QLatin1Char('.'));
    ASSERT_EQ(peer.RequestCount(), 1);
    EXPECT_TRUE(peer.Requests().at(0).body.contains("<Valor>2510.2</Valor>"));
    EXPECT_TRUE(e.xmlEnvio.contains(QStringLiteral("<Latitude>-27.09876543</Latitude>")));
}

TEST_F(ViagemSoapTest, CancelsTheTripAndRecordsOnlyAnAcceptance) {
    // The first reply refuses the cancel with Id 0 and the second accepts it, so the same call
    // runs twice against the same row. The refusal must leave the status at P and the cancel date
    // null; the acceptance sets status C, the date and the user.
    peer.Reply(200, RetornoSoap(QStringLiteral("CancelarViagem"), 0, QStringLiteral("Viagem em andamento")));
    peer.Reply(200, RetornoSoap(QStringLiteral("CancelarViagem"), 4321, QStringLiteral("Cancelada")));
    QString mensagem, retorno;
    int codigo = 0;
    CancelarViagemMonitoramento(4321, QStringLiteral("99100"), QString(), mensagem, true, codigo, retorno,
                                kEmpresa);
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(mensagem, QStringLiteral("0 - Viagem em andamento"));
    EXPECT_EQ(Coluna("status_monitoramento"), QStringLiteral("P"));
    EXPECT_EQ(Coluna("data_cancelamento_moni"), QStringLiteral("<nulo>"));

    CancelarViagemMonitoramento(4321, QStringLiteral("99100"), QString(), mensagem, true, codigo, retorno,
                                kEmpresa);
    EXPECT_EQ(codigo, 4321);
    EXPECT_EQ(mensagem, QStringLiteral("4321 - Cancelada"));
    ASSERT_EQ(peer.RequestCount(), 2);
    // Index 1 is the second request, the accepted one.
    const auto pedido = peer.Requests().at(1);
    EXPECT_EQ(pedido.Header("SOAPAction"), "\"" + peer.Url().toUtf8() + "/Sivira.asmx/CancelarViagem\"");
    ComoGolden(QByteArray(pedido.body).replace(peer.Url().toUtf8(), "http://peer"),
               QStringLiteral("cancelar_viagem.xml"));
    ComoGolden(retorno.toUtf8().replace(peer.Url().toUtf8(), "http://peer"),
               QStringLiteral("copia_cancelar_viagem_retorno.xml"));
    EXPECT_EQ(Coluna("status_monitoramento"), QStringLiteral("C"));
    EXPECT_NE(Coluna("data_cancelamento_moni"), QStringLiteral("<nulo>"));
    EXPECT_NE(Coluna("usuario_cancelamento_moni"), QStringLiteral("<nulo>"));
}

} // namespace
} // namespace viagemsoap_teste

namespace viagemsoap_teste {
namespace {

TEST(ExibirLogMonitoramento, AppendsColouredLinesBoldUnlessBlack) {
    QTextEdit caixa;
    viagemsoap::ExibirLogMonitoramento(&caixa, QStringLiteral("Enviando"), Qt::black);
    viagemsoap::ExibirLogMonitoramento(&caixa, QStringLiteral("Falhou"), Qt::red);
    EXPECT_EQ(caixa.toPlainText(), QStringLiteral("Enviando\nFalhou"));
    // Each logged line becomes a text block of its own, and the format sits on the block's first
    // fragment. Reading the two blocks separately shows that the bold red of the second line does
    // not spill over to the first.
    const QTextBlock primeira = caixa.document()->firstBlock();
    const QTextCharFormat preto = primeira.begin().fragment().charFormat();
    const QTextCharFormat vermelho = primeira.next().begin().fragment().charFormat();
    EXPECT_EQ(preto.fontWeight(), QFont::Normal);
    EXPECT_EQ(vermelho.fontWeight(), QFont::Bold);
    EXPECT_EQ(vermelho.foreground().color(), QColor(Qt::red));
}

} // namespace
} // namespace viagemsoap_teste
