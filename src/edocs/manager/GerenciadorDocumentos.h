#pragma once
// The document manager: the outside service that signs, transmits, keeps, renders and mails the
// company's electronic documents, and synchronises those it receives with the tax authority. One
// client for every screen that talks to it (the console, the invoice editor's access-key check,
// the XML fetch dialog). Its address is built one way (http by default, https when the setting or
// the stored host says so; the TLS peer is verified), every value of a query string, form body or
// cookie goes through the one encoder (CodificaUrl), and the credentials go only into the
// identification cookie (or the Basic authorisation header of the XML fetch): never into an
// address, a message, an error text or a log.

#include "edocs/manager/Rotas.h"
#include "platform/core/Exception.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <functional>

namespace db {
class DataSet;
}

namespace edocs {

// The document manager's settings of one company. The password is read where a request needs it
// and lives only as long as the client that holds it.
struct ParametrosManager {
    QString host, porta, grupo, usuario, senha, delimitador;
    QString cnpj;       // digits only
    bool https = false; // the setting: reach the manager over https

    // The address of the manager, scheme, host and port: https when the stored host says so or
    // the setting asks, else http; a trailing "/" of the host is dropped.
    QString ServerURL() const;
    // The identification cookie "ManagerAPIWeb=cnpj=..&grupo=..&usuario=..&senha=..;", each value
    // encoded so that none can add a field or a line. The console encodes as its forms do; the
    // register's inbox and XML fetch keep the RFC 3986 form they have always sent.
    QByteArray Cookie(Codificacao modo = Codificacao::Rfc3986) const;
};

// The messages of the settings the manager needs that are missing, in the order they are checked:
// host, port, group, user, password, delimiter.
QStringList ParametrosQueFaltam(const ParametrosManager& p, bool senhaConfigurada);

// An error reply of the manager: its text is the error class, one blank and the message.
class ErroManager : public core::Exception {
public:
    ErroManager(QString classe, QString mensagem)
        : core::Exception(classe + QLatin1Char(' ') + mensagem)
        , m_classe(std::move(classe))
        , m_mensagem(std::move(mensagem)) {}
    const QString& Classe() const { return m_classe; }
    const QString& Mensagem() const { return m_mensagem; }

private:
    QString m_classe, m_mensagem;
};

// True when the reply, in upper case, holds "EXCEPTION".
bool validaExceptionSemRetornarExcecao(const QString& retorno);
// Raises ErroManager when the reply is an error reply: the first field dropped, the second the
// class, the rest the message. Without a delimiter the class is empty and the message the whole
// reply.
void validaException(const QString& retorno, const QString& delimitador);

// An address the manager handed back (a PDF to download, print or open) is followed only when it
// is http or https on the manager's own host (servidor), without user information.
bool EnderecoNoServidor(const QUrl& endereco, const QUrl& servidor);
// Both addresses name the same scheme, host and port (a port left out is the scheme's own): the
// manager's identification goes only there.
bool MesmaOrigem(const QUrl& a, const QUrl& b);

class GerenciadorDocumentos {
public:
    GerenciadorDocumentos() = default;
    explicit GerenciadorDocumentos(ParametrosManager p)
        : m_p(std::move(p)) {}

    // ---- connection
    // Takes the settings when every one the manager needs is there; otherwise raises the first
    // missing one's message ("Atenção! Host não configurado!", ...) and keeps the connection in
    // force (address, cookie, delimiter) as it was.
    void Configura(ParametrosManager p);
    // The connection of the company of a row of the console's parameters (EDOC_HOST, EDOC_PORTA,
    // EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA, EDOC_DELIMITADOR, CNPJ, EDOC_HTTPS) for the tax id cnpj
    // (Null: the row's CNPJ). A failure raises the configuration box's text ("Ocorreu um erro ao
    // configurar os Parâmetros do eDoc. ..." and the message) and keeps the connection in force.
    void configurarParametrosEDoc(const db::DataSet& parametros, const QVariant& cnpj);
    // The row's settings as configurarParametrosEDoc reads them.
    static ParametrosManager ParametrosDaLinhaEDoc(const db::DataSet& parametros, const QVariant& cnpj);

    QString ServerURL() const { return m_p.ServerURL(); }
    const QString& delimitador() const { return m_p.delimitador; }
    const ParametrosManager& Parametros() const { return m_p; }

    // ---- requests (path beginning "/ManagerAPIWeb/"; the values encoded here)
    // The request as it goes out: Accept "*/*", Content-Language "pt-br", the cookie; a POST's
    // fields form its body (application/x-www-form-urlencoded), a GET's its query string.
    net::HttpRequest Pedido(const QByteArray& metodo, const QString& caminho, const Campos& campos) const;
    // The reply's body; a transport failure or an HTTP error status raises net::HttpError.
    QString Get(const QString& caminho, const Campos& consulta = {}) const;
    QString Post(const QString& caminho, const Campos& corpo) const;
    // The catalogue's request of the operation for the document kind.
    QString Envia(Documento d, Operacao o, const Campos& campos) const;

    // ---- replies
    void validaException(const QString& retorno) const { edocs::validaException(retorno, m_p.delimitador); }

    // An address the manager handed back (a PDF to download, print or open) is followed only when
    // it is http or https on the manager's own host.
    bool EnderecoDoManager(const QString& url) const;
    // Downloads the PDF at an address the manager handed back: raises when the address is not the
    // manager's or the file does not start with "%PDF-". The cookie goes along only to the
    // manager's own scheme, host and port.
    QByteArray BaixaPdf(const QString& url) const;

    // ---- the register's calls
    // POST /ManagerAPIWeb/nfe/envia asking for the received documents; the reply text.
    QString Sincroniza() const;
    // GET /ManagerAPIWeb/nfe/xml of the NF-e with this access key, with Basic authentication and
    // the headers encode, cnpj and grupo; the reply's body as it came. A transport failure or an
    // error status raises net::HttpError.
    QByteArray XmlDaNota(const QString& chave) const;

    // The whole exchange of one request; the connection itself at most 3 s of it.
    std::chrono::milliseconds tempoLimite{30000};
    std::function<void()> aoEsperar; // runs while a reply is awaited

private:
    net::HttpRequest pedido(const QByteArray& metodo, const QString& url) const;

    ParametrosManager m_p;
};

} // namespace edocs
