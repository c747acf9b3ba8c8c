// The HTTP client against loopback peers started by each test: what a request carries, the reply,
// the error kinds a caller must tell apart, and that no credential reaches an error text.
#include "platform/net/Http.h"
#include "support/LoopbackHttp.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testsupport::LoopbackHttpServer;
using testsupport::PeerReply;

namespace {

// The peer hands out its scripted replies in the order they were queued, so the POST must be sent
// before the GET.
TEST(HttpClient, SendsMethodPathHeadersAndBodyAndReadsTheReply) {
    LoopbackHttpServer peer;
    peer.Reply(PeerReply{201, "criado", {{"X-Resposta", "sim"}}, {}, false});
    peer.Reply(200, "lido");

    net::HttpRequest post;
    post.method = "POST";
    post.url = peer.Url() + QStringLiteral("/api/envia?x=1");
    post.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Cookie", "a=b"}};
    // The body is already percent-encoded; the peer must receive the same bytes, with %3D neither
    // decoded nor encoded again.
    post.body = "arquivo=Documento%3Ddfe";
    const net::HttpResponse r = net::Send(post);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "criado");
    // Header lookup ignores case: the peer sent X-Resposta and the test asks for x-resposta.
    EXPECT_EQ(r.Header("x-resposta"), "sim");

    // The method is left unset here, and the peer must then see a GET with an empty body.
    net::HttpRequest get;
    get.url = peer.Url() + QStringLiteral("/api/le");
    EXPECT_EQ(net::Send(get).body, "lido");

    const auto reqs = peer.Requests();
    // An assertion that stops the test, because the lines below index both requests.
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].target, "/api/envia?x=1");
    EXPECT_EQ(reqs[0].Header("Cookie"), "a=b");
    EXPECT_EQ(reqs[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(reqs[0].body, "arquivo=Documento%3Ddfe");
    // An Expect: 100-continue header would let the client hold the body back until the peer agrees
    // to take it.
    EXPECT_TRUE(reqs[0].Header("Expect").isEmpty());
    EXPECT_EQ(reqs[1].method, "GET");
    EXPECT_TRUE(reqs[1].body.isEmpty());
}

// Each failure has its kind; the text names the peer by scheme, host and port only, so the user
// and password of the address, its query and the request's cookie never appear in it.
TEST(HttpClient, FailuresAreToldApartAndCarryNoCredential) {
    LoopbackHttpServer peer;
    const QString hostPorta = QStringLiteral("127.0.0.1:%1").arg(peer.Port());
    const QString segredo = QStringLiteral("s3gr3d0");
    struct Caso {
        const char* nome;
        // Runs after the loop has filled in a valid request, so each case changes only what makes
        // it fail. Cases that need an answer also queue it here; the others leave nothing in the
        // queue for the next case to receive.
        std::function<void(net::HttpRequest&)> prepara;
        net::HttpErrorKind kind;
        QString naMensagem;
    };
    const Caso casos[] = {
        {"refused",
         [&](net::HttpRequest& q) {
             // The first arg call replaces both %1 marks, so the secret stands as password and as
             // query value; the second puts the closed port in %2.
             q.url = QStringLiteral("http://usuario:%1@127.0.0.1:%2/x?senha=%1")
                         .arg(segredo)
                         .arg(LoopbackHttpServer::ClosedPort());
         },
         net::HttpErrorKind::Refused, QStringLiteral("Conexão recusada")},
        {"timeout",
         [&](net::HttpRequest& q) {
             // The reply is held for 3 s while the request allows 300 ms in total, so the time
             // limit ends it well before the peer answers.
             peer.Reply(PeerReply{200, "tarde", {}, 3s, false});
             q.timeout = 300ms;
         },
         net::HttpErrorKind::Timeout, QStringLiteral("Tempo esgotado")},
        {"status",
         [&](net::HttpRequest& q) {
             (void)q;
             // The reply body repeats the secret, so the check below also fails if the error text
             // quotes what the server answered.
             peer.Reply(500, "erro interno com " + segredo.toUtf8());
         },
         net::HttpErrorKind::Status, QStringLiteral("estado HTTP 500")},
        {"tls",
         [&](net::HttpRequest& q) { q.url.replace(QStringLiteral("http://"), QStringLiteral("https://")); },
         net::HttpErrorKind::Tls, QStringLiteral("conexão segura")},
        {"hang up",
         [&](net::HttpRequest& q) {
             (void)q;
             // The last flag makes the peer hang up instead of answering, which must be told apart
             // from a refused connection and from a timeout.
             peer.Reply(PeerReply{200, {}, {}, {}, true});
         },
         net::HttpErrorKind::Transport, QStringLiteral("Falha na comunicação")},
        {"not http", [&](net::HttpRequest& q) { q.url = QStringLiteral("file:///etc/passwd"); },
         net::HttpErrorKind::InvalidRequest, QStringLiteral("Endereço inválido")},
        {"header injection",
         [&](net::HttpRequest& q) {
             // The line break inside the value would end the Cookie header and start a second one,
             // X-Outro, so the whole request has to be refused.
             q.headers = {{"Cookie", "a=" + segredo.toUtf8() + "\r\nX-Outro: 1"}};
         },
         net::HttpErrorKind::InvalidRequest, QStringLiteral("Cabeçalho inválido")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        net::HttpRequest q;
        q.url = QStringLiteral("http://usuario:%1@%2/caminho?senha=%1").arg(segredo, hostPorta);
        q.headers = {{"Cookie", "senha=" + segredo.toUtf8()}};
        q.connectTimeout = 2s;
        q.timeout = 5s;
        c.prepara(q);
        // The peer's count runs across all cases, so only the difference from this point tells
        // whether this case reached it.
        const int antes = peer.RequestCount();
        try {
            net::Send(q);
            ADD_FAILURE() << "no error";
        } catch (const net::HttpError& e) {
            EXPECT_EQ(e.Kind(), c.kind) << e.what();
            EXPECT_TRUE(e.Message().contains(c.naMensagem)) << e.what();
            EXPECT_FALSE(e.Message().contains(segredo)) << e.what();
            EXPECT_FALSE(e.Message().contains(QStringLiteral("usuario"))) << e.what();
            // Only this kind has a status to read. Its text must still name host and port, so
            // removing the credentials may not remove the whole address.
            if (c.kind == net::HttpErrorKind::Status) {
                EXPECT_EQ(e.Status(), 500);
                EXPECT_TRUE(e.Message().contains(hostPorta)) << e.what();
            }
        }
        if (c.kind == net::HttpErrorKind::InvalidRequest) {
            EXPECT_EQ(peer.RequestCount(), antes) << "refused before sending";
        }
    }
}

TEST(HttpClient, StatusIsNotAnErrorWhenTheCallerReadsIt) {
    LoopbackHttpServer peer;
    peer.Reply(404, "nada");
    net::HttpRequest q;
    q.url = peer.Url();
    // With this off, a 404 comes back as an ordinary response with its body, where the default
    // would throw an HttpError of kind Status.
    q.statusIsError = false;
    const auto r = net::Send(q);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "nada");
}

TEST(HttpClient, RedirectsAreFollowedOnlyWhenAsked) {
    LoopbackHttpServer peer;
    const QByteArray destino = peer.Url().toUtf8() + "/destino";
    for (const bool segue : {false, true}) {
        SCOPED_TRACE(segue);
        // Both rounds queue a 302 and a 200. When following, one Send uses both and the count
        // grows by 2; otherwise it returns the 302 itself, without an error, and the count grows
        // by 1.
        peer.Reply(PeerReply{302, {}, {{"Location", destino}}, {}, false});
        peer.Reply(200, "chegou");
        net::HttpRequest q;
        q.url = peer.Url() + QStringLiteral("/origem");
        q.followRedirects = segue;
        const int antes = peer.RequestCount();
        const auto r = net::Send(q);
        EXPECT_EQ(r.status, segue ? 200 : 302);
        EXPECT_EQ(peer.RequestCount() - antes, segue ? 2 : 1);
        // Without this the next round would receive the old 200 first and never see its own 302.
        if (!segue)
            net::Send(q); // takes the scripted 200 left over
    }
}

TEST(HttpClient, TheWaitHookRunsWhileTheReplyIsSlow) {
    LoopbackHttpServer peer;
    peer.Reply(PeerReply{200, "ok", {}, 400ms, false});
    int chamadas = 0;
    net::HttpRequest q;
    q.url = peer.Url();
    q.onWait = [&] {
        ++chamadas;
    };
    EXPECT_EQ(net::Send(q).body, "ok");
    // A 400 ms wait at that pace gives about 8 calls; asking for 4 leaves room for a slow machine.
    EXPECT_GE(chamadas, 4); // about every 50 ms
}

} // namespace
