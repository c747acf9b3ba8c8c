/*
 * Supplies the small steps for building monitoring requests and storing their results: fields
 * turned into JSON strings, filled operation records and single SQL writes. The field readers
 * share textoCampo, so a query without rows gives an empty string instead of an error.
 */
#include "integrations/monitoramento/MonitoramentoComum.h"

#include "integrations/Consultas.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace integrations::monitoramento {

namespace {

QString textoCampo(const db::Query& q, const char* campo) {
    return q.IsEmpty() ? QString() : q.FieldByName(QLatin1String(campo)).AsString();
}

} // namespace

Json Texto(const db::Query& q, const char* campo) {
    return textoCampo(q, campo).toStdString();
}

Json Ponto(const db::Query& q, const char* campo) {
    // Each comma is replaced, so "12,5" gives "12.5" but "1.234,5" would give "1.234.5"; the text
    // must come without thousands separators.
    return textoCampo(q, campo).replace(QLatin1Char(','), QLatin1Char('.')).toStdString();
}

QString Valor(const db::Query& q, const char* campo) {
    return textoCampo(q, campo).trimmed();
}

Json Iso(const QDateTime& momento) {
    if (!momento.isValid())
        return nullptr;
    return (momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z')).toStdString();
}

OperacaoMonitoramento Operacao(const QString& recurso, const QString& inicio, const QByteArray& metodo,
                               ChecagemRecurso checagem, FimFalha fim, const QString& pendente,
                               const QString& textoFalha, const QString& fecho) {
    OperacaoMonitoramento op;
    op.recurso = recurso;
    op.inicio = inicio;
    op.metodo = metodo;
    op.checagem = checagem;
    op.fim = fim;
    op.identificadorPendente = pendente;
    op.textoFalha = textoFalha;
    op.fechoFalha = fecho;
    return op;
}

bool FalhaNaRecusa(const RespostaMonitoramento& r) {
    throw core::Exception(r.texto);
}

void Grava(const QString& sql, const QVariantMap& valores) {
    db::Connection& base = *db::Connection::Default();
    db::UnitOfWork unit(base);
    // A failing statement throws past the Commit below, so only a statement that ran to its end is
    // committed.
    Consulta(base, sql, valores)->ExecSQL();
    unit.Commit();
}

} // namespace integrations::monitoramento
