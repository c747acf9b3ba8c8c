#pragma once
// The serving side of one HTTP/1.1 exchange on a connected socket, for the local stand-ins of
// outside services (the test peers, the document-manager stand-in): read one request, write one
// reply and close. Plain HTTP only; one request per connection.

#include "platform/net/Http.h"

#include <QByteArray>
#include <QList>
#include <chrono>

namespace net {

struct RequisicaoRecebida {
    QByteArray method;
    QByteArray target; // path and query, as sent
    QList<HttpHeader> headers;
    QByteArray body;
    QByteArray raw; // everything received

    QByteArray Header(const QByteArray& name) const { return HeaderValue(headers, name); }
};

enum class LeituraRequisicao {
    Completa,  // head and as much body as Content-Length says
    Silencio,  // the peer went quiet, closed or sent too much before the request was whole
    Handshake, // a TLS handshake reached a plain peer (raw holds what came)
};

// Reads one request; gives up after `silencio` without data.
LeituraRequisicao LeRequisicao(int fd, RequisicaoRecebida& r, std::chrono::milliseconds silencio);

// Writes "HTTP/1.1 status reason", Content-Length, Connection: close, the headers and the body.
void EscreveResposta(int fd, int status, const QList<HttpHeader>& headers, const QByteArray& body);

} // namespace net
