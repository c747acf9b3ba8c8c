// xelpa_edoc_standin: the document-manager stand-in as a program, on 127.0.0.1 only.
//   xelpa_edoc_standin [PORT]     (default 8099; 0 picks a free port)
// Prints "listening 127.0.0.1:PORT" once it accepts connections; stops on SIGINT or SIGTERM.
// One request per connection, answered in order.
#include "edocs/standin/ManagerSimulado.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_parar = 0;

void aoSinal(int) {
    g_parar = 1;
}

QByteArray cabecalho(const QList<QByteArray>& linhas, const QByteArray& nome) {
    for (const QByteArray& l : linhas) {
        const qsizetype i = l.indexOf(':');
        if (i > 0 && l.left(i).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return l.mid(i + 1).trimmed();
    }
    return {};
}

void atende(int fd, edocs::ManagerSimulado& manager) {
    QByteArray dados;
    qsizetype fim = -1;
    qsizetype tamanho = 0;
    while (fim < 0 || dados.size() < fim + 4 + tamanho) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return;
        char buf[8192];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        dados.append(buf, n);
        if (dados.size() > 32 * 1024 * 1024)
            return;
        if (fim < 0 && (fim = dados.indexOf("\r\n\r\n")) >= 0)
            tamanho = cabecalho(dados.left(fim).split('\n'), "Content-Length").toLongLong();
    }
    const QList<QByteArray> linhas = dados.left(fim).split('\n');
    const QList<QByteArray> pedido = linhas.value(0).trimmed().split(' ');
    const edocs::RespostaSimulada r =
        manager.Atende(pedido.value(0), pedido.value(1), dados.mid(fim + 4, tamanho),
                       cabecalho(linhas, "Host"), cabecalho(linhas, "Cookie"));
    QByteArray saida = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Erro") +
                       "\r\nContent-Type: " + r.tipo +
                       "\r\nContent-Length: " + QByteArray::number(r.corpo.size()) +
                       "\r\nConnection: close\r\n\r\n" + r.corpo;
    for (qsizetype enviado = 0; enviado < saida.size();) {
        const ssize_t n =
            ::send(fd, saida.constData() + enviado, size_t(saida.size() - enviado), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        enviado += n;
    }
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
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        std::perror("xelpa_edoc_standin");
        return 1;
    }
    std::signal(SIGINT, aoSinal);
    std::signal(SIGTERM, aoSinal);
    std::printf("listening 127.0.0.1:%d\n", ntohs(a.sin_port));
    std::fflush(stdout);
    edocs::ManagerSimulado manager;
    while (!g_parar) {
        pollfd p{fd, POLLIN, 0};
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
