#pragma once
// The console's roads on the demo installation against the document manager's stand-in, served by
// a loopback server whose answers a test can script (Roteiro: a reply, or none to let the
// stand-in answer), with the demo companies' console parameters pointing at it.

#include "edocs/SimuladoNoLoopback.h"
#include "edocs/eDoc/U_eDoc.h"
#include "support/DemoFixture.h"
#include "support/LoopbackHttp.h"

namespace edocstest {

inline testsupport::PeerReply Texto(const QByteArray& corpo) {
    return testsupport::PeerReply{200, corpo, {{"Content-Type", "text/plain"}}, {}, false};
}

class SimuladoDemoTest : public registro::DemoTest {
protected:
    using Roteirizado = edocstest::Roteiro::Resposta;

    SimuladoDemoTest() { ServeComRoteiro(peer, simulado, m_roteiro); }
    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped())
            return;
        Sql(QStringLiteral("UPDATE xelpa_nfe.parametros SET edoc_porta = '%1' WHERE codigo_empresa <= 3")
                .arg(peer.Port()));
    }
    void TearDown() override {
        Roteiro({});
        DemoTest::TearDown();
    }

    // Runs on the server's thread: it must not touch the database.
    void Roteiro(Roteirizado r) { m_roteiro.Define(std::move(r)); }
    // The requests whose target holds `trecho` (a path word such as "/envia").
    QList<testsupport::PeerRequest> Pedidos(const char* trecho) const {
        return edocstest::Pedidos(peer, trecho);
    }
    static QString Log(const edocs::TF_eDoc& form) { return form.RichProgresso->toPlainText(); }

    // The server is declared last so that it stops before what its handler uses goes.
    edocs::ManagerSimulado simulado;
    edocstest::Roteiro m_roteiro;
    testsupport::LoopbackHttpServer peer;
};

} // namespace edocstest
