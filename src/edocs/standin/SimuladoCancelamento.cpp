// The stand-in's cancellations: a document it authorised, with a justification of at least 15
// characters, is cancelled; anything else is an error reply.
#include "edocs/standin/ManagerSimulado.h"

namespace edocs {

// Returns an empty string when the cancellation may go ahead, otherwise the complete error reply,
// so callers test only isEmpty(). It changes nothing.
QString ManagerSimulado::recusaCancelamento(const QMap<QString, QString>& c) const {
    const QString chave = c.value(QStringLiteral("chavenota")).trimmed();
    if (!m_documentos.contains(chave))
        return excecao(QStringLiteral("EDuzoManNFeHandleNotFoundException"),
                       QStringLiteral("Documento não encontrado: ") + chave);
    // A document already cancelled stops here too, because cancelado() moves its status to
    // CANCELADA.
    if (m_documentos[chave].situacao != u"AUTORIZADA")
        return excecao(QStringLiteral("EDuzoManException"),
                       QStringLiteral("Rejeicao: NF-e não está autorizada"));
    // Outer blanks do not count: 14 characters between spaces are refused, 15 pass.
    if (c.value(QStringLiteral("justificativa")).trimmed().size() < 15)
        return excecao(QStringLiteral("EDuzoManException"),
                       QStringLiteral("Rejeicao: Justificativa deve ter no mínimo 15 caracteres"));
    return {};
}

// The document of an accepted request, cancelled with its protocol, date and justification.
ManagerSimulado::Documento& ManagerSimulado::cancelado(const QMap<QString, QString>& c,
                                                       const QString& motivo) {
    // The non-const operator[] would create an empty document for an unknown key, so
    // recusaCancelamento() must have accepted the request first.
    Documento& d = m_documentos[c.value(QStringLiteral("chavenota")).trimmed()];
    d.situacao = QStringLiteral("CANCELADA");
    d.cstat = QStringLiteral("135");
    d.motivo = motivo;
    // The counter is raised first and padded to 11 digits: a counter at 6 gives 1359 followed by
    // 00000000007.
    d.protocoloCancelamento = QStringLiteral("1359%1").arg(++m_protocolos, 11, 10, QLatin1Char('0'));
    d.dataCancelamento = QStringLiteral("03/01/2024 11:00:00");
    d.justificativa = c.value(QStringLiteral("justificativa"));
    return d;
}

QString ManagerSimulado::cancelaCTe(const QMap<QString, QString>& c) {
    if (const QString recusa = recusaCancelamento(c); !recusa.isEmpty())
        return recusa;
    const Documento& d = cancelado(c, QStringLiteral("Evento registrado e vinculado a CT-e"));
    return d.protocoloCancelamento + m_d + d.cstat + m_d + d.motivo;
}

// Takes m_mutex itself, unlike the other methods here. An unknown key gives an empty text and adds
// no entry.
QString ManagerSimulado::Justificativa(const QString& chave) const {
    std::lock_guard lock(m_mutex);
    return m_documentos.value(chave).justificativa;
}

} // namespace edocs
