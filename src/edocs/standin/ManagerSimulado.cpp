/*
 * Plays the document manager in memory, answering each request from maps keyed by document key,
 * batch number or document kind. Atende is the entry: it takes the mutex, splits the target and
 * body into fields and sends the request to the method for its kind and operation. A batch goes
 * through envia, which judges each block and stores the outcome with julga; consulta and the xml,
 * imprime and pdf requests then read that store. The private methods rely on the lock Atende holds
 * and must not take it again, since the mutex is not recursive.
 */
#include "edocs/standin/ManagerSimulado.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace edocs {

namespace {

// The plus signs are replaced before the percent decoding, so that an encoded plus survives:
// "a%2Bb+c" becomes "a+b c". In the opposite order it would turn into a space too.
QString decodifica(QByteArray v) {
    v.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
}

// name=value fields of a query string or form body; a first line "A=x&B=y" of a body counts too.
QMap<QString, QString> campos(const QByteArray& texto) {
    QMap<QString, QString> m;
    // The text is split while still encoded, so an "&" sent as %26 stays inside its value.
    for (const QByteArray& par : texto.split('&')) {
        if (par.isEmpty())
            continue;
        // Cut at the first "=", so a value may hold further ones: "filtro=lote=15" gives the field
        // "filtro" with "lote=15", the form consulta expects.
        const qsizetype i = par.indexOf('=');
        // Names are kept in lower case, so lookups elsewhere must use lower case. A repeated name
        // keeps its last value, and a name without "=" is stored with an empty value, which is
        // enough for tests by contains.
        const QString nome = decodifica(i < 0 ? par : par.left(i)).toLower();
        m.insert(nome, i < 0 ? QString() : decodifica(par.mid(i + 1)));
    }
    return m;
}

// A block's id: the kind ("NFE", "NFCE" of a coupon, "CTe", ...) and the key.
const QRegularExpression kChave(QStringLiteral("^(?:NFe|NFCe|CTe|MDFe)?(\\d{44})$"),
                                QRegularExpression::CaseInsensitiveOption);

// A TX2 block is well formed when its parts and items open and close in order and every other
// line is name=value.
bool blocoBemFormado(const QStringList& linhas) {
    // Works as a stack of the open parts and items, so nesting to any depth is checked.
    QStringList abertos;
    for (const QString& l : linhas) {
        const QString u = l.toUpper();
        if (u == u"INCLUIRITEM" || u == u"INCLUIRCOBRANCA" || u.startsWith(u"INCLUIRPARTE=")) {
            // Drops "INCLUIR" (7 characters) here and "SALVAR" (6) on closing, which leaves the
            // same text for a matching pair: "INCLUIRPARTE=X" and "SALVARPARTE=X" both give
            // "PARTE=X".
            abertos << u.mid(7);
        } else if (u == u"SALVARITEM" || u == u"SALVARCOBRANCA" || u.startsWith(u"SALVARPARTE=")) {
            // The empty test must stay first, because takeLast needs an element. A close that does
            // not match the innermost open entry makes the block malformed.
            if (abertos.isEmpty() || abertos.takeLast() != u.mid(6))
                return false;
        } else if (!l.contains(QLatin1Char('=')) || l.startsWith(QLatin1Char('='))) {
            // A line without "=" or without a name before it is refused; "NAME=" with an empty
            // value passes.
            return false;
        }
    }
    // Anything left open at the end of the block makes it malformed.
    return abertos.isEmpty();
}

// Takes the first field whose name starts with "ID_" and whose value is a key, and returns the 44
// digits without the kind in front. "ID_" fields with other values are passed over; without a key
// the result is empty and envia skips the block.
QString chaveDoBloco(const QStringList& linhas) {
    for (const QString& l : linhas) {
        const qsizetype i = l.indexOf(QLatin1Char('='));
        if (i > 0 && l.left(i).toUpper().startsWith(u"ID_")) {
            const auto m = kChave.match(l.mid(i + 1).trimmed());
            if (m.hasMatch())
                return m.captured(1);
        }
    }
    return {};
}

} // namespace

// The title goes into a "%" comment line of the PDF, so it must not contain a line break. The page
// list is empty.
RespostaSimulada ManagerSimulado::PdfSimulado(const QByteArray& titulo) {
    return {200,
            "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count "
            "0>>endobj\n% " +
                titulo + " (stand-in)\ntrailer<</Root 1 0 R>>\n%%EOF\n",
            "application/pdf"};
}

// With the delimiter "|" the reply reads "EXCEPTION|class|text". Atende sends it with status 200,
// so a client has to recognise the failure by the first field.
QString ManagerSimulado::excecao(const QString& classe, const QString& texto) const {
    return QStringLiteral("EXCEPTION") + m_d + classe + m_d + texto;
}

// Builds the twelve fields that clients read by position, so values that do not apply stay as
// empty fields. Adding or moving one also breaks the xml operation in Atende, which finds the XML
// by its index.
QString ManagerSimulado::linhaDe(const Documento& d, bool comXml) const {
    // Series and number are cut from the key at offsets 22 and 25, and toInt removes the leading
    // zeros: "001" gives "1" and "000000123" gives "123".
    const QString serie = QString::number(d.chave.mid(22, 3).toInt());
    const QString numero = QString::number(d.chave.mid(25, 9).toInt());
    // A cancelled document was authorised before, so it keeps its authorisation date and its XML.
    const bool autorizada = d.situacao == u"AUTORIZADA" || d.situacao == u"CANCELADA";
    QStringList f{d.protocolo,
                  d.chave,
                  d.cstat,
                  d.motivo,
                  d.situacao,
                  QStringLiteral("0"),
                  QString(),
                  d.dataCancelamento,
                  autorizada ? QStringLiteral("02/01/2024 10:00:00") : QString(),
                  numero,
                  serie,
                  d.protocoloCancelamento};
    QString s = f.join(m_d);
    // The XML becomes the thirteenth field, after a marker of nine characters. A rejected document
    // gets no such field even when the XML is asked for.
    if (comXml && autorizada)
        s += m_d + QStringLiteral("<xmldest>") + XmlAutorizado(d.chave, d.protocolo);
    return s;
}

// The new state replaces whatever was stored under the key, so sending a cancelled or rejected
// document again judges it afresh.
void ManagerSimulado::julga(const QString& chave, bool aceito, const QString& autorizado,
                            const QString& rejeitado) {
    Documento d;
    d.chave = chave;
    if (aceito) {
        d.cstat = QStringLiteral("100");
        d.motivo = autorizado;
        d.situacao = QStringLiteral("AUTORIZADA");
        // The counter is padded to 11 digits, so the first protocol is "135900000000001".
        // Rejections do not use up a number.
        d.protocolo = QStringLiteral("1359%1").arg(++m_protocolos, 11, 10, QLatin1Char('0'));
    } else {
        d.cstat = QStringLiteral("225");
        d.motivo = rejeitado;
        d.situacao = QStringLiteral("REJEITADA");
    }
    m_documentos.insert(chave, d);
}

// Reads a batch in two passes: first the header fields, then the blocks from INCLUIR to SALVAR.
// Each block with a key is judged alone, so one malformed block does not stop the others.
QString ManagerSimulado::envia(const QString& arquivo) {
    const QStringList linhas =
        arquivo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    QString lote;
    bool tx2 = false;
    for (const QString& l : linhas) {
        if (l.startsWith(u"NumLote=", Qt::CaseInsensitive))
            lote = l.mid(8).trimmed();
        else if (l.compare(u"Formato=tx2", Qt::CaseInsensitive) == 0)
            tx2 = true;
    }
    // Checked before any block is judged, so a refused batch leaves the store untouched.
    if (lote.isEmpty() || !tx2)
        return excecao(QStringLiteral("EDuzoManException"),
                       QStringLiteral("Lote TX2 inválido: NumLote e Formato=tx2 são obrigatórios"));
    QStringList chaves;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (linhas[i].compare(u"INCLUIR", Qt::CaseInsensitive) != 0)
            continue;
        QStringList bloco;
        qsizetype j = i + 1;
        // The next INCLUIR also ends a block, so one that lacks its SALVAR does not swallow the
        // block after it.
        while (j < linhas.size() && linhas[j].compare(u"SALVAR", Qt::CaseInsensitive) != 0 &&
               linhas[j].compare(u"INCLUIR", Qt::CaseInsensitive) != 0)
            bloco << linhas[j++];
        // Tells a block ended by SALVAR from one cut short by another INCLUIR or by the end of the
        // text; the latter is rejected whatever its lines hold.
        const bool fechado = j < linhas.size() && linhas[j].compare(u"SALVAR", Qt::CaseInsensitive) == 0;
        const QString chave = chaveDoBloco(bloco);
        if (chave.isEmpty())
            continue; // a block without a key cannot be reported on
        julga(chave, fechado && blocoBemFormado(bloco), QStringLiteral("Autorizado o uso da NF-e"),
              QStringLiteral("Rejeicao: Falha no Schema XML do lote de NFe"));
        chaves << chave;
        // The loop's increment then lands on the line that ended the block. If that is the INCLUIR
        // at index 9, i becomes 8 and the next round starts at 9.
        i = j - 1;
    }
    m_lotes.insert(lote, chaves);
    // The reply confirms receipt alone: rejected blocks still give "OK", and their outcome is
    // learned by querying the batch.
    return QStringLiteral("OK") + m_d + lote;
}

// Filters by "lote=" or "chave=" and answers one status line per document. An unknown filter
// matches nothing and so ends in the not-found reply.
QString ManagerSimulado::consulta(const QMap<QString, QString>& q) const {
    const QString filtro = q.value(QStringLiteral("filtro"));
    const bool comXml = q.value(QStringLiteral("campos")).contains(QLatin1String("xmldestinatario")) ||
                        q.value(QStringLiteral("campos")).contains(QLatin1String("xmlcteautorizado"));
    QStringList linhas;
    if (filtro.startsWith(u"lote=", Qt::CaseInsensitive)) {
        // The batch keeps the keys of documents removed later by descarta, hence the test before
        // each line is built.
        for (const QString& chave : m_lotes.value(filtro.mid(5).trimmed()))
            if (m_documentos.contains(chave))
                linhas << linhaDe(m_documentos.value(chave), comXml);
    } else if (filtro.startsWith(u"chave=", Qt::CaseInsensitive)) {
        const QString chave = filtro.mid(6).trimmed();
        if (!m_documentos.contains(chave))
            return excecao(QStringLiteral("EDuzoManNFeHandleNotFoundException"),
                           QStringLiteral("Documento não encontrado: ") + chave);
        const Documento& d = m_documentos[chave];
        // These two cancellation requests must name exactly one field, unlike the XML fields
        // above, which may stand in a list. They answer with the XML instead of a status line.
        if (q.value(QStringLiteral("campos")) == u"xmlctecancelamento")
            return cancelamentoCTe(d);
        if (q.value(QStringLiteral("campos")) == u"xmlcancdestinatario")
            return QStringLiteral("<xmlcanc>") + QStringLiteral("<procCancNFe><chNFe>") + chave +
                   QStringLiteral("</chNFe><nProt>") + d.protocoloCancelamento +
                   QStringLiteral("</nProt></procCancNFe>");
        linhas << linhaDe(d, comXml);
    }
    if (linhas.isEmpty())
        return excecao(QStringLiteral("EDuzoManNFeHandleNotFoundException"),
                       QStringLiteral("Nenhum registro foi encontrado"));
    return linhas.join(QStringLiteral("\r\n"));
}

QString ManagerSimulado::cancela(const QMap<QString, QString>& c) {
    // recusaCancelamento answers an empty text when the request may proceed. It has to run before
    // cancelado, which is given no way to refuse.
    if (const QString recusa = recusaCancelamento(c); !recusa.isEmpty())
        return recusa;
    return linhaDe(cancelado(c, QStringLiteral("Evento registrado e vinculado a NF-e")), false);
}

void ManagerSimulado::DefineVencimentoCertificado(const QDateTime& vencimento) {
    std::lock_guard lock(m_mutex);
    // A separate flag is needed because an invalid date is a setting in its own right, answered
    // with an empty reply; it could not also stand for "not set".
    m_vencimentoDefinido = true;
    m_vencimento = vencimento;
}

// Takes the lock itself, so it is for callers outside Atende. status and modo read m_modos
// directly, as calling this under the lock would hang.
QString ManagerSimulado::Modo(const QString& tipo) const {
    std::lock_guard lock(m_mutex);
    return m_modos.value(tipo, QStringLiteral("Normal"));
}

// The status reply: the environment, the mode in force, then the backup and the normal
// authoriser, each after a marker of 13 characters.
QString ManagerSimulado::status(const QString& tipo) const {
    // The CT-e's markers are followed by 4 characters of the manager's.
    const QString autorizador = tipo == u"cte" ? QStringLiteral("[RS]") : QStringLiteral("[Autorizador] ");
    return QStringLiteral("AMBIENTE=2 - Homologação") + m_d + QStringLiteral("MODOATUAL=") +
           m_modos.value(tipo, QStringLiteral("Normal")) + m_d + QStringLiteral("SCAN=") + autorizador +
           QStringLiteral("107 - Serviço em Operação") + m_d + QStringLiteral("NORMAL=") + autorizador +
           QStringLiteral("107 - Serviço em Operação") + m_d + QStringLiteral("[Estatística]Documentos=") +
           QString::number(m_documentos.size());
}

// The mode requests: a change (the manager's mode words), the configuration and the certificate's
// expiry.
QString ManagerSimulado::modo(const QString& tipo, const QMap<QString, QString>& q) {
    static const QStringList kNFe{QStringLiteral("Normal"), QStringLiteral("FSDA"), QStringLiteral("EPEC"),
                                  QStringLiteral("DPEC"),   QStringLiteral("SCAN"), QStringLiteral("SVCAN"),
                                  QStringLiteral("SVCRS"),  QStringLiteral("SVCSP")};
    static const QStringList kNFCe{QStringLiteral("1"), QStringLiteral("FSDA"), QStringLiteral("10")};
    // The presence of the name is enough and its value is ignored. It is tested before "modo", so
    // a request carrying both changes nothing.
    if (q.contains(QStringLiteral("getvencimentocertificado"))) {
        const QDateTime vence = m_vencimentoDefinido
                                    ? m_vencimento
                                    : QDateTime(QDate::currentDate().addDays(365), QTime(23, 59, 59));
        return vence.isValid() ? vence.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    }
    if (q.contains(QStringLiteral("modo"))) {
        const QString pedido = q.value(QStringLiteral("modo")).trimmed();
        // The coupon kind has its own mode words; the other kinds that reach this method share the
        // first list.
        const QStringList& validos = tipo == u"nfce" ? kNFCe : kNFe;
        qsizetype achado = -1;
        for (qsizetype k = 0; k < validos.size(); ++k)
            if (validos[k].compare(pedido, Qt::CaseInsensitive) == 0)
                achado = k;
        if (achado < 0)
            return excecao(QStringLiteral("EDuzoManConfigException"),
                           QStringLiteral("Modo inválido: ") + pedido);
        // Stores the list's spelling and not the request's, so "svcan" is kept and reported as
        // "SVCAN". A refused word returns earlier and leaves the mode as it was.
        m_modos.insert(tipo, validos[achado]);
        return QStringLiteral("OK") + m_d + QStringLiteral("Modo alterado para ") + validos[achado];
    }
    return QStringLiteral("NumeroAutomatico=0\r\nModoOperacao=") +
           m_modos.value(tipo, QStringLiteral("Normal"));
}

RespostaSimulada ManagerSimulado::Atende(const QByteArray& metodo, const QByteArray& alvo,
                                         const QByteArray& corpo, const QByteArray& host,
                                         const QByteArray& cookie) {
    // Held for the whole request, so concurrent requests are answered one after another and each
    // sees a consistent store.
    std::lock_guard lock(m_mutex);
    const qsizetype interrogacao = alvo.indexOf('?');
    const QString caminho = QString::fromUtf8(interrogacao < 0 ? alvo : alvo.left(interrogacao));
    const QMap<QString, QString> q = campos(interrogacao < 0 ? QByteArray() : alvo.mid(interrogacao + 1));
    const QMap<QString, QString> b = campos(corpo);
    const auto texto = [](const QString& s) {
        return RespostaSimulada{200, s.toUtf8(), "text/plain; charset=utf-8"};
    };
    // Asked before the routes and the cookie test below, so neither applies to a request that
    // atendeSAT takes.
    if (RespostaSimulada sat; atendeSAT(metodo, caminho, q, corpo, host, cookie, sat))
        return sat;

    static const QRegularExpression rota(QStringLiteral("^/ManagerAPIWeb/(nfe|cte|mdfe|nfse|nfce)/(\\w+)$"));
    static const QRegularExpression pdf(QStringLiteral("^/ManagerAPIWeb/pdf/(\\d{44})\\.pdf$"));
    // Served without the cookie test, so the address given by imprime opens by itself. The key
    // must be known as a document or as a manifest.
    if (const auto m = pdf.match(caminho); m.hasMatch() && metodo == "GET") {
        if (!m_documentos.contains(m.captured(1)) && !m_mdfes.contains(m.captured(1)))
            return {404, "documento desconhecido", "text/plain"};
        return PdfSimulado("DANFE " + m.captured(1).toLatin1());
    }
    const auto m = rota.match(caminho);
    if (!m.hasMatch())
        return {404, "caminho desconhecido", "text/plain"};
    // Looks for the two names in the cookie and does not compare their values.
    if (!cookie.contains("ManagerAPIWeb=") || !cookie.contains("senha="))
        return texto(
            excecao(QStringLiteral("EDuzoManException"), QStringLiteral("Usuário não identificado")));
    // The operation is matched in any case, whereas the path before it must match the route's
    // lower-case kinds exactly.
    const QString op = m.captured(2).toLower();
    const bool post = metodo == "POST";
    if (m.captured(1) == u"mdfe")
        return texto(atendeMDFe(op, post, q, b, host));
    // Mode and status of service invoices go on to the shared code below; their other operations
    // have their own handler.
    if (m.captured(1) == u"nfse" && op != u"modo" && op != u"status")
        return atendeNFSe(op, post, q, b, corpo, host);

    if (op == u"envia" && post)
        return texto(m.captured(1) == u"cte" ? enviaCTe(b.value(QStringLiteral("arquivo")))
                                             : envia(b.value(QStringLiteral("arquivo"))));
    if (op == u"consulta" && !post)
        return texto(consulta(q));
    if (op == u"cancela" && post)
        return texto(m.captured(1) == u"cte" ? cancelaCTe(b) : cancela(b));
    if ((op == u"resolve" || op == u"descarta") && post) {
        const QString chave = b.value(QStringLiteral("chavenota")).trimmed();
        if (!m_documentos.contains(chave))
            return texto(excecao(QStringLiteral("DuzoManNFeHandleNotFoundException"),
                                 QStringLiteral("Documento não encontrado: ") + chave));
        // Both operations require a known key, but resolve changes nothing; descarta forgets the
        // document, so a later query by its key is answered as not found.
        if (op == u"descarta")
            m_documentos.remove(chave);
        return texto(QStringLiteral("OK"));
    }
    if (op == u"xml" && !post) {
        const QString chave = q.value(QStringLiteral("chavenota")).trimmed();
        if (!m_documentos.contains(chave))
            return texto(excecao(QStringLiteral("EDuzoManNFeHandleNotFoundException"),
                                 QStringLiteral("Documento não encontrado: ") + chave));
        // Section 12 counts from zero and runs to the end of the text, so a delimiter inside the
        // XML does not cut it. mid(9) then removes the "<xmldest>" marker. For a rejected document
        // there is no such section and the reply is empty.
        return texto(linhaDe(m_documentos.value(chave), true).section(m_d, 12).mid(9));
    }
    if (op == u"imprime" && !post) {
        const QString chave = q.value(QStringLiteral("chavenota")).trimmed();
        if (!m_documentos.contains(chave))
            return texto(excecao(QStringLiteral("EDuzoManNFeHandleNotFoundException"),
                                 QStringLiteral("Documento não encontrado: ") + chave));
        // The address is built from the request's own Host header, so it leads back to the host
        // and port the client used, where the pdf route answers it.
        return texto(QStringLiteral("http://") + QString::fromLatin1(host) +
                     QStringLiteral("/ManagerAPIWeb/pdf/") + chave + QStringLiteral(".pdf"));
    }
    if (op == u"status" && !post)
        return texto(status(m.captured(1)));
    if (op == u"modo" && !post)
        return texto(modo(m.captured(1), q));
    if (op == u"email" && post)
        return texto(email(b));
    if (op == u"inutiliza" && post)
        return texto(inutiliza(b));
    // Also reached by a known operation sent with the wrong method, such as envia without POST.
    return {404, "operação desconhecida", "text/plain"};
}

} // namespace edocs
