#pragma once
// The document-manager stand-in served by a test's loopback server, and a client configured for it.

#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/standin/ManagerSimulado.h"
#include "support/LoopbackHttp.h"

#include <functional>
#include <mutex>
#include <optional>

namespace edocstest {

// The stand-in's answer to one request the loopback server received.
inline testsupport::PeerReply Responde(edocs::ManagerSimulado& simulado, const testsupport::PeerRequest& r) {
    const edocs::RespostaSimulada s =
        simulado.Atende(r.method, r.target, r.body, r.Header("Host"), r.Header("Cookie"));
    return testsupport::PeerReply{s.status, s.corpo, {{"Content-Type", s.tipo}}, {}, false};
}

// The loopback server answers every request with the stand-in.
inline void Serve(testsupport::LoopbackHttpServer& peer, edocs::ManagerSimulado& simulado) {
    peer.Handle([&simulado](const testsupport::PeerRequest& r) { return Responde(simulado, r); });
}

// Answers a test scripts for some requests: a reply, or nullopt to leave the request to the
// stand-in. The script may be replaced while the server runs.
class Roteiro {
public:
    using Resposta = std::function<std::optional<testsupport::PeerReply>(const testsupport::PeerRequest&)>;
    void Define(Resposta r) {
        std::lock_guard lock(m_mutex);
        m_resposta = std::move(r);
    }
    std::optional<testsupport::PeerReply> operator()(const testsupport::PeerRequest& r) {
        std::lock_guard lock(m_mutex);
        return m_resposta ? m_resposta(r) : std::nullopt;
    }

private:
    std::mutex m_mutex;
    Resposta m_resposta;
};

// The loopback server answers with the script first, else with the stand-in.
inline void ServeComRoteiro(testsupport::LoopbackHttpServer& peer, edocs::ManagerSimulado& simulado,
                            Roteiro& roteiro) {
    peer.Handle([&simulado, &roteiro](const testsupport::PeerRequest& r) {
        const std::optional<testsupport::PeerReply> roteirizada = roteiro(r);
        return roteirizada ? *roteirizada : Responde(simulado, r);
    });
}

// The requests the server received whose target holds `trecho` (a path word such as "/envia").
inline QList<testsupport::PeerRequest> Pedidos(const testsupport::LoopbackHttpServer& peer,
                                               const char* trecho) {
    QList<testsupport::PeerRequest> achados;
    for (const testsupport::PeerRequest& r : peer.Requests())
        if (r.target.contains(trecho))
            achados << r;
    return achados;
}

// A client of the server on `porta` (group G1, user u1, delimiter "|"), 3 s per request.
inline void ConfiguraCliente(edocs::GerenciadorDocumentos& cliente, int porta, const QString& senha) {
    edocs::ParametrosManager p;
    p.host = QStringLiteral("127.0.0.1");
    p.porta = QString::number(porta);
    p.grupo = QStringLiteral("G1");
    p.usuario = QStringLiteral("u1");
    p.senha = senha;
    p.delimitador = QStringLiteral("|");
    p.cnpj = QStringLiteral("12345678000199");
    cliente.Configura(p);
    cliente.tempoLimite = std::chrono::milliseconds(3000);
}

} // namespace edocstest
