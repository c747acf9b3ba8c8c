#pragma once
// The integration log XELPA_MAT.INTEGRACAO_LOG: one row per call to a configured API, with the
// request and reply texts, a situation from the HTTP status and a pending flag. A later call for
// the same resource, operation word and key resolves the earlier pending rows, so that only the
// newest row of such a series can be pending; a call that resolves nothing stamps the resource
// (PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM) instead.

#include "platform/core/Chave.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace integrations {

// The status the log records for a refused connection.
inline constexpr int kStatusConexaoRecusada = 10061;
// The status the log records for a call that failed without a reply.
inline constexpr int kStatusFalha = 999;

// What the log says of an HTTP status.
struct SituacaoIntegracao {
    QString situacao;       // INTEGRACAO_LOG.SITUACAO
    QString ultimaMensagem; // INTEGRACAO_RECURSO.ULTIMA_MENSAGEM
    int pendente;           // INTEGRACAO_LOG.RESOLVE_INTEGRACAO: 1 pending, 0 done
};
SituacaoIntegracao SituacaoDoStatus(int status);

// The text with the secrets masked: in JSON, the values of keys that name a password, token,
// secret or authorisation, at any depth; in any text, each of the given secrets where it appears.
QString MascaraSegredos(const QString& texto, const QStringList& segredos = {});

// One call to log.
struct RegistroIntegracao {
    qint64 idRecurso = 0;
    QString identificador; // the operation word
    QString chave;
    int status = 0;
    QString jsonEnvio;
    QString jsonRetorno;
    QString mensagem; // empty: the reply text
    QDateTime momento = QDateTime::currentDateTime();
    // False: earlier pending rows stay as they are and the resource is stamped at every call (the
    // checkout connection's log).
    bool resolveSerie = true;
    // False: the resource's pointer and last message stay as they are.
    bool carimbaRecurso = true;
};

// The row of a call with its texts masked (MascaraSegredos with `segredos`).
RegistroIntegracao RegistroMascarado(qint64 idRecurso, const QString& identificador, const QString& chave,
                                     int status, const QString& envio, const QString& retorno,
                                     const QString& mensagem, const QStringList& segredos);

// Writes the row on `conexao` (the key drawn from xelpa_mat.sq_integracao_log on the session's
// shared connection), resolving the series and stamping the resource, as one transaction; returns
// the new row's key. The texts are stored as given: the caller masks them.
core::Chave GravaLog(db::Connection& conexao, const RegistroIntegracao& r);

} // namespace integrations
