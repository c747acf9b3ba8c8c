/*
 * Serves one HTTP/1.1 exchange over a connected socket that stays open for the caller.
 * LeRequisicao gathers bytes until the head and the declared body are in, then splits them into
 * the request's fields. EscreveResposta builds the reply as one buffer and sends it, giving up
 * without a report when the peer is gone.
 */
#include "platform/net/HttpPeer.h"

#include <poll.h>
#include <sys/socket.h>

namespace net {

namespace {

QByteArray razao(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

constexpr qsizetype kMaximo = 64 * 1024 * 1024;

} // namespace

LeituraRequisicao LeRequisicao(int fd, RequisicaoRecebida& r, std::chrono::milliseconds silencio) {
    QByteArray& dados = r.raw;
    qsizetype fimCabecalho = -1;
    qsizetype tamanho = 0;
    // Until the blank line is found the first test keeps the loop going. After that the total is
    // known: a head of 100 bytes with Content-Length 20 needs 100 + 4 + 20 = 124 bytes.
    while (fimCabecalho < 0 || dados.size() < fimCabecalho + 4 + tamanho) {
        pollfd p{fd, POLLIN, 0};
        // The wait starts afresh for each chunk, so `silencio` limits the gap between chunks and
        // not the whole read.
        if (::poll(&p, 1, static_cast<int>(silencio.count())) <= 0)
            return LeituraRequisicao::Silencio;
        char buf[8192];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0 || dados.size() + n > kMaximo)
            return LeituraRequisicao::Silencio;
        dados.append(buf, n);
        // A TLS handshake record starts with byte 0x16, which no HTTP method does.
        if (static_cast<unsigned char>(dados[0]) == 0x16)
            return LeituraRequisicao::Handshake;
        if (fimCabecalho < 0 && (fimCabecalho = dados.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> linhas = dados.left(fimCabecalho).split('\n');
            const QList<QByteArray> inicio = linhas.value(0).trimmed().split(' ');
            r.method = inicio.value(0);
            r.target = inicio.value(1);
            for (qsizetype i = 1; i < linhas.size(); ++i) {
                const QByteArray l = linhas[i].trimmed();
                const qsizetype dois = l.indexOf(':');
                if (dois > 0)
                    r.headers.append({l.left(dois).trimmed(), l.mid(dois + 1).trimmed()});
            }
            // A missing or non-numeric length reads as 0 and a negative one is raised to 0, so the
            // body is then empty.
            tamanho = std::max<qsizetype>(0, r.Header("Content-Length").toLongLong());
        }
    }
    r.body = dados.mid(fimCabecalho + 4, tamanho);
    return LeituraRequisicao::Completa;
}

void EscreveResposta(int fd, int status, const QList<HttpHeader>& headers, const QByteArray& body) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + razao(status) + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [n, v] : headers)
        out += n + ": " + v + "\r\n";
    out += "\r\n" + body;
    qsizetype enviado = 0;
    // send may take only part of the buffer, so each round goes on from `enviado`. MSG_NOSIGNAL
    // turns a closed peer into an error return instead of a SIGPIPE that would end the process.
    while (enviado < out.size()) {
        const ssize_t n =
            ::send(fd, out.constData() + enviado, static_cast<size_t>(out.size() - enviado), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        enviado += n;
    }
}

} // namespace net
