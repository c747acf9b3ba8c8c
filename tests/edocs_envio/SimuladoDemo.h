#pragma once
// The console's roads on the demo installation against the document manager's stand-in, served by
// a loopback server whose answers a test can script (Roteiro: a reply, or none to let the
// stand-in answer), with the demo companies' console parameters pointing at it.

#include "edocs/SimuladoNoLoopback.h"
#include "edocs/eDoc/U_eDoc.h"
#include "support/DemoFixture.h"
#include "support/LoopbackHttp.h"

#include <functional>
#include <mutex>
#include <optional>

namespace edocstest {

inline testsupport::PeerReply Texto(const QByteArray& corpo) {
    return testsupport::PeerReply{200, corpo, {{"Content-Type", "text/plain"}}, {}, false};
}

class SimuladoDemoTest : public registro::DemoTest {
protected:
    using Roteirizado = std::function<std::optional<testsupport::PeerReply>(const testsupport::PeerRequest&)>;

    SimuladoDemoTest() {
        peer.Handle([this](const testsupport::PeerRequest& r) {
            std::optional<testsupport::PeerReply> roteirizada;
            {
                std::lock_guard lock(m_mutex);
                if (roteiro)
                    roteirizada = roteiro(r);
            }
            return roteirizada ? *roteirizada : Responde(simulado, r);
        });
    }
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
    void Roteiro(Roteirizado r) {
        std::lock_guard lock(m_mutex);
        roteiro = std::move(r);
    }
    // The requests whose target holds `trecho` (a path word such as "/envia").
    QList<testsupport::PeerRequest> Pedidos(const char* trecho) const {
        QList<testsupport::PeerRequest> achados;
        for (const testsupport::PeerRequest& r : peer.Requests())
            if (r.target.contains(trecho))
                achados << r;
        return achados;
    }
    static QString Log(const edocs::TF_eDoc& form) { return form.RichProgresso->toPlainText(); }

    edocs::ManagerSimulado simulado;
    testsupport::LoopbackHttpServer peer;
    Roteirizado roteiro;

private:
    std::mutex m_mutex;
};

} // namespace edocstest
