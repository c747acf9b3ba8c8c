// xelpa_edoc_standin: the document-manager stand-in as a program, on 127.0.0.1 only.
//   xelpa_edoc_standin [PORT]     (default 8099; 0 picks a free port)
// Prints "listening 127.0.0.1:PORT" once it accepts connections; stops on SIGINT or SIGTERM.
// One request per connection, answered in order.
#include "edocs/standin/ManagerSimulado.h"
#include "platform/net/HttpPeer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Set from a signal handler and read by the loop in main; volatile sig_atomic_t is the type the
// language allows for that.
volatile std::sig_atomic_t g_parar = 0;

// Only sets the flag: the request in hand is still answered, and main leaves its loop at the next
// check.
void aoSinal(int) {
    g_parar = 1;
}

// A request not fully read, with 5 seconds given to the reader, gets no answer; the caller closes
// fd in either case.
void atende(int fd, edocs::ManagerSimulado& manager) {
    net::RequisicaoRecebida r;
    if (net::LeRequisicao(fd, r, std::chrono::milliseconds(5000)) != net::LeituraRequisicao::Completa)
        return;
    const edocs::RespostaSimulada resposta =
        manager.Atende(r.method, r.target, r.body, r.Header("Host"), r.Header("Cookie"));
    net::EscreveResposta(fd, resposta.status, {{"Content-Type", resposta.tipo}}, resposta.corpo);
}

} // namespace

int main(int argc, char** argv) {
    const int porta = argc > 1 ? std::atoi(argv[1]) : 8099;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int sim = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(porta));
    socklen_t n = sizeof a;
    // getsockname writes the bound address back into a, so that with port 0 the line printed below
    // carries the port the system picked.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        std::perror("xelpa_edoc_standin");
        return 1;
    }
    std::signal(SIGINT, aoSinal);
    std::signal(SIGTERM, aoSinal);
    std::printf("listening 127.0.0.1:%d\n", ntohs(a.sin_port));
    std::fflush(stdout);
    // One manager serves every connection, so an RPS sent in one request is found by later ones
    // until the program ends.
    edocs::ManagerSimulado manager;
    while (!g_parar) {
        pollfd p{fd, POLLIN, 0};
        // The 200 ms limit lets the loop look at g_parar while no client connects; a poll
        // interrupted by a signal also lands here.
        if (::poll(&p, 1, 200) <= 0)
            continue;
        const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            continue;
        atende(c, manager);
        ::close(c);
    }
    ::close(fd);
    return 0;
}
