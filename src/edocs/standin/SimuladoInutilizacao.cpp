// The stand-in's e-mail and number-range voiding: an e-mail to an address is "sent"; a range with a
// series, its first number not above its last and a justification of at least 15 characters is
// voided (status 102), anything else is rejected.
#include "edocs/standin/ManagerSimulado.h"

namespace edocs {

QString ManagerSimulado::email(const QMap<QString, QString>& c) const {
    // The body is form fields, or one encoded line of "Name=value" lines.
    if (c.contains(QStringLiteral("emaildestinatario")))
        return QStringLiteral("OK,E-mail enviado para ") + c.value(QStringLiteral("emaildestinatario"));
    const QString linhas = c.isEmpty() ? QString() : c.firstKey();
    const qsizetype i = linhas.indexOf(QLatin1String("emaildestinatario="));
    if (i < 0)
        return excecao(QStringLiteral("EDuzoManException"), QStringLiteral("Destinatário não informado"));
    const QString endereco =
        linhas.mid(i + 18).section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
    return QStringLiteral("OK,E-mail enviado para ") + endereco;
}

QString ManagerSimulado::inutiliza(const QMap<QString, QString>& c) {
    const QString inicial = c.value(QStringLiteral("nfini"), c.value(QStringLiteral("ctini")));
    const QString final = c.value(QStringLiteral("nffin"), c.value(QStringLiteral("ctfin")));
    if (c.value(QStringLiteral("serie")).trimmed().isEmpty() || inicial.isEmpty() ||
        final.toLongLong() < inicial.toLongLong() || c.value(QStringLiteral("justificativa")).size() < 15)
        return QStringLiteral("|241|Rejeicao: Um numero da faixa ja foi utilizado, ou faixa invalida");
    return QStringLiteral("1359%1").arg(++m_protocolos, 11, 10, QLatin1Char('0')) +
           QStringLiteral("|102|Inutilizacao de numero homologado, faixa ") + inicial +
           QStringLiteral(" a ") + final + QStringLiteral(" inutilizada");
}

} // namespace edocs
