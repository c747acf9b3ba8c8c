#pragma once
// The document manager: the service that keeps a company's electronic documents and synchronises
// the documents it receives with the tax authority. One client for every screen that talks to it
// (the invoice editor's access-key check, the XML fetch dialog): its address is built one way,
// https when the stored host or the setting says so, the TLS peer is verified, and the
// credentials go only where the request needs them (the identification cookie, the Basic
// authorisation header), never into an address, a message or a log.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

namespace net {

// The document manager's settings of one company (XELPA_NFE.PARAMETROS). The password is read
// where a request needs it and lives only as long as that request's settings.
struct ParametrosManager {
    QString host, porta, grupo, usuario, senha, delimitador;
    QString cnpj;       // the company's, digits only
    bool https = false; // XML_HTTPS = 1

    // The address of the document manager, scheme, host and port: https when the stored host says
    // so or the setting asks, else http; a trailing "/" of the host is dropped.
    QString ServerURL() const;
    // The identification cookie, each value percent-encoded so that none can add a field or a line.
    QByteArray Cookie() const;
};

class GerenciadorDocumentos {
public:
    explicit GerenciadorDocumentos(ParametrosManager p)
        : m_p(std::move(p)) {}

    // POST /ManagerAPIWeb/nfe/envia asking for the received documents; the reply text.
    QString Sincroniza() const;
    // GET /ManagerAPIWeb/nfe/xml of the NF-e with this access key, with Basic authentication and
    // the headers encode, cnpj and grupo; the reply's body as it came. Every value of the query is
    // percent-encoded. A transport failure or an error status raises net::HttpError.
    QByteArray XmlDaNota(const QString& chave) const;

    // The whole exchange of one request; the connection itself at most 3 s of it.
    std::chrono::milliseconds tempoLimite{30000};
    std::function<void()> aoEsperar; // runs while a reply is awaited

private:
    ParametrosManager m_p;
};

} // namespace net
