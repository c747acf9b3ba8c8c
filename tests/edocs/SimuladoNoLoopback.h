#pragma once
// The document-manager stand-in served by a test's loopback server, and a client configured for it.

#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/standin/ManagerSimulado.h"
#include "support/LoopbackHttp.h"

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
