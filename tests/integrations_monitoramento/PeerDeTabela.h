#pragma once
// A loopback provider that answers each request from a table: the request's key (its path, or its
// method and target) names the reply; anything else gets `Desconhecido`. Replies may change
// between requests.

#include "support/LoopbackHttp.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <functional>

namespace monitoramento_teste {

class PeerDeTabela {
public:
    explicit PeerDeTabela(std::function<QByteArray(const testsupport::PeerRequest&)> chave,
                          testsupport::PeerReply desconhecido)
        : m_chave(std::move(chave))
        , m_desconhecido(std::move(desconhecido)) {
        peer.Handle([this](const testsupport::PeerRequest& r) {
            QMutexLocker trava(&m_trava);
            const auto achada = m_respostas.constFind(m_chave(r));
            return achada != m_respostas.constEnd() ? *achada : m_desconhecido;
        });
    }

    void Responde(const QByteArray& chave, int status, const QByteArray& corpo) {
        QMutexLocker trava(&m_trava);
        m_respostas[chave] = testsupport::PeerReply{status, corpo, {}, {}, false};
    }

    testsupport::LoopbackHttpServer peer;

private:
    std::function<QByteArray(const testsupport::PeerRequest&)> m_chave;
    testsupport::PeerReply m_desconhecido;
    QMutex m_trava;
    QHash<QByteArray, testsupport::PeerReply> m_respostas;
};

} // namespace monitoramento_teste
