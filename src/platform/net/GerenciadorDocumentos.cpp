/*
 * Builds the two requests made to the document manager and hands them to Send, which does the
 * exchange and raises on failure. Both take their address from ServerURL and their time limits and
 * wait callback from pedido; they differ in how they identify the caller, by cookie or by Basic
 * authorisation.
 */
#include "platform/net/GerenciadorDocumentos.h"

#include "platform/net/Http.h"

#include <QUrl>
#include <algorithm>

namespace net {

namespace {

HttpRequest pedido(const QByteArray& metodo, const QString& url, std::chrono::milliseconds limite,
                   const std::function<void()>& aoEsperar) {
    HttpRequest q;
    q.method = metodo;
    q.url = url;
    // Connecting never gets more than the whole limit: 30 s leaves it 3 s, a limit of 2 s leaves
    // it 2 s.
    q.connectTimeout = std::min(limite, std::chrono::milliseconds(3000));
    q.timeout = limite;
    q.onWait = aoEsperar;
    return q;
}

QByteArray codifica(const QString& s) {
    return QUrl::toPercentEncoding(s);
}

} // namespace

QString ParametrosManager::ServerURL() const {
    QString h = host.trimmed();
    bool seguro = https;
    if (h.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        seguro = true;
        h = h.mid(8);
    } else if (h.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        h = h.mid(7);
    }
    while (h.endsWith(QLatin1Char('/')))
        h.chop(1);
    // The port is always appended, so the stored host must not carry one.
    return (seguro ? QStringLiteral("https://") : QStringLiteral("http://")) + h + QLatin1Char(':') +
           porta.trimmed();
}

QByteArray ParametrosManager::Cookie() const {
    return "ManagerAPIWeb=cnpj=" + codifica(cnpj) + "&grupo=" + codifica(grupo) +
           "&usuario=" + codifica(usuario) + "&senha=" + codifica(senha) + ";";
}

QString GerenciadorDocumentos::Sincroniza() const {
    HttpRequest q =
        pedido("POST", m_p.ServerURL() + QStringLiteral("/ManagerAPIWeb/nfe/envia"), tempoLimite, aoEsperar);
    q.headers = {{"Content-Type", "*/*"}, {"Accept", "text/html, */*"}, {"Cookie", m_p.Cookie()}};
    // The inner '=' is encoded as well, giving "arquivo=Documento%3Ddfe", one field whose value is
    // itself a pair.
    q.body = "arquivo=" + codifica(QStringLiteral("Documento=dfe"));
    return QString::fromUtf8(Send(q).body);
}

QByteArray GerenciadorDocumentos::XmlDaNota(const QString& chave) const {
    const QString url = m_p.ServerURL() + QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") +
                        QString::fromLatin1(codifica(chave)) + QStringLiteral("&encode=true&grupo=") +
                        QString::fromLatin1(codifica(m_p.grupo)) + QStringLiteral("&cnpj=") +
                        QString::fromLatin1(codifica(m_p.cnpj));
    HttpRequest q = pedido("GET", url, tempoLimite, aoEsperar);
    const QByteArray credencial = (m_p.usuario + QLatin1Char(':') + m_p.senha).toUtf8().toBase64();
    q.headers = {{"Accept", "text/html, */*"},
                 {"encode", "true"},
                 {"cnpj", m_p.cnpj.toUtf8()},
                 {"grupo", m_p.grupo.toUtf8()},
                 {"Authorization", "Basic " + credencial}};
    return Send(q).body;
}

} // namespace net
