// The trip-monitoring form's frame: settings, state checks, authentication with the stored token,
// the common operation steps, the integration log and the vehicle lookup, against a loopback peer.

#include "MonitoramentoFixture.h"

#include "platform/core/Exception.h"
#include "platform/db/UnitOfWork.h"
#include "support/TestOutput.h"

#include <QTextEdit>

using namespace integrations;
using namespace monitoramento_teste;
using testsupport::PeerReply;

namespace {

// This text says "login" whatever resource is missing. The line after it in the memo names the
// real one, as the tests for Authenticate and Inexistente show.
const QString kLogin = QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração");

} // namespace

// Uses TEST without a fixture because the functions under test are static and need neither a
// database nor a peer.
TEST(MonitoramentoTextos, StatusHttpCamposJsonEEnderecos) {
    // Only the 4xx codes are turned into exceptions here. 302 and 500 pass, so an operation that
    // depends on a particular success code has to check it itself. Codes without a text of their
    // own, such as 422, get the general one.
    const struct {
        int status;
        const char* mensagem; // empty: passes
    } casos[] = {{200, ""},
                 {302, ""},
                 {400, "Falha de Comunicação, verifique a URL no Cadastro de API"},
                 {404, "Falha de Comunicação, verifique a URL no Cadastro de API"},
                 {401, "Acesso não Autorizado, verifique as Credenciais no Cadastro de API"},
                 {403, "Falha de Comunicação, verifique as regras de Acesso a Internet"},
                 {422, "Falha de Comunicação"},
                 {499, "Falha de Comunicação"},
                 {500, ""}};
    for (const auto& c : casos) {
        // Starts empty on each round, so "no exception" and the empty text in the table compare as
        // equal.
        QString falha;
        try {
            TF_IntegracaoMonitoramentoViagens::ValidaStatusHttp(c.status);
        } catch (const core::Exception& e) {
            falha = e.Message();
        }
        EXPECT_EQ(falha, QString::fromUtf8(c.mensagem)) << c.status;
    }

    // The search follows the order of the text. In the first row the empty "lista" comes before
    // "codigo" and ends the search with nothing, although a 7 follows. A parser that sorts its
    // keys, as QJsonObject does, would meet "codigo" first and return 7, so swapping it in would
    // break this row. Numbers come back as text, and input that isn't a JSON object gives an empty
    // string instead of an exception.
    const struct {
        const char* json;
        const char* valor;
    } campos[] = {
        {R"({"lista":[],"codigo":7})", ""},                      // an empty array ends the search
        {R"({"dados":{"codigo":""},"codigo":7})", "7"},          // an empty value does not
        {R"({"dados":{"codigo":"A1"},"codigo":7})", "A1"},       // depth first, in order
        {R"({"itens":[{"x":1},{"codigo":9}],"codigo":7})", "7"}, // only the first element
        {R"({"itens":[1,2],"codigo":7})", ""},                   // a first element that is no object
        {R"({" CODIGO ":"sim"})", "sim"},                        // names trimmed, case ignored
        {R"({"nome":"São José"})", ""},                          // another key
        {"não é json", ""},
        {"[1]", ""},
    };
    for (const auto& c : campos)
        EXPECT_EQ(TF_IntegracaoMonitoramentoViagens::getCamposJsonString(QString::fromUtf8(c.json),
                                                                         QStringLiteral("codigo")),
                  QString::fromUtf8(c.valor))
            << c.json;
    // The letters ã and é each come back as one question mark. That does no harm to codes and ids,
    // but it makes the function unfit for names that are shown or stored.
    EXPECT_EQ(TF_IntegracaoMonitoramentoViagens::getCamposJsonString(QStringLiteral(R"({"nome":"São José"})"),
                                                                     QStringLiteral("nome")),
              u"S?o Jos?");

    // An operation can complete its address in two ways: `chave` is appended to the end, and
    // `marcadores` are replaced inside the path. Both are percent-encoded, so a blank in the plate
    // becomes %20.
    OperacaoMonitoramento op;
    op.chave = QStringLiteral("ABC 1D23");
    EXPECT_EQ(TF_IntegracaoMonitoramentoViagens::EnderecoOperacao(QStringLiteral("http://h/v/"), op),
              u"http://h/v/ABC%201D23");
    // The same object is used again, and a key left in place would be appended to the second
    // address as well.
    op.chave.clear();
    // The value holds characters that would change the address if sent as they are: "/" would open
    // a new segment, "?" a query and "#" a fragment. They become %2F, %3F and %23, while dots and
    // the dash stay. The marker occurs twice in the address and both places are filled.
    op.marcadores = {{QStringLiteral(":cpf"), QStringLiteral("12.345.678/0001-90?x=1#")}};
    EXPECT_EQ(
        TF_IntegracaoMonitoramentoViagens::EnderecoOperacao(QStringLiteral("http://h/m/:cpf/a/:cpf"), op),
        u"http://h/m/12.345.678%2F0001-90%3Fx%3D1%23/a/12.345.678%2F0001-90%3Fx%3D1%23");
}

// A company with a letter the form doesn't know and one without any parameters end alike: no API
// is chosen, vIdApi stays 0, and authentication stops on the missing resource.
TEST_F(MonitoramentoTest, LetraDesconhecidaParaNaAutenticacaoSemLinhaDeLog) {
    for (int empresa : {kEmpresaR, kEmpresaSemParametros}) {
        auto f = Form(empresa);
        EXPECT_EQ(f->vIdApi, 0);
        EXPECT_EQ(f->windowTitle(), u"Integração Monioramento de Viagem");
        // A missing resource throws EAbort, whereas a failed token request returns false. Callers
        // of Autenticacao have to expect both.
        EXPECT_THROW(f->Autenticacao(f->vIdApi, QStringLiteral("Authenticate")), core::EAbort);
        EXPECT_EQ(Linhas(*f),
                  (QStringList{QStringLiteral("Executando Autenticação"), kLogin,
                               QStringLiteral("Atenção, recurso Authenticate não parametrizado na API "
                                              "0, verifique no console de Integração.")}));
        // 999 is not a peer's answer, since no request was sent. It marks a failure that happened
        // before the HTTP call.
        EXPECT_EQ(f->vStatusCode, 999);
        EXPECT_EQ(f->vRecurso, u"Authenticate");
        EXPECT_EQ(f->vIdentificador, u"Recurso Pendente");
    }
    EXPECT_EQ(LinhasDeLog(), 0);
    EXPECT_EQ(peer.RequestCount(), 0);
}

// Runs the checks that precede an operation. They depend on three things: the company's layout
// letter, the stored state and the button pressed. A failed check doesn't stop the next one, so
// one call can report several lines.
TEST_F(MonitoramentoTest, ChecagensDeParametrosEEstado) {
    // A null `status` writes SQL NULL and "" writes an empty string; both count as not sent. With
    // state 0 the letter R company may send but not resolve, which shows that the button decides.
    // The second row expects two messages at once, the missing code and the scheduled trip.
    const struct {
        int empresa;
        const char* status; // STATUS_MONITORAMENTO
        const char* botao;
        const char* linhas; // the red lines, joined by "|"
    } casos[] = {
        {kEmpresaT, nullptr, "Envia",
         "Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. "
         "Verifique nos "
         "Parâmetros Comerciais, aba Sistema Monitoramento"},
        {kEmpresaT, "1", "Envia",
         "Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. "
         "Verifique nos "
         "Parâmetros Comerciais, aba Sistema Monitoramento|Atenção Viagem Agendada, utilize a opção "
         "resolve!"},
        {kEmpresaP, "", "Resolve",
         "Atenção, viagem não enviada, utilize o botão Envia|Atenção, pedido 98202 não possui id de "
         "monitoramento "
         "informado"},
        {kEmpresaP, "2", "Cancela",
         "Atenção viagem não liberada!|Atenção, pedido 98202 não possui id de monitoramento informado"},
        {kEmpresaR, "0", "Resolve", "Atenção, viagem não enviada, utilize o botão Envia"},
        {kEmpresaR, "0", "Envia", ""},
    };
    for (const auto& c : casos) {
        // There is no WHERE: the manifest itself is moved to the company of the round. The quotes
        // belong to the inserted value, so that NULL can go in without them.
        Sql(QStringLiteral("UPDATE xelpa_ven.romaneio SET codigo_empresa = %1, status_monitoramento = %2")
                .arg(c.empresa)
                .arg(c.status ? QStringLiteral("'%1'").arg(QLatin1String(c.status))
                              : QStringLiteral("NULL")));
        auto f = Form(c.empresa);
        // Set by hand because no button is clicked here; the state checks read it to know which
        // operation is wanted.
        f->actionButton = QLatin1String(c.botao);
        const QString esperado = QString::fromUtf8(c.linhas);
        // The return value and vErro have to be opposites, and success shows no line at all.
        EXPECT_EQ(f->ValidaParametrizacao(f->vIdApi, f->Layout()), esperado.isEmpty()) << c.linhas;
        EXPECT_EQ(f->vErro, !esperado.isEmpty());
        QStringList linhas = Linhas(*f);
        // Some messages end in a blank, which would spoil the comparison of the joined lines.
        for (QString& l : linhas)
            l = l.trimmed();
        EXPECT_EQ(linhas.join(QLatin1Char('|')), esperado);
    }
    // Every order routed, none with a POI: the POI message carries no order number.
    Sql(QStringLiteral("UPDATE xelpa_ven.romaneio SET codigo_empresa = 9801, status_monitoramento = '1'"));
    // Order 98202 was the one without a route. Once it has one, the route check passes and the
    // check of the points of interest is the one that reports.
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.pedido SET rota_monitoramento_id = 'R-2' WHERE sequencial_pedido = 98202"));
    auto f = Form(kEmpresaP);
    f->actionButton = QStringLiteral("Envia");
    EXPECT_FALSE(f->ValidaParametrizacao(f->vIdApi, QStringLiteral("P")));
    EXPECT_EQ(Linhas(*f),
              QStringList{QStringLiteral("Atenção, pedido  não possui poi de monitoramento informado ")});
    // Failed checks are shown to the user but leave no trace in the integration log.
    EXPECT_EQ(LinhasDeLog(), 0);
}

// validade_token holds the moment of expiry, two hours after the request. A token requested 119
// minutes ago therefore has one minute left, and one requested 121 minutes ago expired a minute
// ago.
TEST_F(MonitoramentoTest, TokenGuardadoServeAteSuaValidade) {
    // Prepared before the first form so that a needless renewal would succeed and show up as
    // tok-NOVO-456 and a request count of 1.
    peer.Reply(200, R"({"token":"tok-NOVO-456","expira":"x"})");
    // Requested 119 minutes ago: still valid for a minute, reused without a request.
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.integracao_api SET token = 'tok-ANTIGO-123', "
        "validade_token = localtimestamp(0) + interval '1 minute' WHERE id_integracao_api = 981"));
    {
        auto f = Form(kEmpresaP);
        EXPECT_EQ(f->vIdApi, kApiP);
        EXPECT_EQ(f->windowTitle(), u"Integração Monioramento de Viagem - PathFind");
        ASSERT_TRUE(f->Autenticacao(f->vIdApi, QStringLiteral("Authenticate")));
        EXPECT_EQ(f->accessToken, u"tok-ANTIGO-123");
        EXPECT_EQ(peer.RequestCount(), 0);
    }
    // Requested 121 minutes ago: a new one.
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.integracao_api SET "
        "validade_token = localtimestamp(0) - interval '1 minute' WHERE id_integracao_api = 981"));
    // A new form, so the expiry is judged from the database and not from anything the first form
    // kept.
    auto f = Form(kEmpresaP);
    ASSERT_TRUE(f->Autenticacao(f->vIdApi, QStringLiteral("Authenticate")));
    EXPECT_EQ(f->accessToken, u"tok-NOVO-456");
    ASSERT_EQ(peer.RequestCount(), 1);
    const auto pedido = peer.Requests().at(0);
    EXPECT_EQ(pedido.method, "POST");
    EXPECT_EQ(pedido.target, "/pf/auth");
    // Compared as exact text, so the order of the keys is fixed as well as their values.
    EXPECT_EQ(pedido.body, R"({"operationCode":"OP-77","userCode":"usuario.pf","uuid":"uuid-S3cr3to"})");
    // The expired token is still stored at this point, but it must not go along with the request
    // for a new one.
    EXPECT_TRUE(pedido.Header("Authorization").isEmpty());
    // The expected expiry is now plus 120 minutes. The window of a minute on each side allows for
    // the time between the renewal and this query.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.integracao_api WHERE id_integracao_api = 981 "
                             "AND token = 'tok-NOVO-456' AND validade_token BETWEEN localtimestamp(0) + "
                             "interval '119 minutes' AND localtimestamp(0) + interval '121 minutes'")),
        1);
    // The renewal's row: the password and the token masked.
    EXPECT_EQ(
        Scalar(
            QStringLiteral("SELECT identificador || '|' || chave || '|' || situacao || '|' || json_envio || "
                           "'|' || json_retorno FROM xelpa_mat.integracao_log")),
        u"Atualização Token INCLUSÃO|98100|Integração Concluida|"
        R"({"operationCode":"OP-77","userCode":"usuario.pf","uuid":"***"}|{"token":"***","expira":"x"})");
    // The resource's pointer moves on after a successful renewal. The test of the failed request
    // checks the opposite: there it keeps its 2020 value.
    EXPECT_NE(Ponteiro(9811), u"2020-01-01 00:00:00");

    // Later requests carry the token as a bearer credential.
    peer.Reply(200, R"({"veiculo":{"id":"V-9"}})");
    OperacaoMonitoramento op;
    op.inicio = QStringLiteral("Buscando veículo");
    op.recurso = QStringLiteral("BuscaVeiculo");
    op.chave = QStringLiteral("ABC 1D23");
    QString id;
    // ExecutaOperacao sends the request and hands the reply to the callback, whose return value
    // decides whether the operation succeeded. Here it succeeds if an id is found. The id lies
    // inside "veiculo", which the depth-first search reaches.
    EXPECT_TRUE(f->ExecutaOperacao(op, [&](const RespostaMonitoramento& r) {
        id = TF_IntegracaoMonitoramentoViagens::getCamposJsonString(r.texto, QStringLiteral("id"));
        return !id.isEmpty();
    }));
    EXPECT_EQ(id, u"V-9");
    // Index 0 is the token request, so the vehicle lookup is the second one.
    const auto busca = peer.Requests().at(1);
    EXPECT_EQ(busca.target, "/pf/veiculos/ABC%201D23");
    EXPECT_EQ(busca.Header("Authorization"), "Bearer tok-NOVO-456");
    EXPECT_TRUE(busca.body.isEmpty());
}

// A failed renewal must leave token and expiry as they were. If the expiry were moved on, the next
// call would take the old token for a valid one and not ask again.
TEST_F(MonitoramentoTest, PedidoDeTokenFalhoNaoCarimbaEOProximoPedeDeNovo) {
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.integracao_api SET token = 'tok-VENCIDO-1', "
        "validade_token = localtimestamp(0) - interval '5 minutes' WHERE id_integracao_api = 981"));
    // The error body repeats the uuid that was sent, so the secret could reach the screen through
    // the peer's own text.
    peer.Reply(500, R"({"erro":"indisponível","uuid":"uuid-S3cr3to"})");
    {
        auto f = Form(kEmpresaP);
        // An error status from the peer ends in false, not in an exception, and the form stays
        // usable with vErro and vStatusCode set.
        EXPECT_FALSE(f->Autenticacao(f->vIdApi, QStringLiteral("Authenticate")));
        EXPECT_TRUE(f->vErro);
        EXPECT_EQ(f->vStatusCode, 500);
        EXPECT_EQ(f->vIdentificador, u"Validação Token Pendente");
        EXPECT_FALSE(f->memoRetorno->toPlainText().contains(kSenhaApi));
        EXPECT_TRUE(Linhas(*f).last().startsWith(QStringLiteral("Erro ao executar ")));
    }
    // resolve_integracao 1 marks a row that still needs attention; concluded rows carry 0. A 500
    // is filed as "Falha" here, while LinhasDoLogDeIntegracao expects "Servidor" for a 503.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT identificador || '|' || situacao || '|' || resolve_integracao || '|' || "
                  "json_envio FROM xelpa_mat.integracao_log")),
              u"Atualização Token Falha INCLUSÃO|Integração Pendente (Falha)|1|"
              R"({"operationCode":"OP-77","userCode":"usuario.pf","uuid":"***"})");
    EXPECT_EQ(Ponteiro(9811), u"2020-01-01 00:00:00");
    // The old token still stands with its expiry in the past, which is what makes the next form
    // ask again.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.integracao_api WHERE token = 'tok-VENCIDO-1' "
                             "AND validade_token < localtimestamp(0)")),
        1);
    // The next call asks for a token again.
    peer.Reply(200, R"({"token":"tok-NOVO-2"})");
    auto f = Form(kEmpresaP);
    EXPECT_TRUE(f->Autenticacao(f->vIdApi, QStringLiteral("Authenticate")));
    EXPECT_EQ(peer.RequestCount(), 2);
    EXPECT_EQ(f->accessToken, u"tok-NOVO-2");
}

TEST_F(MonitoramentoTest, TrafegusComBasicoEFalhaDeStatus) {
    peer.Reply(404, "");
    auto f = Form(kEmpresaT);
    // The resource name matches in lower case too. The call succeeds although the peer answers
    // everything with 404, because Trafegus authentication sends nothing.
    ASSERT_TRUE(f->Autenticacao(f->vIdApi, QStringLiteral("authenticate")));
    OperacaoMonitoramento op;
    op.inicio = QStringLiteral("Consultando viagem");
    op.recurso = QStringLiteral("Viagem");
    // Fills the marker in the resource's path, so the request goes to "/tg/viagem/77/status".
    op.marcadores = {{QStringLiteral(":id_viagem"), QStringLiteral("77")}};
    op.cabecalhos = {{"X-App-Trafegus", "app-1"}};
    op.identificadorPendente = QStringLiteral("Consultando viagem Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha ao consultar a viagem: ");
    // For the 404 ValidaStatusHttp throws inside the callback. ExecutaOperacao catches that, shows
    // textoFalha followed by the exception's message, stores identificadorPendente and returns
    // false. Callbacks may therefore report a failure by throwing or by returning false.
    EXPECT_FALSE(f->ExecutaOperacao(op, [](const RespostaMonitoramento& r) {
        TF_IntegracaoMonitoramentoViagens::ValidaStatusHttp(r.status);
        return true;
    }));
    // The first request recorded is the trip query, which confirms that authentication sent none.
    const auto pedido = peer.Requests().at(0);
    EXPECT_EQ(pedido.target, "/tg/viagem/77/status");
    EXPECT_EQ(pedido.Header("Authorization"), AutorizacaoBasica(QStringLiteral("usuario.tg"), kSenhaApi));
    EXPECT_EQ(pedido.Header("X-App-Trafegus"), "app-1");
    EXPECT_TRUE(f->vErro);
    EXPECT_EQ(f->vStatusCode, 404);
    EXPECT_EQ(f->vRecurso, u"Viagem");
    EXPECT_EQ(f->vIdentificador, u"Consultando viagem Pendente");
    EXPECT_EQ(Linhas(*f).last(),
              u"Atenção! Falha ao consultar a viagem: Falha de Comunicação, verifique a URL no "
              u"Cadastro de API");
    // An operation whose resource is missing ends silently, or returns false when it says so.
    op.recurso = QStringLiteral("Inexistente");
    // By default a missing resource throws EAbort. The callback isn't called, so its `true` has no
    // influence.
    EXPECT_THROW(f->ExecutaOperacao(op, [](const RespostaMonitoramento&) { return true; }), core::EAbort);
    // With Sinaliza the same lack shows the same two lines but returns false, for callers that
    // want to go on by themselves.
    op.checagem = ChecagemRecurso::Sinaliza;
    EXPECT_FALSE(f->ExecutaOperacao(op, [](const RespostaMonitoramento&) { return true; }));
    EXPECT_EQ(
        Linhas(*f).mid(Linhas(*f).size() - 2),
        (QStringList{kLogin, QStringLiteral("Atenção, recurso Inexistente não parametrizado na API 982, "
                                            "verifique no console de Integração.")}));
    EXPECT_EQ(f->vIdentificador, u"Recurso Pendente");
    // Neither attempt on the missing resource reached the peer.
    EXPECT_EQ(peer.RequestCount(), 1);
}

// Calls GravaLogIntegracao directly, so that operation type, status and texts can be varied
// without a request.
TEST_F(MonitoramentoTest, LinhasDoLogDeIntegracao) {
    auto f = Form(kEmpresaP);
    // The session's token is set by hand because masking looks for its value in the logged text.
    f->accessToken = QStringLiteral("tok-DA-SESSAO");
    // Longer than the 2000 characters the log keeps, to show that the text is cut instead of
    // failing the insert.
    const QString longo = QString(2500, QLatin1Char('x'));
    // The operation type adds its word after the identifier, or stands alone when that is empty:
    // "Buscando" with toConsulta gives "Buscando CONSULTA". The status picks the situation, and
    // 200 is the only row here that needs no further attention. 415 is a 4xx code too, but it gets
    // ERRO DESCONHECIDO where 404 gets the client text. The lower-case resource name finds its row
    // as well.
    const struct {
        const char* recurso;
        int tipo;
        const char* identificador;
        int status;
        const char* linha; // identificador|situacao|resolve_integracao
    } casos[] = {
        {"Authenticate", toInclusao, "", 200, "INCLUSÃO|Integração Concluida|0"},
        {"Authenticate", toConsulta, "Buscando", 415, "Buscando CONSULTA|ERRO DESCONHECIDO|1"},
        {"Authenticate", toExclusao, "Excluindo", 999, "Excluindo EXCLUSÃO|Integração Pendente (Falha)|1"},
        {"authenticate", toPatch, "", 404, "PATCH|Integração Pendente (Cliente)|1"},
        {"Authenticate", toAlteracao, "", 503, "ALTERAÇÃO|Integração Pendente (Servidor)|1"}};
    for (const auto& c : casos) {
        // Keeps one row at a time, so Scalar reads the round's own and the count after the loop
        // sees the last one.
        Sql(QStringLiteral("DELETE FROM xelpa_mat.integracao_log"));
        f->GravaLogIntegracao(QLatin1String(c.recurso), c.tipo, QString::fromUtf8(c.identificador), longo,
                              QStringLiteral(R"({"senha":"x","a":"tok-DA-SESSAO"})"), QStringLiteral("98100"),
                              c.status, kApiP);
        EXPECT_EQ(
            Scalar(QStringLiteral("SELECT identificador || '|' || situacao || '|' || resolve_integracao "
                                  "FROM xelpa_mat.integracao_log")),
            QString::fromUtf8(c.linha));
    }
    // Two kinds of masking meet in one payload: "senha" is hidden by its key, and "a" because its
    // value is the session's token. For this API the message column repeats the reply, cut to the
    // same length.
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_mat.integracao_log WHERE length(json_retorno) = 2000 "
                  "AND length(mensagem_retorno) = 2000 AND json_envio = "
                  "'{\"senha\":\"***\",\"a\":\"***\"}' AND chave = '98100'")),
              1);
    EXPECT_NE(Ponteiro(9811), u"2020-01-01 00:00:00");
    // The route list's reading leaves its pointer; a resource of another API writes nothing.
    f->GravaLogIntegracao(QStringLiteral("obterRotas"), toConsulta, QString(), QStringLiteral("{}"),
                          QString(), QStringLiteral("1"), 200, kApiP);
    // The reading ended with 200 and is logged, yet the pointer of this resource stays where it
    // was.
    EXPECT_EQ(Ponteiro(9812), u"2020-01-01 00:00:00");
    f->GravaLogIntegracao(QStringLiteral("Viagem"), toConsulta, QString(), QStringLiteral("{}"), QString(),
                          QStringLiteral("1"), 200, kApiP);
    // The last round's row and the one for obterRotas. Viagem belongs to the Trafegus API, so
    // under kApiP it is not found and adds none.
    EXPECT_EQ(LinhasDeLog(), 2);
    // Trafegus rows carry the outcome of the operation as their message.
    auto t = Form(kEmpresaT);
    // The outcome has to be set before the row is written. The Pathfind rows above carry the reply
    // in that column instead.
    t->vMsgRetorno = QStringLiteral("Sucesso");
    t->GravaLogIntegracao(QStringLiteral("Viagem"), toInclusao, QStringLiteral("Inserindo viagem"),
                          QStringLiteral(R"({"id":1})"), QStringLiteral("{}"), QStringLiteral("98100"), 201,
                          kApiT);
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT mensagem_retorno FROM xelpa_mat.integracao_log WHERE id_integracao_recurso "
                  "= 9822")),
              u"Sucesso");
}

// Lines have one destination at a time: the console while its widget is visible, otherwise the
// form's own memo. Visibility is tested for each line, so a console opened later gets only what
// follows.
TEST_F(MonitoramentoTest, LinhasVaoParaOConsoleVisivel) {
    auto f = Form(kEmpresaP);
    QWidget console;
    QStringList noConsole;
    f->logConsole = {&console, [&](const QString& t, const QColor& c) {
                         noConsole << t + QLatin1Char('/') + c.name();
                     }};
    // The widget has not been shown yet, so this line goes to the memo in spite of the console
    // being set.
    f->exibirLog(QStringLiteral("escondido"), kCorMonitoramentoProgresso);
    console.show();
    f->exibirLog(QStringLiteral("Buscando veículo"), kCorMonitoramentoProgresso);
    f->exibirLog(QStringLiteral("Veículo OK"), kCorMonitoramentoSucesso);
    // The colour travels with the text: #000000 for progress and #008000 for success.
    EXPECT_EQ(noConsole, (QStringList{QStringLiteral("Buscando veículo/#000000"),
                                      QStringLiteral("Veículo OK/#008000")}));
    EXPECT_EQ(Linhas(*f), QStringList{QStringLiteral("escondido")});
}

TEST_F(MonitoramentoTest, VeiculoPelaPlacaEInconsistenciaSemCommitAlheio) {
    // The plate is looked up without its surrounding blanks and its dash, so " ABC-1D23 " finds
    // the vehicle stored under the plain plate.
    auto f = Form(kEmpresaP);
    EXPECT_EQ(f->localizarVeiculoPlaca(QStringLiteral(" ABC-1D23 "), kEmpresaP, core::Chave(kRomaneio)),
              98701);
    // One query serves for the three counts below. The row has order 0, because the complaint
    // concerns the manifest's vehicle and no single order.
    const QString inconsistencias = QStringLiteral(
        "SELECT count(*) FROM xelpa_ven.retorno_roteirizador_inconsis WHERE placa = 'XYZ9K88' "
        "AND descricao_inconsistencia = 'Veículo não cadastrado.' AND sequencial_pedido = 0 "
        "AND codigo_empresa = 9801 AND sequencial_romaneio = 98100 AND data_importacao IS NOT NULL");
    {
        // Inside the caller's unit: the row is the caller's to commit or not.
        db::UnitOfWork unit(Db());
        EXPECT_THROW(f->localizarVeiculoPlaca(QStringLiteral("XYZ9K88"), kEmpresaP, core::Chave(kRomaneio)),
                     core::EAbort);
        EXPECT_EQ(db::UnitOfWork::Current(Db()), &unit);
        EXPECT_EQ(Conta(inconsistencias), 1);
        unit.Rollback();
    }
    // A count of 1 here would mean that the lookup had committed the caller's work along with its
    // own row.
    EXPECT_EQ(Conta(inconsistencias), 0);
    // On its own it commits its row (the inactive vehicle counts as none).
    EXPECT_THROW(f->localizarVeiculoPlaca(QStringLiteral("XYZ9K88"), kEmpresaP, core::Chave(kRomaneio)),
                 core::EAbort);
    // Without an outer unit the row survives although the call ends in EAbort, so it has to be
    // committed before the throw.
    EXPECT_EQ(Conta(inconsistencias), 1);
    EXPECT_EQ(Linhas(*f).last(), u"Atenção! Veículo não cadastrado, verifique no console de integração");
    // Blanks around the name are ignored, and a real sequence yields a key greater than the empty
    // one.
    EXPECT_GT(TF_IntegracaoMonitoramentoViagens::Sequence(QStringLiteral(" xelpa_mat.sq_integracao_log ")),
              core::Chave());
    try {
        // The whole text is taken as one name, including what follows the semicolon. No sequence
        // is called that, so the error repeats it unchanged.
        TF_IntegracaoMonitoramentoViagens::Sequence(QStringLiteral("xelpa_ven.sq_falta; DROP TABLE x"));
        // Reached only if no exception came; without it the test would pass silently in that case.
        ADD_FAILURE();
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), u"Sequence xelpa_ven.sq_falta; DROP TABLE x não existe!");
    }
}

TEST_F(MonitoramentoTest, AFormaNaTela) {
    auto f = Form(kEmpresaP);
    // One line in each of the three colours, so that the saved picture shows them together.
    f->exibirLog(QStringLiteral("Executando Autenticação"), kCorMonitoramentoProgresso);
    f->exibirLog(QStringLiteral("Token OK"), kCorMonitoramentoSucesso);
    f->exibirLog(kLogin, kCorMonitoramentoFalha);
    // isVisible is false for the children of a window that isn't shown, so show has to come before
    // the checks below.
    f->show();
    EXPECT_EQ(f->DBTextRomaneio->text(), u"98100");
    EXPECT_EQ(f->DBTextMotorista->text(), u"98601");
    EXPECT_EQ(f->DBTextNome->text(), u"JOSE MOTORISTA");
    EXPECT_EQ(f->DBTextPlaca->text(), u"ABC1D23");
    EXPECT_TRUE(f->btn_Envia->isVisible());
    // The load button and the request memo stay hidden for this company even on a shown form,
    // while the ordinary send button can be seen.
    EXPECT_FALSE(f->btn_EnviaCarga->isVisible());
    EXPECT_FALSE(f->mmRequest->isVisible());
    EXPECT_TRUE(testsupport::SavePicture(*f, QStringLiteral("integrations_monitoramento"),
                                         QStringLiteral("monitoramento.png")));
}
