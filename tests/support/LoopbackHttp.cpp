/*
 * Runs a small HTTP server inside the test process. One thread accepts connections and starts a
 * worker for each, which reads the request, has next() record it and pick the reply, then waits,
 * hangs up or answers. One mutex guards the stop flag, the script, the handler, the recorded
 * requests and the worker list. The destructor raises the flag, wakes delayed replies and joins
 * every thread before it closes the listening socket.
 */
#include "support/LoopbackHttp.h"

#include "platform/net/HttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// A socket bound to 127.0.0.1 on a free port; returns the descriptor and the port.
std::pair<int, int> abreLocal() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back which one it was. The
    // caller owns the returned descriptor.
    a.sin_port = 0;
    socklen_t n = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    return {fd, ntohs(a.sin_port)};
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    auto [fd, port] = abreLocal();
    // Listening starts before the constructor returns, so a client may connect at once: the
    // connection waits in the backlog until the thread accepts it. If this throws, the destructor
    // will not run, hence the close here.
    if (::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("listen");
    }
    m_listen = fd;
    m_port = port;
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The accepting thread ends first, so m_workers can no longer grow while it is walked. The
    // mutex is free by now, because workers need it to finish.
    m_thread.join();
    for (std::thread& t : m_workers)
        t.join();
    ::close(m_listen);
}

QString LoopbackHttpServer::Url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void LoopbackHttpServer::Reply(PeerReply reply) {
    std::lock_guard lock(m_mutex);
    m_script.push_back(std::move(reply));
}

void LoopbackHttpServer::Reply(int status, const QByteArray& body) {
    // The other overload takes the lock; taking it here as well would deadlock.
    Reply(PeerReply{status, body, {}, {}, false});
}

void LoopbackHttpServer::Handle(std::function<PeerReply(const PeerRequest&)> handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

QList<PeerRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int LoopbackHttpServer::RequestCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_requests.size());
}

int LoopbackHttpServer::ClosedPort() {
    auto [fd, port] = abreLocal();
    ::close(fd); // bound but never listening, then released: nobody accepts there
    return port;
}

// Recording and choosing happen under one lock, so the order of the recorded requests is the order
// in which replies were handed out. The handler also runs under that lock: it must not call Reply,
// Handle, Requests or RequestCount on this server.
PeerReply LoopbackHttpServer::next(const PeerRequest& r) {
    std::lock_guard lock(m_mutex);
    m_requests.append(r);
    if (m_handler)
        return m_handler(r);
    if (m_script.empty())
        return Default;
    PeerReply reply = std::move(m_script.front());
    m_script.pop_front();
    return reply;
}

void LoopbackHttpServer::serve() {
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
        }
        pollfd p{m_listen, POLLIN, 0};
        // The 50 ms limit bounds how long a stop goes unnoticed; a blocking accept would hold up
        // the destructor's join.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Each connection answers on its own thread: a delayed reply holds up no other request.
        std::lock_guard lock(m_mutex);
        // The worker closes the descriptor here, so answer() can return from any point without
        // doing so. Finished threads stay in the list until the destructor joins them.
        m_workers.emplace_back([this, fd] {
            answer(fd);
            ::close(fd);
        });
    }
}

void LoopbackHttpServer::answer(int fd) {
    // Gives up after 5 s of silence.
    net::RequisicaoRecebida recebida;
    const net::LeituraRequisicao leitura = net::LeRequisicao(fd, recebida, std::chrono::milliseconds(5000));
    if (leitura == net::LeituraRequisicao::Silencio)
        return;
    PeerRequest r;
    r.raw = recebida.raw;
    if (leitura == net::LeituraRequisicao::Handshake) {
        // A secure handshake reaches a plain peer: recorded, answered in plain text.
        r.method = "TLS";
        // The chosen reply is dropped, so a handshake also uses up one entry of the script.
        next(r);
        static const char kPlano[] = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n";
        (void)::send(fd, kPlano, sizeof kPlano - 1, MSG_NOSIGNAL);
        return;
    }
    r.method = recebida.method;
    r.target = recebida.target;
    r.headers = recebida.headers;
    r.body = recebida.body;
    const PeerReply reply = next(r);
    if (reply.delay.count() > 0) {
        std::unique_lock lock(m_mutex);
        // The wait releases the mutex, so other requests go on. A reply delayed by 10 s ends as
        // soon as the server is destroyed, and its connection closes without an answer.
        m_wake.wait_for(lock, reply.delay, [this] { return m_stop; });
        if (m_stop)
            return;
    }
    if (reply.hangUp)
        return;
    net::EscreveResposta(fd, reply.status, reply.headers, reply.body);
}

} // namespace testsupport
