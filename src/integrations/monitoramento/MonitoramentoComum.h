#pragma once
// What the providers' members share: the values of their bodies, the write-back of an id and the
// texts of their failure lines.

#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace db {
class Query;
}

namespace integrations::monitoramento {

// The closing texts of the failure lines (the provider's family spells the first one so).
inline const QString kFechoVerique = QStringLiteral(", verique no console de integração");
inline const QString kFechoVerifique = QStringLiteral(", verifique no console de integração");

// A field's text as a JSON string.
Json Texto(const db::Query& q, const char* campo);
// A field's number as a JSON string with a point as decimal separator: a number column's exact
// value, a text column's text with its decimal comma turned into a point.
Json Ponto(const db::Query& q, const char* campo);
// A field's text, trimmed (ids and keys).
QString Valor(const db::Query& q, const char* campo);
// A moment as ISO 8601 with milliseconds and "Z", written as it stands; Null without a moment.
Json Iso(const QDateTime& momento);

// A member's request: its resource, start text, method, checks, end and failure line.
OperacaoMonitoramento Operacao(const QString& recurso, const QString& inicio, const QByteArray& metodo,
                               ChecagemRecurso checagem, FimFalha fim, const QString& pendente,
                               const QString& textoFalha, const QString& fecho = kFechoVerifique);
// A rejection that the member treats as its failure: the reply's text is the failure's.
[[noreturn]] bool FalhaNaRecusa(const RespostaMonitoramento& r);

// One statement on the shared connection, applied at once (inside a caller's unit it joins it).
void Grava(const QString& sql, const QVariantMap& valores);

} // namespace integrations::monitoramento
