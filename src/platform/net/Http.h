#pragma once
// HTTP(S) client over libcurl for the outside services: one blocking request at a time per call,
// timeouts always set, TLS peer and host verified, redirects followed only when asked. Failures
// are HttpError, which tells a refused connection, a timeout, a TLS failure and an HTTP error
// status apart. Error texts name only the scheme, host and port of the address: never its user
// information, path, query, headers or body, so no credential reaches a message or a log.

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <functional>

namespace net {

using HttpHeader = QPair<QByteArray, QByteArray>;

// The value of the first header of the name in the list (case-insensitive); empty when absent.
QByteArray HeaderValue(const QList<HttpHeader>& headers, const QByteArray& name);

struct HttpRequest {
    QByteArray method = "GET";
    QString url;
    QList<HttpHeader> headers;
    QByteArray body;
    std::chrono::milliseconds connectTimeout{10000};
    // The whole exchange, connection included.
    std::chrono::milliseconds timeout{30000};
    bool followRedirects = false;
    // A reply status of 400 or more raises HttpError (kind Status) unless this is false.
    bool statusIsError = true;
    // Extra trusted certificate authorities (a PEM file) besides the system's.
    QString caFile;
    // Called now and then while the request waits (at most every 50 ms), on the calling thread:
    // a screen repaints from here. It must not throw.
    std::function<void()> onWait;
};

struct HttpResponse {
    int status = 0;
    QList<HttpHeader> headers;
    QByteArray body;

    // The first header of the name (case-insensitive); empty when absent.
    QByteArray Header(const QByteArray& name) const { return HeaderValue(headers, name); }
};

enum class HttpErrorKind {
    InvalidRequest, // not an http or https address, or a header with a line break
    Resolve,        // the host name is unknown
    Refused,        // nobody accepts connections there
    Timeout,        // connection or exchange took longer than allowed
    Tls,            // the secure channel failed (certificate, handshake)
    Status,         // the peer answered with an error status
    Transport,      // any other failure on the way (connection dropped, bad reply)
};

class HttpError : public core::Exception {
public:
    HttpError(HttpErrorKind kind, QString message, int status = 0, QByteArray body = {})
        : core::Exception(std::move(message))
        , m_kind(kind)
        , m_status(status)
        , m_body(std::move(body)) {}
    HttpErrorKind Kind() const { return m_kind; }
    // The reply's status and body for kind Status.
    int Status() const { return m_status; }
    const QByteArray& Body() const { return m_body; }

private:
    HttpErrorKind m_kind;
    int m_status;
    QByteArray m_body;
};

// Sends the request and returns the reply; raises HttpError.
HttpResponse Send(const HttpRequest& request);

// The address as error texts show it: scheme, host and port only.
QString EnderecoVisivel(const QString& url);

} // namespace net
