// The stand-in's answers for manifests (MDF-e): a batch of well-formed manifests is authorised, a
// malformed one rejected; consults give the manager's status lines with the closing fields; the
// cancellation, the closing and the driver inclusion of an authorised manifest are accepted within
// the rules (a justification of at least 15 characters, the closing place, each driver inclusion
// numbered after the earlier ones); the mode is "NORMAL" or "CONTINGENCIA".
#include "edocs/standin/ManagerSimulado.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace edocs {

namespace {

// The prefix must be written exactly as MDFe, though the ID_3 name before it may be in any case.
const QRegularExpression kChaveMDFe(QStringLiteral("^MDFe(\\d{44})$"));
const QString kAgora = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// A manifest's lines are well formed when every "incluirX" is closed by its "salvarX" in order
// and every other line is name=value.
bool manifestoBemFormado(const QStringList& linhas) {
    // Names of the blocks still open, innermost last. Opening A then B and closing B then A
    // passes; closing A first takes B off the list and fails.
    QStringList abertos;
    for (const QString& l : linhas) {
        // Upper-casing the line lets the opening and closing names differ in case.
        const QString u = l.toUpper();
        if (u.startsWith(u"INCLUIR") && !u.contains(QLatin1Char('='))) {
            abertos << u.mid(7);
        } else if (u.startsWith(u"SALVAR") && !u.contains(QLatin1Char('='))) {
            if (abertos.isEmpty() || abertos.takeLast() != u.mid(6))
                return false;
        } else if (!l.contains(QLatin1Char('=')) || l.startsWith(QLatin1Char('='))) {
            // The line has no equals sign, or nothing before it to serve as a name.
            return false;
        }
    }
    // A name left over is a block that was never closed.
    return abertos.isEmpty();
}

// The first ID_3 line with a valid key wins; lines whose value does not fit the pattern are passed
// over. Without a match the result is empty.
QString chaveDoManifesto(const QStringList& linhas) {
    for (const QString& l : linhas)
        if (l.startsWith(u"ID_3=", Qt::CaseInsensitive))
            if (const auto m = kChaveMDFe.match(l.mid(5).trimmed()); m.hasMatch())
                return m.captured(1);
    return {};
}

// Raises the caller's own counter, so each call uses up a number: a counter at 11 becomes 12 and
// gives 9419 followed by 00000000012.
QString protocolo(int& contador) {
    return QStringLiteral("9419%1").arg(++contador, 11, 10, QLatin1Char('0'));
}

} // namespace

QString ManagerSimulado::linhaMDFe(const Manifesto& m) const {
    // The position of each field is its meaning, so empty ones must stay in the list. Number and
    // series are cut from the key, digits 26 to 34 and 23 to 25, and toInt() drops leading zeros:
    // 000000123 becomes 123.
    return QStringList{m.protocolo,
                       m.chave,
                       m.cstat,
                       m.motivo,
                       m.situacao,
                       QStringLiteral("0"),
                       QString(),
                       m.dataCancelamento,
                       m.dataAutorizacao,
                       QString::number(m.chave.mid(25, 9).toInt()),
                       QString::number(m.chave.mid(22, 3).toInt()),
                       m.protocoloCancelamento,
                       m.dataEncerramento,
                       m.protocoloEncerramento}
        .join(m_d);
}

// Cuts the text into manifests, judges and stores each one, and answers with one line per
// manifest. A rejected manifest does not stop those after it.
QString ManagerSimulado::enviaMDFe(const QString& arquivo) {
    const QStringList linhas =
        arquivo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    // Empty lines were dropped by the split, so the format line must be the first one with
    // content. The isEmpty() test keeps first() from being called on an empty list.
    if (linhas.isEmpty() || linhas.first().compare(u"Formato=tx2", Qt::CaseInsensitive) != 0)
        return excecao(QStringLiteral("EDuzoManException"),
                       QStringLiteral("Lote TX2 inválido: Formato=tx2 é obrigatório"));
    QStringList resposta;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        if (linhas[i].compare(u"incluirenviMDFe", Qt::CaseInsensitive) != 0)
            continue;
        QStringList manifesto{linhas[i]};
        qsizetype j = i + 1;
        while (j < linhas.size() && linhas[j].compare(u"incluirenviMDFe", Qt::CaseInsensitive) != 0)
            manifesto << linhas[j++];
        i = j - 1;
        const QString chave = chaveDoManifesto(manifesto);
        // A manifest without a valid key is neither stored nor answered. If this holds for all of
        // them, the reply is the error after the loop.
        if (chave.isEmpty())
            continue;
        QString lote;
        // Only this manifest's own lines are searched, so a batch number placed before its opening
        // line is not seen. The last one found counts.
        for (const QString& l : manifesto)
            if (l.startsWith(u"idLote=", Qt::CaseInsensitive))
                lote = l.mid(7).trimmed();
        Manifesto m;
        m.chave = chave;
        // A missing batch number leads to rejection just as badly nested blocks do.
        if (!lote.isEmpty() && manifestoBemFormado(manifesto)) {
            m.cstat = QStringLiteral("100");
            m.motivo = QStringLiteral("Autorizado o uso do MDF-e");
            m.situacao = QStringLiteral("AUTORIZADA");
            m.protocolo = protocolo(m_protocolos);
            m.dataAutorizacao = QDateTime::currentDateTime().toString(kAgora);
        } else {
            m.cstat = QStringLiteral("225");
            m.motivo = QStringLiteral("Rejeicao: Falha no Schema XML do MDF-e");
            m.situacao = QStringLiteral("REJEITADA");
        }
        // Rejected manifests are stored too, so a consult can report them, while eventoMDFe()
        // refuses them by their status. Sending a key again replaces the earlier record, with its
        // events and driver count.
        m_mdfes.insert(chave, m);
        resposta << QStringList{lote, chave, m.cstat, m.motivo}.join(m_d);
    }
    if (resposta.isEmpty())
        return excecao(QStringLiteral("EDuzoManException"), QStringLiteral("Lote TX2 sem MDF-e"));
    return resposta.join(QStringLiteral("\r\n"));
}

// Only a filter starting with "chave=" selects a manifest; any other leaves the key empty and
// normally ends in the not-found reply. The campos value then picks the form of the answer, with
// the status line as the default.
QString ManagerSimulado::consultaMDFe(const QMap<QString, QString>& q) const {
    const QString filtro = q.value(QStringLiteral("filtro"));
    const QString chave =
        filtro.startsWith(u"chave=", Qt::CaseInsensitive) ? filtro.mid(6).trimmed() : QString();
    if (!m_mdfes.contains(chave))
        return excecao(QStringLiteral("EDuzoManMDFeHandleNotFoundException"),
                       QStringLiteral("Nenhum registro foi encontrado"));
    const Manifesto& m = m_mdfes[chave];
    const QString campos = q.value(QStringLiteral("campos"));
    if (campos == u"xml")
        return QStringLiteral("<mdfeProc versao=\"3.00\"><MDFe><infMDFe Id=\"MDFe") + chave +
               QStringLiteral("\"/></MDFe><protMDFe><nProt>") + m.protocolo +
               QStringLiteral("</nProt></protMDFe></mdfeProc>");
    if (campos == u"xmlcancdestinatario")
        return QStringLiteral("<xmlcanc>") + QStringLiteral("<procCancMDFe><chMDFe>") + chave +
               QStringLiteral("</chMDFe><nProt>") + m.protocoloCancelamento +
               QStringLiteral("</nProt></procCancMDFe>");
    return linhaMDFe(m);
}

// Checks common to all events come first, then cancelling, closing and, for any other op, driver
// inclusion. The manifest is altered only after the last check of its branch, so a refusal leaves
// it as it was.
QString ManagerSimulado::eventoMDFe(const QString& op, const QMap<QString, QString>& b) {
    const QString chave = b.value(QStringLiteral("chavenota")).trimmed();
    if (!m_mdfes.contains(chave))
        return excecao(QStringLiteral("EDuzoManMDFeHandleNotFoundException"),
                       QStringLiteral("Documento não encontrado: ") + chave);
    // A reference, so the changes below reach the stored manifest. The contains() test above keeps
    // operator[] from adding an empty one.
    Manifesto& m = m_mdfes[chave];
    const auto recusa = [this](const QString& motivo) {
        return excecao(QStringLiteral("EDuzoManException"), QStringLiteral("Rejeicao: ") + motivo);
    };
    // Cancelling and closing both change this status, so either one bars every later event. A
    // driver inclusion leaves it alone and more events may follow.
    if (m.situacao != u"AUTORIZADA")
        return recusa(QStringLiteral("MDF-e não está autorizado"));
    if (b.value(QStringLiteral("dhevento")).trimmed().isEmpty())
        return recusa(QStringLiteral("Data e hora do evento não informada"));
    // The number is drawn before the remaining checks, so a refusal further down still uses one up
    // and accepted events may have gaps between their numbers.
    const QString prot = protocolo(m_protocolos);
    const QString aceito = QStringLiteral("Evento registrado e vinculado a MDF-e");
    if (op == u"cancela") {
        if (b.value(QStringLiteral("justificativa")).trimmed().size() < 15)
            return recusa(QStringLiteral("Justificativa deve ter no mínimo 15 caracteres"));
        m.situacao = QStringLiteral("CANCELADA");
        m.cstat = QStringLiteral("135");
        m.motivo = aceito;
        m.protocoloCancelamento = prot;
        m.dataCancelamento = QDateTime::currentDateTime().toString(kAgora);
        return QStringList{prot, QStringLiteral("135"), aceito}.join(m_d);
    }
    // Cancelling has already returned, so only closing and driver inclusion must quote the
    // authorisation protocol.
    if (b.value(QStringLiteral("numprotocolo")).trimmed() != m.protocolo)
        return recusa(QStringLiteral("Protocolo de autorização divergente"));
    if (op == u"encerra") {
        // A text in another format, or an impossible day such as 2024-02-30, gives an invalid
        // date, which the next test refuses.
        const QDate dia =
            QDate::fromString(b.value(QStringLiteral("dataencerramento")), QStringLiteral("yyyy-MM-dd"));
        if (!dia.isValid() || b.value(QStringLiteral("codufencerramento")).trimmed().isEmpty() ||
            b.value(QStringLiteral("codmunicipioencerramento")).trimmed().isEmpty())
            return recusa(QStringLiteral("Local ou data do encerramento não informado"));
        m.situacao = QStringLiteral("ENCERRADA");
        m.cstat = QStringLiteral("135");
        m.motivo = aceito;
        m.protocoloEncerramento = prot;
        // The request supplies only the day; the time of day is the moment of the call.
        m.dataEncerramento = QDateTime(dia, QTime::currentTime()).toString(kAgora);
        return QStringList{QStringLiteral("OK"), prot, QStringLiteral("135"), aceito}.join(m_d);
    }
    // A driver inclusion: each numbered after those the manifest received.
    if (b.value(QStringLiteral("sequenciaevento")).toInt() != m.condutoresIncluidos + 1)
        return recusa(QStringLiteral("Duplicidade de evento"));
    // The driver's number must be exactly 11 digits, without punctuation or blanks, as it is
    // matched untrimmed.
    if (b.value(QStringLiteral("nomecondutor")).trimmed().isEmpty() ||
        !QRegularExpression(QStringLiteral("^\\d{11}$"))
             .match(b.value(QStringLiteral("cpfcondutor")))
             .hasMatch())
        return recusa(QStringLiteral("Condutor inválido"));
    // Counted only after every check has passed, so a refused inclusion can be sent again under
    // the same number. With two accepted, the next must carry 3.
    ++m.condutoresIncluidos;
    return QStringList{QStringLiteral("OK"), prot, QStringLiteral("135"), aceito}.join(m_d);
}

// Routes by operation and by whether the request is a POST. Operations that need no stored
// manifest, or look it up themselves, come first; those after the chavenota lookup may rely on the
// manifest being there.
QString ManagerSimulado::atendeMDFe(const QString& op, bool post, const QMap<QString, QString>& q,
                                    const QMap<QString, QString>& b, const QByteArray& host) {
    if (op == u"envia" && post)
        return enviaMDFe(b.value(QStringLiteral("arquivo")));
    if (op == u"consulta" && !post)
        return consultaMDFe(q);
    if ((op == u"cancela" || op == u"encerra" || op == u"inccond") && post)
        return eventoMDFe(op, b);
    if (op == u"status" && !post)
        // The MDF-e service's status: the authority's answer four characters after its marker.
        return QStringLiteral("AMBIENTE=2 - Homologação") + m_d + QStringLiteral("MODOATUAL=") +
               m_modos.value(QStringLiteral("mdfe"), QStringLiteral("Normal")) + m_d +
               QStringLiteral("NORMAL=SIM") + m_d + QStringLiteral("107 - Serviço em Operação") + m_d +
               QStringLiteral("[Estatística]Documentos=") + QString::number(m_mdfes.size());
    // Handles only requests that carry a mode. It must stay ahead of the plain modo branch, which
    // would otherwise take them.
    if (op == u"modo" && !post && q.contains(QStringLiteral("modo"))) {
        const QString pedido = q.value(QStringLiteral("modo")).trimmed().toUpper();
        if (pedido != u"NORMAL" && pedido != u"CONTINGENCIA")
            return excecao(QStringLiteral("EDuzoManConfigException"),
                           QStringLiteral("Modo inválido: ") + pedido);
        // Stored in the spelling the status answer shows, while the reply repeats the upper-cased
        // request.
        m_modos.insert(QStringLiteral("mdfe"),
                       pedido == u"NORMAL" ? QStringLiteral("Normal") : QStringLiteral("Contingência"));
        return QStringLiteral("OK") + m_d + pedido;
    }
    if (op == u"modo" && !post)
        return modo(QStringLiteral("mdfe"), q);
    // The key comes from the body of a POST and from the query otherwise. An unknown key is
    // reported before the operation is looked at, even if that is unknown as well.
    const QString chave = (post ? b : q).value(QStringLiteral("chavenota")).trimmed();
    if (!m_mdfes.contains(chave))
        return excecao(QStringLiteral("EDuzoManMDFeHandleNotFoundException"),
                       QStringLiteral("Documento não encontrado: ") + chave);
    if (op == u"descarta" && post) {
        // The record goes entirely, so a later consult answers not found until the manifest is
        // sent again.
        m_mdfes.remove(chave);
        return QStringLiteral("OK");
    }
    if (op == u"resolve" && post)
        return QStringLiteral("OK");
    // Builds the query a consult would receive, so both routes give the same XML.
    if (op == u"xml" && !post)
        return consultaMDFe({{QStringLiteral("filtro"), QStringLiteral("chave=") + chave},
                             {QStringLiteral("campos"), QStringLiteral("xml")}});
    if (op == u"imprime" && !post)
        return q.value(QStringLiteral("url")) == u"1"
                   ? QStringLiteral("http://") + QString::fromLatin1(host) +
                         QStringLiteral("/ManagerAPIWeb/pdf/") + chave + QStringLiteral(".pdf")
                   : QStringLiteral("OK") + m_d + QStringLiteral("DAMDFE enviado para impressão");
    if (op == u"email" && post)
        return b.value(QStringLiteral("emaildestinatario")).trimmed().isEmpty()
                   ? excecao(QStringLiteral("EDuzoManException"),
                             QStringLiteral("Destinatário não informado"))
                   : QStringLiteral("Email enviado com sucesso");
    // Known operations also end here when sent with the wrong method for an existing key.
    return excecao(QStringLiteral("EDuzoManException"), QStringLiteral("Operação desconhecida: ") + op);
}

} // namespace edocs
