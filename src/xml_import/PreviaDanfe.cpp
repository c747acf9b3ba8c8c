/*
 * Fetches the DANFE of one access key in two requests, the first for the PDF's address and the
 * second for the PDF itself, and stores it in a new file. Each answer is checked before the next
 * step uses it, and a failed check ends the work with an exception, so a file name is returned
 * only after a complete write.
 */
#include "xml_import/PreviaDanfe.h"

#include "platform/core/Exception.h"
#include "platform/os/Desktop.h"

#include <QDir>
#include <QTemporaryFile>
#include <QUrl>

namespace xml_import {
namespace {

// Compares with the plain ranges 0-9 and A-Z, not with QChar's own tests, which would also accept
// digits and letters of other scripts.
bool ChaveDanfeValida(const QString& chave) {
    if (chave.size() != 44)
        return false;
    for (const QChar c : chave)
        if (!(c >= u'0' && c <= u'9') && !(c >= u'A' && c <= u'Z'))
            return false;
    return true;
}

} // namespace

QString PreviaDanfe::Baixa(const QString& chaveInformada) const {
    const QString chave = chaveInformada.trimmed();
    if (!ChaveDanfeValida(chave))
        throw core::Exception(
            QStringLiteral("A chave de acesso \"%1\" não é válida para imprimir o DANFE.").arg(chave));
    const QUrl gerenciador(m_gerenciador.endereco);

    net::HttpRequest pedido;
    pedido.url = m_gerenciador.endereco + QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(chave)) + QStringLiteral("&Url=1");
    pedido.headers = m_gerenciador.cabecalhos;
    pedido.timeout = tempoLimite;
    pedido.onWait = aoEsperar;
    const QString resposta = QString::fromUtf8(net::Send(pedido).body).trimmed();

    // Only an http or https address on the manager's own host is followed.
    const QUrl endereco(resposta, QUrl::StrictMode);
    const QString esquema = endereco.scheme().toLower();
    if (!endereco.isValid() || (esquema != u"http" && esquema != u"https") || endereco.host().isEmpty() ||
        endereco.host().compare(gerenciador.host(), Qt::CaseInsensitive) != 0 ||
        !endereco.userName().isEmpty())
        throw core::Exception(
            QStringLiteral("O gerenciador de documentos não devolveu um endereço do DANFE no servidor %1.")
                .arg(gerenciador.host()));

    net::HttpRequest download;
    download.url = endereco.toString(QUrl::FullyEncoded);
    download.timeout = tempoLimite;
    download.onWait = aoEsperar;
    const QByteArray pdf = net::Send(download).body;
    if (!pdf.startsWith("%PDF-"))
        throw core::Exception(QStringLiteral("O DANFE recebido do gerenciador de documentos não é um PDF."));

    // Qt replaces XXXXXX with characters that make the name unique, so printing the same key twice
    // gives two files.
    QTemporaryFile arquivo((pasta.isEmpty() ? QDir::tempPath() : pasta) + u'/' + chave +
                           QStringLiteral("-XXXXXX.pdf"));
    // The file object ends with this method; with removal left on, the PDF would vanish before the
    // viewer opened it.
    arquivo.setAutoRemove(false);
    // The flush brings out errors that buffered writing would hide until later.
    if (!arquivo.open() || arquivo.write(pdf) != pdf.size() || !arquivo.flush())
        throw core::Exception(
            QStringLiteral("Não foi possível gravar o DANFE em %1.").arg(arquivo.fileName()));
    return arquivo.fileName();
}

void PreviaDanfe::Mostra(const QString& chave) const {
    os::OpenWithDesktop(Baixa(chave));
}

} // namespace xml_import
