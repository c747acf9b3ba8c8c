#pragma once
// The outbox sender: posts the messages that saves queued in XELPA_MAT.INTEGRACAO_SAIDA (inside
// their own transactions, so a message exists exactly when its save committed) and marks each
// with its outcome: 'E' sent, or one more attempt with the failure kept and a later try, 'F' once
// the attempts are spent. A message is taken under its row lock (FOR UPDATE SKIP LOCKED) until its
// outcome is committed, so two senders never post it twice, and a message waits while an earlier
// one of the same service, resource and row is still waiting, so a row's messages arrive in order.
// A sender takes only the messages that its own login user queued (their documents are read with
// that user's rights).

#include "integrations/Conexao.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace integrations {

class RemetenteSaida {
public:
    // Posts one message's content; "OK" on success, otherwise the failure's text (a raised
    // failure counts as one).
    using Envio = std::function<QString(const Json& conteudo)>;

    // A connection of its own, with the login of the session's shared connection (raises when it
    // cannot connect).
    explicit RemetenteSaida(db::Connection* sessao = nullptr);
    ~RemetenteSaida();
    RemetenteSaida(const RemetenteSaida&) = delete;
    RemetenteSaida& operator=(const RemetenteSaida&) = delete;

    // The poster of the messages for a service and resource (names compared ignoring case).
    void Registra(const QString& nomeApi, const QString& nomeRecurso, Envio envio);

    struct Resultado {
        int enviadas = 0;
        int falhas = 0;
    };
    // Tries each message due now once, in the order queued.
    Resultado EnviaPendentes();

    // Attempts before a message is given up ('F').
    int MaxTentativas = 10;
    // The wait before the next attempt after `tentativas` failed ones: one minute, doubled after
    // each failure, at most an hour.
    std::function<std::chrono::seconds(int tentativas)> Espera;

private:
    enum class Desfecho { Enviada, Falhou, Adiada };
    Desfecho enviaUma(qint64 id);

    std::unique_ptr<db::Connection> m_conexao;
    QHash<QString, Envio> m_envios;
};

// Posts a queued reclassification ({"id_reclassificacao", "operacao", "tipo_reclassificacao",
// "json_retorno"}) through the webhook; `aoEsperar` runs while its reply is awaited.
QString EnviaReclassificacao(const Json& conteudo, const std::function<void()>& aoEsperar = {});

// A sender with every message kind of the module registered.
std::unique_ptr<RemetenteSaida> NovoRemetenteSaida(db::Connection* sessao = nullptr,
                                                   std::function<void()> aoEsperar = {});

// Runs the module's sender on the interface thread every `intervalo` while the session is attached,
// whenever no action of the shared connection is under way (a failure waits for the next turn).
// Calling it again changes the interval; DesligaRemetenteSaida stops it.
void LigaRemetenteSaida(QObject* dono, std::chrono::milliseconds intervalo = std::chrono::seconds(30));
void DesligaRemetenteSaida();

} // namespace integrations
