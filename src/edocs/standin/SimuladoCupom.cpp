// The stand-in's SAT service: the SAT coupons a point of sale sends (one encoded TX2 text with its
// IdIntegracao), their query by that id, their cancellation by key and their printout. A well
// formed text is issued (06000) under a key made from the id; a cancellation of an issued coupon
// is accepted (07000). It signs nothing and talks to no SAT equipment.
#include "edocs/standin/ManagerSimulado.h"

#include <QRegularExpression>
#include <QStringList>

namespace edocs {

namespace {

QString decodificaTudo(const QByteArray& corpo) {
    QByteArray v = corpo;
    // Plus signs must become spaces before the percent decoding. Done afterwards, a real plus sent
    // as %2B would be lost as well.
    v.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
}

// Every line between INCLUIR and SALVAR is a marker or name=value.
bool textoBemFormado(const QStringList& linhas) {
    // The search compares whole lines and case, so INCLUIRITEM is not taken for INCLUIR. Lines
    // before the first INCLUIR or after the last SALVAR, such as the id line, are not checked.
    const qsizetype abre = linhas.indexOf(QStringLiteral("INCLUIR"));
    const qsizetype fecha = linhas.lastIndexOf(QStringLiteral("SALVAR"));
    if (abre < 0 || fecha < abre)
        return false;
    for (qsizetype i = abre + 1; i < fecha; ++i) {
        const QString& l = linhas[i];
        // Item markers are accepted wherever they stand; their pairing is not checked.
        if (l != u"INCLUIRITEM" && l != u"SALVARITEM" && !l.contains(QLatin1Char('=')))
            return false;
    }
    return true;
}

} // namespace

// Returns true once resposta holds the answer, and false to leave the request to the caller. The
// PDF route is tested first, then the cookie, then the routes that need it.
bool ManagerSimulado::atendeSAT(const QByteArray& metodo, const QString& caminho,
                                const QMap<QString, QString>& q, const QByteArray& corpo,
                                const QByteArray& host, const QByteArray& cookie,
                                RespostaSimulada& resposta) {
    // Fills the reply and returns true, so each branch can answer and leave in one statement.
    const auto texto = [&](const QString& s) {
        resposta = RespostaSimulada{200, s.toUtf8(), "text/plain; charset=utf-8"};
        return true;
    };
    const auto chaveSat = [&](const QString& chave) {
        for (const CupomSat& c : std::as_const(m_sat))
            if (c.chave == chave)
                return true;
        return false;
    };
    static const QRegularExpression pdf(QStringLiteral("^/ManagerAPIWeb/pdf/(\\d{44})\\.pdf$"));
    // This comes before the cookie check, so the link given out by the print route opens without
    // one. The key must belong to a stored coupon; otherwise the request goes on to the tests
    // below.
    if (const auto m = pdf.match(caminho); m.hasMatch() && metodo == "GET" && chaveSat(m.captured(1))) {
        resposta = {200, "%PDF-1.4\n% CF-e SAT " + m.captured(1).toLatin1() + " (stand-in)\n%%EOF\n",
                    "application/pdf"};
        return true;
    }
    const bool post = metodo == "POST";
    const QString d = m_d;
    const bool identificado = cookie.contains("ManagerAPIWeb=") && cookie.contains("senha=");
    if (!identificado)
        return false; // the manager's own answer to an unidentified request
    // The whole text is percent-encoded, its equals signs included, so a raw one marks a
    // form-field body, which this route leaves alone.
    if (caminho == u"/ManagerAPIWeb/nfce/envia" && post && !corpo.contains('=')) {
        const QStringList linhas =
            decodificaTudo(corpo).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
        QString id;
        // If several lines carry the id, the last one wins.
        for (const QString& l : linhas)
            if (l.startsWith(u"IdIntegracao=", Qt::CaseInsensitive))
                id = l.mid(13).trimmed();
        if (id.isEmpty())
            return false;
        // The number follows the count of stored coupons: with two stored it is 900003. A
        // malformed text is not stored, so it does not move the number on.
        const QString protocolo = QString::number(900000 + m_sat.size() + 1);
        if (!textoBemFormado(linhas))
            return texto(protocolo + d + d + QStringLiteral("06010") + d +
                         QStringLiteral("Rejeição: arquivo de venda mal formado") + d);
        CupomSat c;
        c.numero = QString::number(m_sat.size() + 1);
        // The key is 30 fixed digits, eight from the id and six zeros, 44 in all, the length the
        // PDF route expects. Id 123 contributes 00000123.
        c.chave = QStringLiteral("352401111111111111115990000000%1")
                      .arg(id.toLongLong() % 100000000, 8, 10, QLatin1Char('0')) +
                  QStringLiteral("000000");
        c.chave = c.chave.left(44);
        c.estado = QStringLiteral("06000");
        // Sending the same id again replaces its coupon, and the count does not grow.
        m_sat.insert(id, c);
        return texto(protocolo + d + c.chave + d + c.estado + d + QStringLiteral("Emitido com sucesso") + d);
    }
    if (caminho == u"/ManagerAPIWeb/nfce/consultaoffline" && !post &&
        q.value(QStringLiteral("consulta")).compare(u"sat", Qt::CaseInsensitive) == 0) {
        const QString filtro = q.value(QStringLiteral("filtro"));
        // Takes everything after the first equals sign; the name before it is not checked.
        const QString id = filtro.section(QLatin1Char('='), 1).trimmed();
        // This test must precede m_sat[id], which would otherwise add an empty coupon for an
        // unknown id.
        if (!m_sat.contains(id))
            return texto(QStringLiteral("Nenhum registro foi encontrado"));
        const CupomSat& c = m_sat[id];
        return texto(c.chave + d + id + d + c.estado + d + QStringLiteral("SAT") + d +
                     QStringLiteral("2024-01-02") + d + QStringLiteral("10:00:00") + d + c.numero + d + d +
                     d + (c.estado == u"06000" ? QStringLiteral("Emitido") : QStringLiteral("Cancelado")) +
                     d);
    }
    if (caminho == u"/ManagerAPIWeb/nfce/cancela" && post && !corpo.contains('=')) {
        const QString chave = decodificaTudo(corpo).section(QLatin1Char('='), 1).trimmed();
        // Coupons are stored by id but cancelled by key, hence the walk through all of them.
        for (auto it = m_sat.begin(); it != m_sat.end(); ++it) {
            if (it->chave != chave)
                continue;
            // Only an issued coupon can be cancelled, so a repeated request gets 07001 and leaves
            // the coupon as it is.
            if (it->estado != u"06000")
                return texto(QStringLiteral("0") + d + QStringLiteral("07001") + d +
                             QStringLiteral("Cupom já cancelado") + d);
            it->estado = QStringLiteral("07000");
            // The protocol is 800000 plus the coupon's position in the container: the first one
            // gives 800000.
            return texto(QString::number(800000 + int(std::distance(m_sat.begin(), it))) + d +
                         QStringLiteral("07000") + d + QStringLiteral("Cupom cancelado com sucesso") + d);
        }
        return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EDuzoManException") + d +
                     QStringLiteral("Cupom não encontrado: ") + chave);
    }
    if (caminho == u"/ManagerAPIWeb/nfce/imprime" && !post &&
        chaveSat(q.value(QStringLiteral("chavenota")))) {
        // The link uses the host passed in with the request, so it leads back to the PDF route
        // above.
        if (q.value(QStringLiteral("url")) == u"1")
            return texto(QStringLiteral("http://") + QString::fromLatin1(host) +
                         QStringLiteral("/ManagerAPIWeb/pdf/") + q.value(QStringLiteral("chavenota")) +
                         QStringLiteral(".pdf"));
        return texto(QStringLiteral("OK") + d + QStringLiteral("Impresso"));
    }
    return false;
}

} // namespace edocs
