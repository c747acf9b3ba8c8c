// The integration connection: its JSON requests against a loopback peer, the reply convention and
// the integration log with its series.
#include "IntegracaoFixture.h"

#include "integrations/Conexao.h"
#include "integrations/IntegracaoLog.h"

#include <gtest/gtest.h>

using namespace integrations;
using integracoes_teste::IntegracaoTest;
using integracoes_teste::kSenha;
using integracoes_teste::kServico;

namespace {

// Expected both as the exception's text and in the log's message column, so it has to match
// character for character.
const QString kForaDoPadrao = QStringLiteral("Atenção Json fora do padrão esperado pelo Tramonel ERP! Campos "
                                             "esperados: status e message, por favor verifique!");

// Builds the same document on each call, so a test can compare the body received with a fresh
// copy. The accented text makes a wrong encoding of the body visible.
Json documento() {
    Json j =
        RetornaHeadJson(QStringLiteral("Reclassificacao"), QStringLiteral("insert"), QStringLiteral("7"));
    j["dados"] = {{"texto", "ação"}};
    return j;
}

// RequestJson with "N" as the webhook calls it; `raised` gets the failure's text.
QString pede(TConexao& c, const QString& chave, const QString& metodo, int& status, QString& raised,
             const QString& retorno = QStringLiteral("N")) {
    // Only core::Exception is turned into text; anything else escapes and fails the test. On
    // success `raised` is left alone, so a caller that reuses it after a failure must clear it
    // first.
    try {
        return c.RequestJson(QStringLiteral("TramonelWebhooks"), QStringLiteral("I"), kServico, chave,
                             documento(), status, metodo, retorno);
    } catch (const core::Exception& e) {
        raised = e.Message();
        return {};
    }
}

} // namespace

TEST(IntegracaoTextos, ObjetoDeErroOperacoesECabecalho) {
    // The errorCode is the fixed text "404" whatever the failure, and quotes in the message are
    // escaped, so the result stays valid JSON.
    EXPECT_EQ(RetornaJsonErro(QStringLiteral("falhou \"x\"")),
              u"{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"falhou \\\"x\\\"\"}");
    const struct {
        const char* operacao;
        const char16_t* palavra;
        // Lower case is accepted. Unknown and empty codes fall back to PATCH and "update". The two
        // mappings differ for "G": it has a word of its own, but is still "update" in the
        // document.
        const char16_t* retorno;
    } casos[] = {{"I", u"INCLUSÃO", u"insert"}, {"u", u"ALTERAÇÃO", u"update"}, {"D", u"EXCLUSÃO", u"delete"},
                 {"G", u"CONSULTA", u"update"}, {"X", u"PATCH", u"update"},     {"", u"PATCH", u"update"}};
    for (const auto& c : casos) {
        EXPECT_EQ(CodigoOperacao(QString::fromLatin1(c.operacao)), QString::fromUtf16(c.palavra))
            << c.operacao;
        EXPECT_EQ(RetornaOperacao(QString::fromLatin1(c.operacao)), QString::fromUtf16(c.retorno))
            << c.operacao;
    }
    // The id is written as a number, without quotes.
    EXPECT_EQ(RetornaHeadJson(QStringLiteral("Doc"), QStringLiteral("insert"), QStringLiteral("123")).dump(),
              R"({"documento":"Doc","operacao":"insert","id_integracao":123})");
    // An id that is not a number becomes 0 instead of failing.
    EXPECT_EQ(RetornaHeadJson(QStringLiteral("Doc"), QStringLiteral("delete"), QStringLiteral("abc")).dump(),
              R"({"documento":"Doc","operacao":"delete","id_integracao":0})");
}

TEST(IntegracaoTextos, SituacaoPorStatus) {
    const struct {
        int status;
        const char16_t* situacao;
        const char16_t* ultima;
        int pendente;
    } casos[] = {
        {200, u"Integração Concluida", u"Integração OK", 0},
        {299, u"Integração Concluida", u"Integração OK", 0},
        {300, u"Integração Pendente (Cliente)", u"Integração com pendências", 1},
        {414, u"Integração Pendente (Cliente)", u"Integração com pendências", 1},
        {415, u"ERRO DESCONHECIDO", u"Integração com pendências", 1},
        {450, u"ERRO DESCONHECIDO", u"Integração com pendências", 1},
        {500, u"Integração Pendente (Servidor)", u"Integração com pendências", 1},
        {511, u"Integração Pendente (Servidor)", u"Integração com pendências", 1},
        {512, u"ERRO DESCONHECIDO", u"Integração com pendências", 1},
        {199, u"ERRO DESCONHECIDO", u"Integração com pendências", 1},
        {10061, u"Conexão Recusada (Servidor não está online)", u"Não Houve Integração", 1},
    };
    for (const auto& c : casos) {
        const SituacaoIntegracao s = SituacaoDoStatus(c.status);
        EXPECT_EQ(s.situacao, QString::fromUtf16(c.situacao)) << c.status;
        EXPECT_EQ(s.ultimaMensagem, QString::fromUtf16(c.ultima)) << c.status;
        EXPECT_EQ(s.pendente, c.pendente) << c.status;
    }
}

TEST(IntegracaoTextos, SegredosMascarados) {
    // Fields are masked by name, whatever the case and also inside nested arrays; the other values
    // and the key order stay.
    EXPECT_EQ(
        MascaraSegredos(QStringLiteral(R"({"a":1,"Senha":"x1","dados":[{"access_token":"t9","nome":"n"}]})")),
        u"{\"a\":1,\"Senha\":\"***\",\"dados\":[{\"access_token\":\"***\",\"nome\":\"n\"}]}");
    // Text that is not JSON has no field names, so the secrets to hide are passed as values and
    // replaced wherever they occur.
    EXPECT_EQ(MascaraSegredos(QStringLiteral("erro: chave abc123 recusada"), {QStringLiteral("abc123")}),
              u"erro: chave *** recusada");
    EXPECT_EQ(MascaraSegredos(QStringLiteral("OK")), u"OK");
}

TEST_F(IntegracaoTest, EnderecoComUmaOuDuasBarrasAutenticacaoECabecalhos) {
    // The configured address is joined to the service path as it stands: a second slash is not
    // removed and shows up in the target.
    for (const char* barras : {"/", "//"}) {
        Sql(QStringLiteral("UPDATE xelpa_mat.integracao_api SET url = '%1%2'")
                .arg(peer.Url(), QLatin1String(barras)));
        peer.Reply(200, R"({"status":"OK","message":"feito"})");
        TConexao c;
        int status = 0;
        QString raised;
        EXPECT_EQ(pede(c, QStringLiteral("7"), QStringLiteral("I"), status, raised), u"OK");
        EXPECT_TRUE(raised.isEmpty()) << raised.toStdString();
        EXPECT_EQ(status, 200);
    }
    const auto pedidos = peer.Requests();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].target, "/" + kServico.toUtf8());
    EXPECT_EQ(pedidos[1].target, "//" + kServico.toUtf8());
    const auto& p = pedidos[0];
    EXPECT_EQ(p.method, "POST");
    // The stored user and password have blanks around them; the encoded header must not.
    EXPECT_EQ(p.Header("Authorization"), "Basic " + ("usuario.api:" + kSenha.toUtf8()).toBase64());
    EXPECT_EQ(p.Header("Content-Type"), "application/json");
    EXPECT_EQ(p.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    // The body is the document's compact dump, byte for byte.
    EXPECT_EQ(QString::fromUtf8(p.body), QString::fromStdString(documento().dump()));
    for (const auto& l : Log()) {
        EXPECT_FALSE(l.envio.contains(kSenha));
        EXPECT_EQ(l.situacao, u"Integração Concluida");
    }
}

TEST_F(IntegracaoTest, ConvencaoDasRespostas) {
    TConexao c;
    int status = 0;
    QString raised;

    // "mensagem" becomes "message": the result is "OK" and the log keeps the renamed key.
    peer.Reply(200, R"({"status":"OK","mensagem":"gravado"})");
    EXPECT_EQ(pede(c, QStringLiteral("1"), QStringLiteral("I"), status, raised), u"OK");
    // Each Log call reads the table again, so the row numbers below count from the start of this
    // test.
    ASSERT_EQ(Log().size(), 1);
    EXPECT_EQ(Log()[0].retorno, u"{\"status\":\"OK\",\"message\":\"gravado\"}");

    // Any other value than "N" gives the whole reply.
    peer.Reply(200, R"({"status":"OK","message":"x"})");
    EXPECT_EQ(pede(c, QStringLiteral("1"), QStringLiteral("I"), status, raised, QStringLiteral("S")),
              u"{\"status\":\"OK\",\"message\":\"x\"}");

    // A refusal: the reply's row (200), then the failure's row (404, the error object), and a raise.
    peer.Reply(200, R"({"status":"Erro","message":"produto inexistente"})");
    EXPECT_EQ(pede(c, QStringLiteral("2"), QStringLiteral("I"), status, raised), u"");
    EXPECT_EQ(raised, u"produto inexistente");
    auto log = Log();
    // One row from each of the two calls before, and two from this refusal.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[2].situacao, u"Integração Concluida");
    EXPECT_EQ(log[3].situacao, u"Integração Pendente (Cliente)");
    EXPECT_EQ(log[3].retorno, RetornaJsonErro(QStringLiteral("produto inexistente")));
    // When the failure's row has no separate message, the error object fills both columns.
    EXPECT_EQ(log[3].mensagem, log[3].retorno);

    // A bare OK: the format message, logged as 404 with the reply kept and the message as override.
    raised.clear();
    peer.Reply(200, "OK");
    pede(c, QStringLiteral("3"), QStringLiteral("I"), status, raised);
    EXPECT_EQ(raised, kForaDoPadrao);
    log = Log();
    // Unlike the refusal, this adds a single row: the reply could not be read, so there is no
    // success row before it.
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[4].situacao, u"Integração Pendente (Cliente)");
    EXPECT_EQ(log[4].retorno, u"OK");
    EXPECT_EQ(log[4].mensagem, kForaDoPadrao);
}

TEST_F(IntegracaoTest, StatusDeErroVoltaSemExcecao) {
    TConexao c;
    int status = 0;
    QString raised;
    // With an empty body the text is made from the status, "403 : Permissão negada"; any body that
    // is there is returned unchanged, as the next two replies show.
    peer.Reply(403, "");
    EXPECT_EQ(pede(c, QStringLiteral("4"), QStringLiteral("I"), status, raised),
              RetornaJsonErro(QStringLiteral("403 : Permissão negada")));
    EXPECT_TRUE(raised.isEmpty());
    EXPECT_EQ(status, 403);
    peer.Reply(403, "sem acesso");
    EXPECT_EQ(pede(c, QStringLiteral("4"), QStringLiteral("I"), status, raised), u"sem acesso");
    peer.Reply(450, R"({"erro":"x"})");
    EXPECT_EQ(pede(c, QStringLiteral("4"), QStringLiteral("I"), status, raised), u"{\"erro\":\"x\"}");
    EXPECT_TRUE(raised.isEmpty());
    const auto log = Log();
    // All three calls share the word for an insertion and the key 4, so they form one series, and
    // only its newest row is checked as pending.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].situacao, u"Integração Pendente (Cliente)");
    EXPECT_EQ(log[0].pendente, 0); // resolved by the next call of the series
    EXPECT_EQ(log[2].situacao, u"ERRO DESCONHECIDO");
    EXPECT_EQ(log[2].pendente, 1);
}

TEST_F(IntegracaoTest, ConexaoRecusadaLogada10061ELevantada) {
    // Points the API at a port where nobody listens, so the failure comes from the socket and no
    // HTTP status exists.
    Sql(QStringLiteral("UPDATE xelpa_mat.integracao_api SET url = 'http://127.0.0.1:%1'")
            .arg(testsupport::LoopbackHttpServer::ClosedPort()));
    TConexao c;
    int status = -1;
    QString raised;
    pede(c, QStringLiteral("5"), QStringLiteral("I"), status, raised);
    EXPECT_FALSE(raised.isEmpty());
    // The output status is not written when no reply arrived, so a caller must not read it after
    // the exception.
    EXPECT_EQ(status, -1);
    const auto log = Log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].situacao, u"Conexão Recusada (Servidor não está online)");
    // The log keeps the same text that was raised, wrapped in the error object.
    EXPECT_EQ(log[0].retorno, RetornaJsonErro(raised));
    EXPECT_EQ(UltimaMensagem(), u"Não Houve Integração");
}

TEST_F(IntegracaoTest, SemApiExataNadaEnviadoNemLogado) {
    // The name now only contains the expected one. The lookups of a resource still find it, and
    // ignore the case of the resource name, while the request itself needs the exact name.
    Sql(QStringLiteral("UPDATE xelpa_mat.integracao_api SET nome = 'XTramonelWebhooksX'"));
    TConexao c;
    EXPECT_TRUE(c.RecursoHabilitado(QStringLiteral("TramonelWebhooks"), QStringLiteral("reclassificacao")));
    EXPECT_EQ(c.RetornaNomeServico(QStringLiteral("TramonelWebhooks"), QStringLiteral("Reclassificacao")),
              kServico);
    // A resource that is not registered gives back the name that was asked for.
    EXPECT_EQ(c.RetornaNomeServico(QStringLiteral("TramonelWebhooks"), QStringLiteral("Outro")), u"Outro");
    int status = 0;
    QString raised;
    // The missing address comes back as a returned error object: no exception, no request and no
    // log row.
    EXPECT_EQ(pede(c, QStringLiteral("6"), QStringLiteral("I"), status, raised),
              RetornaJsonErro(QStringLiteral("URL API não informado.")));
    EXPECT_TRUE(raised.isEmpty());
    EXPECT_EQ(peer.RequestCount(), 0);
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(IntegracaoTest, SerieResolvidaPorChamadaPosterior) {
    TConexao c;
    int status = 0;
    QString raised;
    // Opens a series with the word for an insertion and the key 7.
    peer.Reply(500, "falha interna");
    pede(c, QStringLiteral("7"), QStringLiteral("I"), status, raised);
    auto log = Log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].situacao, u"Integração Pendente (Servidor)");
    EXPECT_EQ(log[0].pendente, 1);
    EXPECT_EQ(UltimaMensagem(), u"Integração com pendências");

    // A success of the same word and key resolves it and leaves the resource's stamp alone.
    peer.Reply(200, R"({"status":"OK","message":"ok"})");
    pede(c, QStringLiteral("7"), QStringLiteral("I"), status, raised);
    log = Log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].pendente, 0);
    // The older row points to the row that resolved it.
    EXPECT_EQ(log[0].resolvidaPor, log[1].id);
    EXPECT_EQ(log[1].situacao, u"Integração Concluida");
    EXPECT_EQ(log[1].pendente, 0);
    // The resource keeps the message of the failure even though the series is now resolved: a call
    // that resolves earlier rows does not stamp it.
    EXPECT_EQ(UltimaMensagem(), u"Integração com pendências");

    // Another word for the same key, and another key, resolve nothing and stamp the resource.
    peer.Reply(500, "x");
    // Row 2 is a new pending failure that the next two calls must leave alone.
    pede(c, QStringLiteral("7"), QStringLiteral("I"), status, raised);
    peer.Reply(200, R"({"status":"OK","message":"ok"})");
    pede(c, QStringLiteral("7"), QStringLiteral("D"), status, raised);
    log = Log();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[2].pendente, 1);
    EXPECT_EQ(log[3].identificador, u"EXCLUSÃO");
    // The deletion resolved nothing, so this time the resource was stamped with its result.
    EXPECT_EQ(UltimaMensagem(), u"Integração OK");
    peer.Reply(200, R"({"status":"OK","message":"ok"})");
    pede(c, QStringLiteral("8"), QStringLiteral("I"), status, raised);
    // Same word but key 8: the pending row of key 7 stays open.
    EXPECT_EQ(Log()[2].pendente, 1);
}

TEST_F(IntegracaoTest, ServicoSemRecursoNaoLogaESegredosDaRespostaMascarados) {
    TConexao c;
    int status = 0;
    peer.Reply(200, R"({"status":"OK","message":"ok"})");
    Json j = {{"token", "tk-123456"}};
    // No resource is registered for this path. The request is still sent and its answer used, but
    // there is no log row.
    EXPECT_EQ(c.RequestJson(QStringLiteral("TramonelWebhooks"), QStringLiteral("I"),
                            QStringLiteral("outro/caminho"), QStringLiteral("9"), j, status,
                            QStringLiteral("I"), QStringLiteral("N")),
              u"OK");
    EXPECT_TRUE(Log().isEmpty());

    // The reply repeats the API's password inside a free text and carries a token field, so both
    // kinds of masking are needed.
    peer.Reply(
        200,
        QStringLiteral(R"({"status":"OK","message":"senha %1 aceita","token":"tk-9"})").arg(kSenha).toUtf8());
    c.RequestJson(QStringLiteral("TramonelWebhooks"), QStringLiteral("I"), kServico, QStringLiteral("9"), j,
                  status, QStringLiteral("I"), QStringLiteral("N"));
    const auto log = Log();
    ASSERT_EQ(log.size(), 1);
    // What was sent is masked by field name, though only in the log.
    EXPECT_EQ(log[0].envio, u"{\"token\":\"***\"}");
    EXPECT_FALSE(log[0].retorno.contains(kSenha));
    EXPECT_FALSE(log[0].retorno.contains(QLatin1String("tk-9")));
    // The message column is filled apart from the reply and has to be masked as well.
    EXPECT_FALSE(log[0].mensagem.contains(kSenha));
}
