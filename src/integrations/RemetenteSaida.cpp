/*
 * Delivers the messages waiting in the outbox table and runs that delivery from a timer. A run
 * lists the due ids, then handles each in its own unit of work: lock the row, find the poster
 * registered for its service and resource, post, record the outcome, commit. Posters must
 * therefore be registered before the first run. The functions at the end share one Agenda, which
 * holds the timer, the sender kept between turns and the flag that stops a turn from starting
 * inside another.
 */
#include "integrations/RemetenteSaida.h"

#include "integrations/Consultas.h"
#include "integrations/Reclassificacao.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace integrations {

namespace {

// Registration and lookup both build their key here, so they agree on blanks and case. The line
// break keeps the two names apart: "AB" with "C" and "A" with "BC" give different keys.
QString chaveDoEnvio(const QString& nomeApi, const QString& nomeRecurso) {
    return nomeApi.trimmed().toUpper() + QLatin1Char('\n') + nomeRecurso.trimmed().toUpper();
}

// The wait is 60 seconds after the first failure, 120 after the second and 1920 after the sixth.
// From the seventh on the shift gives 3840, which is cut to 3600. The clamp keeps the shift within
// range for any count.
std::chrono::seconds esperaPadrao(int tentativas) {
    const int expoente = std::clamp(tentativas - 1, 0, 6);
    return std::min(std::chrono::seconds(60 << expoente), std::chrono::seconds(3600));
}

QString textoDe(const Json& conteudo, const char* chave) {
    return conteudo.contains(chave) ? TextoJson(conteudo[chave]) : QString();
}

} // namespace

// The connection is opened here, so a sender that exists has one, and its commits stay apart from
// the session's own transaction. Espera starts with the default wait and can be replaced.
RemetenteSaida::RemetenteSaida(db::Connection* sessao)
    : Espera(esperaPadrao)
    , m_conexao(AbreConexaoPropria(sessao)) {}

RemetenteSaida::~RemetenteSaida() {
    m_conexao->Close();
}

// Registering the same service and resource again replaces the earlier poster.
void RemetenteSaida::Registra(const QString& nomeApi, const QString& nomeRecurso, Envio envio) {
    m_envios.insert(chaveDoEnvio(nomeApi, nomeRecurso), std::move(envio));
}

RemetenteSaida::Resultado RemetenteSaida::EnviaPendentes() {
    // The messages due now, read once: each is tried at most once in a run, whatever its outcome.
    // Only the login user's own: the documents they are about are read with the rights of the user
    // who saved them, so another user's sender could find nothing and report a document that does
    // not qualify.
    auto devidas = Consulta(*m_conexao, QStringLiteral(R"(
SELECT id_integracao_saida FROM xelpa_mat.integracao_saida
 WHERE situacao = 'P' AND proxima_tentativa <= localtimestamp(0) AND usuario_criacao = upper(session_user)
 ORDER BY id_integracao_saida)"));
    devidas->Open();
    std::vector<qint64> ids;
    for (devidas->First(); !devidas->Eof(); devidas->Next())
        ids.push_back(devidas->Fields(0).AsVariant().toLongLong());
    // The ids are copied and the list closed before any message starts its own transaction on this
    // same connection.
    devidas->Close();

    Resultado r;
    for (const qint64 id : ids) {
        // A deferred message counts neither as sent nor as failed. Ids go upwards, so once a row's
        // first message is sent, its second can follow in the same run; if the first fails and
        // stays 'P', the second is deferred.
        switch (enviaUma(id)) {
        case Desfecho::Enviada:
            ++r.enviadas;
            break;
        case Desfecho::Falhou:
            ++r.falhas;
            break;
        case Desfecho::Adiada:
            break;
        }
    }
    return r;
}

RemetenteSaida::Desfecho RemetenteSaida::enviaUma(qint64 id) {
    // The unit spans the post itself, because the row lock must last until the outcome is written.
    // The test for an earlier message ignores its next-attempt time, so one that waits for a retry
    // holds back the later ones of its row, while one given up as 'F' does not.
    db::UnitOfWork unit(*m_conexao);
    // Taken while still waiting, not held by another sender, and with no earlier message of the same
    // row still waiting.
    auto q = Consulta(*m_conexao, QStringLiteral(R"(
SELECT s.nome_api, s.nome_recurso, CAST(s.conteudo AS text) AS conteudo, s.tentativas
  FROM xelpa_mat.integracao_saida s
 WHERE s.id_integracao_saida = :ID AND s.situacao = 'P'
   AND NOT EXISTS (SELECT 1 FROM xelpa_mat.integracao_saida a
                    WHERE a.situacao = 'P' AND a.id_integracao_saida < s.id_integracao_saida
                      AND a.nome_api = s.nome_api AND a.nome_recurso = s.nome_recurso
                      AND a.chave IS NOT DISTINCT FROM s.chave)
   FOR UPDATE OF s SKIP LOCKED)"),
                      {{QStringLiteral("ID"), id}});
    q->Open();
    // Empty means that the message is no longer waiting, is locked by another sender or has an
    // earlier one before it. Its attempts stay unchanged.
    if (q->IsEmpty())
        return Desfecho::Adiada;
    const QString nomeApi = q->FieldByName(QStringLiteral("NOME_API")).AsString();
    const QString nomeRecurso = q->FieldByName(QStringLiteral("NOME_RECURSO")).AsString();
    const QString conteudo = q->FieldByName(QStringLiteral("CONTEUDO")).AsString();
    // This attempt is already counted, and both updates below store the number.
    const int tentativas = q->FieldByName(QStringLiteral("TENTATIVAS")).AsInteger() + 1;
    q->Close();

    QString resultado;
    const auto envio = m_envios.constFind(chaveDoEnvio(nomeApi, nomeRecurso));
    // An unknown resource counts as a failed attempt, so its message is retried and in the end
    // given up like the others.
    if (envio == m_envios.cend()) {
        resultado =
            QStringLiteral("Nenhum envio conhecido para o recurso %1 de %2.").arg(nomeRecurso, nomeApi);
    } else {
        // Parsing is inside the try as well: content that is not valid JSON is recorded as this
        // message's failure and does not end the run for the rest.
        try {
            resultado = (*envio)(Json::parse(conteudo.toStdString()));
        } catch (const std::exception& e) {
            resultado = QString::fromUtf8(e.what());
        }
    }

    // Only the exact text "OK" is success; every other reply is kept as the error.
    const bool enviada = resultado == QLatin1String("OK");
    if (enviada) {
        Consulta(*m_conexao, QStringLiteral(R"(
UPDATE xelpa_mat.integracao_saida
   SET situacao = 'E', tentativas = :TENTATIVAS, data_envio = localtimestamp(0), ultimo_erro = NULL
 WHERE id_integracao_saida = :ID)"),
                 {{QStringLiteral("ID"), id}, {QStringLiteral("TENTATIVAS"), tentativas}})
            ->ExecSQL();
    } else {
        // With the default of 10, the ninth failure leaves the message at 'P' and the tenth sets
        // 'F'. The next-attempt time is written in both cases, but the list of due messages takes
        // only 'P'.
        const bool desiste = tentativas >= MaxTentativas;
        Consulta(*m_conexao, QStringLiteral(R"(
UPDATE xelpa_mat.integracao_saida
   SET situacao = :SITUACAO, tentativas = :TENTATIVAS, ultimo_erro = :ERRO,
       proxima_tentativa = localtimestamp(0) + make_interval(secs => :ESPERA)
 WHERE id_integracao_saida = :ID)"),
                 {{QStringLiteral("ID"), id},
                  {QStringLiteral("SITUACAO"), desiste ? QStringLiteral("F") : QStringLiteral("P")},
                  {QStringLiteral("TENTATIVAS"), tentativas},
                  {QStringLiteral("ERRO"), MascaraSegredos(resultado)},
                  {QStringLiteral("ESPERA"), qint64(Espera(tentativas).count())}})
            ->ExecSQL();
    }
    unit.Commit();
    return enviada ? Desfecho::Enviada : Desfecho::Falhou;
}

QString EnviaReclassificacao(const Json& conteudo, const std::function<void()>& aoEsperar) {
    TReclassificacao reclassificacao;
    reclassificacao.AoEsperar = aoEsperar;
    return reclassificacao.Post_Reclassificacao(
        textoDe(conteudo, "id_reclassificacao"), textoDe(conteudo, "operacao"),
        textoDe(conteudo, "tipo_reclassificacao"), textoDe(conteudo, "json_retorno"));
}

std::unique_ptr<RemetenteSaida> NovoRemetenteSaida(db::Connection* sessao, std::function<void()> aoEsperar) {
    auto remetente = std::make_unique<RemetenteSaida>(sessao);
    // The callback is captured by copy because the sender outlives this call.
    remetente->Registra(kApiWebhooks, kRecursoReclassificacao, [aoEsperar](const Json& conteudo) {
        return EnviaReclassificacao(conteudo, aoEsperar);
    });
    return remetente;
}

namespace {

// The timer belongs to its Qt owner, and QPointer turns null when that owner deletes it, so the
// agenda never keeps a dangling pointer.
struct Agenda {
    QPointer<QTimer> relogio;
    std::unique_ptr<RemetenteSaida> remetente;
    bool enviando = false;
};

Agenda& agenda() {
    static Agenda a;
    return a;
}

// One turn of the module's sender: never inside an action of the shared connection (its
// transaction, or a window that an action runs), never inside itself.
void turno() {
    Agenda& a = agenda();
    db::Connection* sessao = db::Connection::Default();
    if (a.enviando || !sessao || !sessao->Handle() || sessao->CurrentWork() || sessao->InTransaction())
        return;
    // The wait callback below processes events, so the timer can fire while a reply is awaited;
    // the flag makes that inner turn return at once.
    a.enviando = true;
    try {
        if (!a.remetente)
            // The screen repaints while a reply is awaited; what the user types waits.
            a.remetente = NovoRemetenteSaida(
                sessao, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        a.remetente->EnviaPendentes();
    } catch (const std::exception&) {
        // The messages keep waiting; a lost connection of the sender is opened again next turn.
        a.remetente.reset();
    }
    a.enviando = false;
}

} // namespace

void LigaRemetenteSaida(QObject* dono, std::chrono::milliseconds intervalo) {
    Agenda& a = agenda();
    // A timer that is still alive is reused and only restarted with the new interval, so repeated
    // calls never connect turno twice.
    if (!a.relogio) {
        a.relogio = new QTimer(dono);
        ui::Connect(a.relogio.data(), &QTimer::timeout, a.relogio.data(), [] { turno(); });
    }
    a.relogio->start(intervalo);
}

// Does no harm when nothing was started, since deleting a null pointer does nothing. The timer
// goes first, then the sender, whose destructor closes its connection.
void DesligaRemetenteSaida() {
    Agenda& a = agenda();
    delete a.relogio.data();
    a.remetente.reset();
}

} // namespace integrations
