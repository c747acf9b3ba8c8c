/*
 * Fetches an invoice's printout in two requests and leaves it on disk as a PDF. The first request
 * sends the access key to the manager and gets an address as text; the second downloads from that
 * address. Each stage is checked before the next begins, and a refusal raises an exception, so no
 * file is written unless all checks passed. Mostra adds only the opening of the file that Baixa
 * returns.
 */
#include "xml_import/shared/PreviaDanfe.h"

#include "platform/core/Exception.h"
#include "platform/os/Desktop.h"
#include "platform/os/Folders.h"
#include "xml_import/reading/CabecalhoXml.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace xml_import {

GerenciadorDanfe GerenciadorDanfe::Do(const edocs::ParametrosManager& p) {
    return {p.ServerURL(), {{"Cookie", p.Cookie()}}};
}

// The second text names only %1, the host. Baixa also replaces %2, which simply finds nothing
// here, so a screen's own text may use either or both.
TextosDanfe PreviaDanfe::TextosAnteriores() {
    return {QStringLiteral("A chave de acesso \"%1\" não é válida para imprimir o DANFE."),
            QStringLiteral("O gerenciador de documentos não devolveu um endereço do DANFE no servidor %1."),
            QStringLiteral("O DANFE recebido do gerenciador de documentos não é um PDF.")};
}

PreviaDanfe::PreviaDanfe(GerenciadorDanfe gerenciador, TextosDanfe textos)
    : abre([](const QString& arquivo) { return os::OpenWithDesktop(arquivo); })
    , m_gerenciador(std::move(gerenciador))
    , m_textos(std::move(textos)) {}

QString PreviaDanfe::Baixa(const QString& chaveInformada) const {
    const QString informada = chaveInformada.trimmed();
    // Tested before any request is built, so a refused key causes no network traffic; the message
    // shows the key trimmed but in the letter case given.
    if (!ChaveAcessoValida(informada))
        throw core::Exception(QString(m_textos.chaveInvalida).replace(QLatin1String("%1"), informada));
    // This upper-case form goes into both the request and the file name, so the same key typed in
    // either case leads to one file.
    const QString chave = informada.toUpper();
    const QUrl gerenciador(m_gerenciador.endereco);

    net::HttpRequest pedido;
    pedido.url = m_gerenciador.endereco + QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") +
                 QString::fromLatin1(edocs::CodificaUrl(chave, edocs::Codificacao::Rfc3986)) +
                 QStringLiteral("&Url=1");
    pedido.headers = m_gerenciador.cabecalhos;
    pedido.timeout = tempoLimite;
    pedido.onWait = aoEsperar;
    // The body is the address itself, not the PDF. Surrounding blanks and line ends are cut
    // because the strict parse below would not accept them.
    const QString resposta = QString::fromUtf8(net::Send(pedido).body).trimmed();

    // Only an http or https address on the manager's own host, without user information, is followed.
    const QUrl endereco(resposta, QUrl::StrictMode);
    if (!edocs::EnderecoNoServidor(endereco, gerenciador))
        throw core::Exception(QString(m_textos.enderecoAlheio)
                                  .replace(QLatin1String("%1"), gerenciador.host())
                                  .replace(QLatin1String("%2"), net::EnderecoVisivel(resposta)));

    net::HttpRequest download;
    download.url = endereco.toString(QUrl::FullyEncoded);
    // The manager's identification goes only to the manager itself: its scheme, host and port.
    if (identificaDownload && MesmaOrigem(endereco, gerenciador))
        download.headers = m_gerenciador.cabecalhos;
    // Set on each request separately, so the limit does not cover the two together.
    download.timeout = tempoLimite;
    download.onWait = aoEsperar;
    const QByteArray pdf = net::Send(download).body;
    // Looks at the content's first five bytes, so an error page delivered as a normal reply is
    // refused before anything is written.
    if (!pdf.startsWith("%PDF-"))
        throw core::Exception(m_textos.naoPdf);

    const QString arquivo =
        QDir(pasta.isEmpty() ? os::TempFolder() : pasta).filePath(chave + QStringLiteral(".pdf"));
    // QSaveFile puts the content in place only on commit, so a failed write leaves an earlier
    // <key>.pdf as it was, and a successful one replaces it.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size() || !f.commit())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
    return arquivo;
}

void PreviaDanfe::Mostra(const QString& chave) const {
    const QString arquivo = Baixa(chave);
    // Clearing `abre` turns the opening off; the download still takes place.
    if (QFile::exists(arquivo) && abre)
        abre(arquivo);
}

} // namespace xml_import
