#pragma once
// A stand-in HTTP peer for tests of outside services: a small server on 127.0.0.1 (a free port
// chosen by the system) answering from its own thread. Replies come from a script, in order, or
// from a handler; each can be delayed (to run a client into its timeout) or cut off without an
// answer. Every request is recorded. One request per connection; the server closes it after
// answering.

#include "platform/net/Http.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

struct PeerRequest {
    QByteArray method;
    QByteArray target; // path and query, as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of the name (case-insensitive); empty when absent.
    QByteArray Header(const QByteArray& name) const { return net::HeaderValue(headers, name); }
    // The whole request as received, for "this text never reached the peer" checks.
    QByteArray raw;
};

struct PeerReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0}; // wait before answering
    bool hangUp = false;                // close the connection without an answer
};

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString Url() const;

    // Adds a reply to the script; requests beyond the script get `Default`.
    void Reply(PeerReply reply);
    void Reply(int status, const QByteArray& body);
    // Answers every request from the handler (ahead of the script).
    void Handle(std::function<PeerReply(const PeerRequest&)> handler);
    PeerReply Default{404, "sem resposta no roteiro", {}, {}, false};

    QList<PeerRequest> Requests() const;
    int RequestCount() const;

    // A port on 127.0.0.1 where nobody listens (connections are refused).
    static int ClosedPort();

private:
    void serve();
    void answer(int fd);
    PeerReply next(const PeerRequest& r);

    int m_listen = -1;
    int m_port = 0;
    bool m_stop = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<PeerReply> m_script;
    std::function<PeerReply(const PeerRequest&)> m_handler;
    QList<PeerRequest> m_requests;
    std::thread m_thread;
    std::vector<std::thread> m_workers;
};

} // namespace testsupport
