/*
 * Turns a company's settings into HTTP requests to the manager and hands the replies back as text
 * or bytes. The private pedido sets the address, the time limits and the wait callback; Pedido
 * adds headers and fields on top of it, and Get, Post and Envia send the result. BaixaPdf,
 * Sincroniza and XmlDaNota start from pedido directly because their headers differ. The address
 * and credentials come from m_p, so the constructor or Configura has to fill it before a request
 * goes out. Text replies are returned without a look for the manager's own error text: the caller
 * passes them to validaException.
 */
#include "edocs/manager/GerenciadorDocumentos.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/net/Http.h"

#include <QUrl>
#include <algorithm>

namespace edocs {

namespace {

QString rfc3986(const QString& s) {
    return QString::fromLatin1(CodificaUrl(s, Codificacao::Rfc3986));
}

// The text after the first delimiter, and what is left after it (the whole text, with an empty
// field, when there is none).
QString corta(QString& resto, const QString& delimitador) {
    // An empty delimiter counts as not found, so the text stays whole.
    const qsizetype i = delimitador.isEmpty() ? -1 : resto.indexOf(delimitador);
    if (i < 0)
        return QString();
    QString campo = resto.left(i);
    // The delimiter may be longer than one character, hence its size: with "||", "a||b||c" gives
    // "a" and leaves "b||c".
    resto.remove(0, i + delimitador.size());
    return campo;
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
    // The port is appended unconditionally, so host must not carry a port or path of its own.
    return (seguro ? QStringLiteral("https://") : QStringLiteral("http://")) + h + QLatin1Char(':') +
           porta.trimmed();
}

QByteArray ParametrosManager::Cookie(Codificacao modo) const {
    return "ManagerAPIWeb=cnpj=" + CodificaUrl(cnpj, modo) + "&grupo=" + CodificaUrl(grupo, modo) +
           "&usuario=" + CodificaUrl(usuario, modo) + "&senha=" + CodificaUrl(senha, modo) + ";";
}

// p.senha is not looked at: the caller states in senhaConfigurada whether there is a password. The
// delimiter is tested untrimmed, so a single blank is a valid one. A missing CNPJ is not reported.
QStringList ParametrosQueFaltam(const ParametrosManager& p, bool senhaConfigurada) {
    const std::pair<bool, const char*> exigidos[] = {
        {!p.host.trimmed().isEmpty(), "Atenção! Host não configurado!"},
        {!p.porta.trimmed().isEmpty(), "Atenção! Porta não configurada!"},
        {!p.grupo.trimmed().isEmpty(), "Atenção! Grupo não configurado!"},
        {!p.usuario.trimmed().isEmpty(), "Atenção! Usuario não configurado!"},
        {senhaConfigurada, "Atenção! Senha não configurada!"},
        {!p.delimitador.isEmpty(), "Atenção! Delimitador não configurado!"},
    };
    QStringList faltam;
    for (const auto& [presente, mensagem] : exigidos)
        if (!presente)
            faltam << QString::fromUtf8(mensagem);
    return faltam;
}

bool validaExceptionSemRetornarExcecao(const QString& retorno) {
    // The word counts wherever it stands in the reply, not only in the class field.
    return retorno.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive);
}

void validaException(const QString& retorno, const QString& delimitador) {
    if (!validaExceptionSemRetornarExcecao(retorno))
        return;
    // Only two cuts are made, so later delimiters stay in the message: with ",",
    // "EXCEPTION,EErro,Falha, tente" gives class "EErro" and message "Falha, tente". With a single
    // delimiter the class is empty and the message is what follows it.
    QString resto = retorno;
    corta(resto, delimitador); // the first field
    const QString classe = corta(resto, delimitador);
    throw ErroManager(classe, resto);
}

// ------------------------------------------------------------------ connection

void GerenciadorDocumentos::Configura(ParametrosManager p) {
    // The check runs on the parameter before m_p is touched. The constructor that takes settings
    // makes no such check.
    const QStringList faltam = ParametrosQueFaltam(p, !p.senha.isEmpty());
    if (!faltam.isEmpty())
        throw core::Exception(faltam.first());
    m_p = std::move(p);
}

ParametrosManager GerenciadorDocumentos::ParametrosDaLinhaEDoc(const db::DataSet& linha,
                                                               const QVariant& cnpj) {
    const auto valor = [&](const char* nome) {
        // An empty dataset or an absent column reads as empty text, so it surfaces later as a
        // missing setting in Configura.
        if (linha.IsEmpty())
            return QString();
        const db::Field* f = linha.FindField(QLatin1String(nome));
        return f ? f->AsString() : QString();
    };
    ParametrosManager p;
    p.host = valor("EDOC_HOST").trimmed();
    p.porta = valor("EDOC_PORTA").trimmed();
    p.grupo = valor("EDOC_GRUPO").trimmed();
    p.usuario = valor("EDOC_USUARIO").trimmed();
    // Password and delimiter are taken untrimmed, since a blank can be a significant part of
    // either.
    p.senha = valor("EDOC_SENHA");
    p.delimitador = valor("EDOC_DELIMITADOR");
    p.https = valor("EDOC_HTTPS").trimmed() == u"1";
    // Only a null cnpj falls back to the row; an empty but non-null one is kept as given.
    p.cnpj = (cnpj.isNull() ? valor("CNPJ") : cnpj.toString()).trimmed();
    return p;
}

void GerenciadorDocumentos::configurarParametrosEDoc(const db::DataSet& parametros, const QVariant& cnpj) {
    try {
        Configura(ParametrosDaLinhaEDoc(parametros, cnpj));
    } catch (const core::Exception& e) {
        // The cause follows the "\r", so a missing host ends in "retornado.\rAtenção! Host não
        // configurado!". Whatever was caught leaves as a plain core::Exception.
        throw core::Exception(
            QStringLiteral(
                "Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r") +
            e.Message());
    }
}

// ------------------------------------------------------------------ requests

net::HttpRequest GerenciadorDocumentos::pedido(const QByteArray& metodo, const QString& url) const {
    net::HttpRequest q;
    q.method = metodo;
    q.url = url;
    // Connecting may not outlast the whole exchange: a tempoLimite of 1000 ms lowers this limit
    // from 3000 to 1000.
    q.connectTimeout = std::min(tempoLimite, std::chrono::milliseconds(3000));
    q.timeout = tempoLimite;
    q.onWait = aoEsperar;
    return q;
}

net::HttpRequest GerenciadorDocumentos::Pedido(const QByteArray& metodo, const QString& caminho,
                                               const Campos& campos) const {
    // The comparison is exact: a method other than "GET" in capitals sends its fields in the body.
    const bool post = metodo != "GET";
    QString url = m_p.ServerURL() + caminho;
    if (!post && !campos.isEmpty())
        url += QLatin1Char('?') + QString::fromLatin1(Junta(campos));
    net::HttpRequest q = pedido(metodo, url);
    q.headers = {
        {"Accept", "*/*"}, {"Content-Language", "pt-br"}, {"Cookie", m_p.Cookie(Codificacao::Formulario)}};
    if (post) {
        q.headers.append(net::HttpHeader("Content-Type", "application/x-www-form-urlencoded"));
        q.body = Junta(campos);
    }
    return q;
}

QString GerenciadorDocumentos::Get(const QString& caminho, const Campos& consulta) const {
    return QString::fromUtf8(net::Send(Pedido("GET", caminho, consulta)).body);
}

QString GerenciadorDocumentos::Post(const QString& caminho, const Campos& corpo) const {
    return QString::fromUtf8(net::Send(Pedido("POST", caminho, corpo)).body);
}

QString GerenciadorDocumentos::Envia(Documento d, Operacao o, const Campos& campos) const {
    // The route decides the method, so the same fields become a query string or a body depending
    // on the operation.
    return QString::fromUtf8(net::Send(Pedido(RotaDe(o).metodo, Caminho(d, o), campos)).body);
}

// ------------------------------------------------------------------ addresses handed back

bool EnderecoNoServidor(const QUrl& u, const QUrl& servidor) {
    const QString esquema = u.scheme().toLower();
    // Scheme and port may differ from the server's; MesmaOrigem makes the stricter test before the
    // cookie is sent. The empty host is refused explicitly because two empty hosts would compare
    // equal.
    return u.isValid() && (esquema == u"http" || esquema == u"https") && u.userInfo().isEmpty() &&
           !u.host().isEmpty() && u.host().compare(servidor.host(), Qt::CaseInsensitive) == 0;
}

bool MesmaOrigem(const QUrl& a, const QUrl& b) {
    const auto porta = [](const QUrl& u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && porta(a) == porta(b);
}

bool GerenciadorDocumentos::EnderecoDoManager(const QString& url) const {
    // Strict parsing makes a malformed address invalid, and so refused, instead of having Qt
    // repair it.
    return EnderecoNoServidor(QUrl(url.trimmed(), QUrl::StrictMode), QUrl(m_p.ServerURL()));
}

QByteArray GerenciadorDocumentos::BaixaPdf(const QString& url) const {
    if (!EnderecoDoManager(url))
        throw core::Exception(
            QStringLiteral("Atenção! O Manager eDoc devolveu um endereço fora do seu servidor: ") +
            net::EnderecoVisivel(url));
    // Parsed exactly as in EnderecoDoManager, so the address fetched is the one that was checked.
    const QUrl endereco(url.trimmed(), QUrl::StrictMode);
    net::HttpRequest q = pedido("GET", endereco.toString(QUrl::FullyEncoded));
    q.headers = {{"Accept", "*/*"}, {"Content-Language", "pt-br"}};
    if (MesmaOrigem(endereco, QUrl(m_p.ServerURL())))
        q.headers.append(net::HttpHeader("Cookie", m_p.Cookie(Codificacao::Formulario)));
    QByteArray pdf = net::Send(q).body;
    // A success status may still carry an error page, so the first five bytes are checked before
    // the body is handed on.
    if (!pdf.startsWith("%PDF-"))
        throw core::Exception(QStringLiteral("Atenção! O arquivo devolvido pelo Manager eDoc não é um PDF."));
    return pdf;
}

// ------------------------------------------------------------------ the register's calls

QString GerenciadorDocumentos::Sincroniza() const {
    net::HttpRequest q = pedido("POST", m_p.ServerURL() + QStringLiteral("/ManagerAPIWeb/nfe/envia"));
    q.headers = {{"Content-Type", "*/*"}, {"Accept", "text/html, */*"}, {"Cookie", m_p.Cookie()}};
    // The inner "=" has to be encoded, so that the body holds one field, arquivo, whose value is
    // the text "Documento=dfe".
    q.body = "arquivo=" + CodificaUrl(QStringLiteral("Documento=dfe"), Codificacao::Rfc3986);
    return QString::fromUtf8(net::Send(q).body);
}

QByteArray GerenciadorDocumentos::XmlDaNota(const QString& chave) const {
    const QString url = m_p.ServerURL() + QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") +
                        rfc3986(chave) + QStringLiteral("&encode=true&grupo=") + rfc3986(m_p.grupo) +
                        QStringLiteral("&cnpj=") + rfc3986(m_p.cnpj);
    net::HttpRequest q = pedido("GET", url);
    // Basic authentication joins user and password with ":" and the receiver splits at the first
    // one, so the user name must not contain a colon.
    const QByteArray credencial = (m_p.usuario + QLatin1Char(':') + m_p.senha).toUtf8().toBase64();
    q.headers = {{"Accept", "text/html, */*"},
                 {"encode", "true"},
                 {"cnpj", m_p.cnpj.toUtf8()},
                 {"grupo", m_p.grupo.toUtf8()},
                 {"Authorization", "Basic " + credencial}};
    return net::Send(q).body;
}

} // namespace edocs
