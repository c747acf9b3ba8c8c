// The stand-in's answers for service invoices (NFS-e): a TX2 batch of RPS is answered with one
// line per RPS, its handle first; a well-formed RPS is authorised at once, a malformed one rejected,
// an RPS the city already holds authorised is refused as existing. Consults find the RPS by handle,
// integration id or number and series, as status lines in the order the consult asks its fields;
// the resolve and the discard name a known handle, the cancellation an authorised RPS, the e-mail
// a known handle and an address; the printout of an authorised RPS is a small PDF on this host.
// The issuer's tax id of a filter is not checked: the stand-in keeps the RPS of whoever logs in.
#include "edocs/standin/ManagerSimulado.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace edocs {

namespace {

const QString kNenhum = QStringLiteral("Nenhum registro encontrado");
const QString kAgora = QStringLiteral("dd/MM/yyyy HH:mm:ss");

bool marcador(const QString& linha, const char* nome) {
    return linha.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0;
}

// The value of the first "name=value" line of that name (letter case ignored), or a null text.
QString valor(const QStringList& linhas, std::initializer_list<const char*> nomes) {
    for (const char* nome : nomes) {
        const QString prefixo = QString::fromLatin1(nome) + QLatin1Char('=');
        for (const QString& l : linhas)
            if (l.startsWith(prefixo, Qt::CaseInsensitive))
                return l.mid(prefixo.size()).trimmed();
    }
    return {};
}

// An RPS is well formed when its own part is closed by "SALVARRPS", each invoice and service block
// after it is closed by its own marker, and every other line is name=value.
bool rpsBemFormado(const QStringList& linhas) {
    bool rpsFechado = false;
    QString aberto;
    for (const QString& l : linhas) {
        if (marcador(l, "SALVARRPS")) {
            if (rpsFechado || !aberto.isEmpty())
                return false;
            rpsFechado = true;
        } else if (marcador(l, "INCLUIRFATURA") || marcador(l, "INCLUIRSERVICO")) {
            if (!rpsFechado || !aberto.isEmpty())
                return false;
            aberto = l.mid(7).toUpper();
        } else if (marcador(l, "SALVARFATURA") || marcador(l, "SALVARSERVICO")) {
            if (aberto != l.mid(6).toUpper())
                return false;
            aberto.clear();
        } else if (!l.contains(QLatin1Char('=')) || l.startsWith(QLatin1Char('='))) {
            return false;
        }
    }
    return rpsFechado && aberto.isEmpty();
}

// A consult's filter ("handle=H1", "cnpj=... and nrps=1 and serie=A") as its conditions, names in
// lower case; empty when a part is not name=value.
QMap<QString, QString> condicoes(const QString& filtro) {
    static const QRegularExpression kE(QStringLiteral("\\s+and\\s+"),
                                       QRegularExpression::CaseInsensitiveOption);
    QMap<QString, QString> c;
    for (const QString& parte : filtro.split(kE, Qt::SkipEmptyParts)) {
        const qsizetype i = parte.indexOf(QLatin1Char('='));
        if (i <= 0)
            return {};
        c.insert(parte.left(i).trimmed().toLower(), parte.mid(i + 1).trimmed());
    }
    return c;
}

} // namespace

QString ManagerSimulado::linhaNFSe(const Rps& r) const {
    return QStringList{
        r.protocolo,        r.idIntegracao,    r.motivo, r.situacao, QStringLiteral("0"),    QString(),
        r.dataCancelamento, r.dataAutorizacao, r.numero, r.serie,    r.protocoloCancelamento}
        .join(m_d);
}

QString ManagerSimulado::handleIntegrado(const QString& idIntegracao) const {
    for (const Rps& r : m_rps)
        if (r.idIntegracao == idIntegracao)
            return r.handle;
    return {};
}

QString ManagerSimulado::enviaNFSe(const QString& arquivo) {
    const QStringList linhas =
        arquivo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    if (!linhas.contains(QStringLiteral("formato=tx2"), Qt::CaseInsensitive))
        return excecao(QStringLiteral("EDuzoManException"),
                       QStringLiteral("Lote TX2 inválido: formato=tx2 é obrigatório"));
    const QString cidade = valor(linhas, {"nomecidade"});
    QStringList respostas;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (!marcador(linhas[i], "INCLUIRRPS"))
            continue;
        QStringList bloco;
        qsizetype j = i + 1;
        while (j < linhas.size() && !marcador(linhas[j], "INCLUIRRPS"))
            bloco << linhas[j++];
        i = j - 1;

        Rps r;
        r.idIntegracao = valor(bloco, {"idIntegracao"});
        r.numero = valor(bloco, {"NumeroRps", "Numerort"});
        r.serie = valor(bloco, {"SerieRps", "codigoseriert"});
        r.cidade = cidade;
        if (r.idIntegracao.isEmpty()) {
            respostas << excecao(
                QStringLiteral("EDuzoManException"),
                QStringLiteral("RPS sem idIntegracao: o documento não pode ser identificado"));
            continue;
        }
        const auto existente = std::find_if(m_rps.cbegin(), m_rps.cend(), [&r](const Rps& outro) {
            return outro.situacao == u"AUTORIZADA" && outro.numero == r.numero && outro.serie == r.serie &&
                   outro.cidade.compare(r.cidade, Qt::CaseInsensitive) == 0;
        });
        if (existente != m_rps.cend()) {
            respostas << excecao(
                QStringLiteral("EDuzoManNFSeJaExisteException"),
                QStringLiteral("A rps(%1) série(%2) já existe no Manager").arg(r.numero, r.serie));
            continue;
        }
        // A second send of the same document replaces the one the manager kept.
        m_rps.remove(handleIntegrado(r.idIntegracao));
        r.handle = QStringLiteral("NFSE%1").arg(++m_handles);
        if (!r.numero.isEmpty() && rpsBemFormado(bloco)) {
            r.situacao = QStringLiteral("AUTORIZADA");
            r.motivo = QStringLiteral("RPS convertido em NFS-e");
            r.protocolo = QStringLiteral("5513%1").arg(++m_protocolos, 11, 10, QLatin1Char('0'));
            r.dataAutorizacao = QDateTime::currentDateTime().toString(kAgora);
        } else {
            r.situacao = QStringLiteral("REJEITADA");
            r.motivo = QStringLiteral("Rejeicao: RPS mal formado (blocos ou campos invalidos)");
        }
        m_rps.insert(r.handle, r);
        respostas << r.handle + m_d + QStringLiteral("RPS recebido");
    }
    if (respostas.isEmpty())
        return excecao(QStringLiteral("EDuzoManException"), QStringLiteral("Lote TX2 sem RPS"));
    return respostas.join(QStringLiteral("\r\n"));
}

QString ManagerSimulado::consultaNFSe(const QMap<QString, QString>& q) const {
    if (q.value(QStringLiteral("visao")).compare(u"TspdNFSe", Qt::CaseInsensitive) != 0)
        return excecao(QStringLiteral("EDuzoManException"), QStringLiteral("Visão desconhecida"));
    const QMap<QString, QString> c = condicoes(q.value(QStringLiteral("filtro")));
    static const QStringList kConhecidas{QStringLiteral("handle"), QStringLiteral("idintegracao"),
                                         QStringLiteral("nrps"), QStringLiteral("serie"),
                                         QStringLiteral("cnpj")};
    if (c.isEmpty())
        return excecao(QStringLiteral("EDuzoManException"), QStringLiteral("Filtro inválido"));
    for (auto it = c.cbegin(); it != c.cend(); ++it)
        if (!kConhecidas.contains(it.key()))
            return excecao(QStringLiteral("EDuzoManException"),
                           QStringLiteral("Campo de filtro desconhecido: ") + it.key());
    const auto atende = [&c](const QString& campo, const QString& valor) {
        return !c.contains(campo) || c.value(campo) == valor;
    };
    const bool soHandle =
        q.value(QStringLiteral("campos")).trimmed().compare(u"handle", Qt::CaseInsensitive) == 0;
    QStringList linhas;
    for (const Rps& r : m_rps)
        if (atende(QStringLiteral("handle"), r.handle) &&
            atende(QStringLiteral("idintegracao"), r.idIntegracao) &&
            atende(QStringLiteral("nrps"), r.numero) && atende(QStringLiteral("serie"), r.serie))
            linhas << (soHandle ? r.handle : linhaNFSe(r));
    if (linhas.isEmpty())
        return kNenhum;
    return soHandle ? linhas.first() : linhas.join(QStringLiteral("\r\n"));
}

QString ManagerSimulado::cancelaNFSe(const QMap<QString, QString>& b) {
    const QString handle = handleIntegrado(b.value(QStringLiteral("idintegracao")).trimmed());
    if (handle.isEmpty())
        return excecao(QStringLiteral("EDuzoManException"), QStringLiteral("RPS não encontrado no Manager"));
    Rps& r = m_rps[handle];
    if (r.situacao != u"AUTORIZADA")
        return excecao(QStringLiteral("EDuzoManException"),
                       QStringLiteral("Somente uma NFS-e autorizada pode ser cancelada"));
    r.situacao = QStringLiteral("CANCELADA");
    r.motivo = QStringLiteral("Cancelamento de NFS-e homologado");
    r.protocoloCancelamento = QStringLiteral("5514%1").arg(++m_protocolos, 11, 10, QLatin1Char('0'));
    r.dataCancelamento = QDateTime::currentDateTime().toString(kAgora);
    return QStringLiteral("OK") + m_d + r.protocoloCancelamento + m_d + r.motivo;
}

QString ManagerSimulado::emailNFSe(const QByteArray& corpo) const {
    // One encoded piece of "Name=value" lines.
    QByteArray texto = corpo;
    texto.replace('+', ' ');
    const QStringList linhas =
        QString::fromUtf8(QByteArray::fromPercentEncoding(texto))
            .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    const QString endereco = valor(linhas, {"EmailTomador"});
    if (endereco.isEmpty())
        return excecao(QStringLiteral("EDuzoManException"), QStringLiteral("Destinatário não informado"));
    if (!m_rps.contains(valor(linhas, {"Handle"})))
        return excecao(QStringLiteral("EDuzoManException"),
                       QStringLiteral("NFS-e não encontrada no Manager"));
    return QStringLiteral("E-mail enviado para ") + endereco;
}

RespostaSimulada ManagerSimulado::atendeNFSe(const QString& op, bool post, const QMap<QString, QString>& q,
                                             const QMap<QString, QString>& b, const QByteArray& corpo,
                                             const QByteArray& host) {
    const auto texto = [](const QString& s) {
        return RespostaSimulada{200, s.toUtf8(), "text/plain; charset=utf-8"};
    };
    if (op == u"envia" && post)
        return texto(enviaNFSe(b.value(QStringLiteral("arquivo"))));
    if (op == u"consulta" && !post)
        return texto(consultaNFSe(q));
    if ((op == u"resolve" || op == u"descarta") && post) {
        const QString handle = b.value(QStringLiteral("handle")).trimmed();
        if (!m_rps.contains(handle))
            return texto(excecao(QStringLiteral("EDuzoManException"),
                                 QStringLiteral("Handle não encontrado: ") + handle));
        if (op == u"descarta")
            m_rps.remove(handle);
        return texto(QStringLiteral("OK"));
    }
    if (op == u"cancela" && post)
        return texto(cancelaNFSe(b));
    if (op == u"email" && post)
        return texto(emailNFSe(corpo));
    if (op == u"imprime" && !post) {
        // The printout of an authorised or cancelled RPS of the city, as an address on this host.
        for (const Rps& r : m_rps)
            if ((r.situacao == u"AUTORIZADA" || r.situacao == u"CANCELADA") &&
                r.numero == q.value(QStringLiteral("numrps")).trimmed() &&
                r.serie == q.value(QStringLiteral("serierps")).trimmed() &&
                r.cidade.compare(q.value(QStringLiteral("nomecidade")).trimmed(), Qt::CaseInsensitive) == 0)
                return texto(QStringLiteral("http://") + QString::fromLatin1(host) +
                             QStringLiteral("/ManagerAPIWeb/nfse/pdf?Handle=") + r.handle);
        return texto(
            excecao(QStringLiteral("EDuzoManException"), QStringLiteral("NFS-e não encontrada no Manager")));
    }
    if (op == u"pdf" && !post) {
        const QString handle = q.value(QStringLiteral("handle"));
        if (!m_rps.contains(handle))
            return {404, "documento desconhecido", "text/plain"};
        return PdfSimulado("NFS-e " + m_rps.value(handle).numero.toLatin1());
    }
    return {404, "operação desconhecida", "text/plain"};
}

} // namespace edocs
