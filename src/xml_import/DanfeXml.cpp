/*
 * Fetches the PDF of an access key from the document manager in two requests: the first answers an
 * address, the second downloads it. GerenciadorDaEmpresa reads a company's connection settings,
 * with which a DanfeXml is constructed. Baixa checks the key, the address and the content in turn,
 * and any refusal raises an exception before a file is written. btnPreviewClick calls Baixa and
 * passes the resulting file to the replaceable opener abre.
 */
#include "xml_import/DanfeXml.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/net/Http.h"
#include "platform/os/Desktop.h"
#include "platform/os/Folders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace xml_import {
namespace {

// 44 characters: digits, letters (upper case) only where the issuer's CNPJ stands, and the check
// digit that the other 43 give.
bool ChaveValida(const QString& chave) {
    // Checked first, as the loop below indexes 44 characters.
    if (chave.size() != 44)
        return false;
    for (int i = 0; i < 44; ++i) {
        const QChar c = chave.at(i);
        // Zero-based positions 6 to 19 are the 14 CNPJ characters, after two for the state and
        // four for year and month. Lower case fails here, which is why Baixa converts the key
        // beforehand.
        const bool letra = i >= 6 && i < 20 && c >= u'A' && c <= u'Z';
        if (!letra && !(c >= u'0' && c <= u'9'))
            return false;
    }
    try {
        return xelpa::DigitoChaveAcesso(chave.left(43)) == chave.right(1);
    } catch (const core::Exception&) {
        // A key whose digit cannot be computed counts as invalid, so the caller has a single
        // refusal to handle.
        return false;
    }
}

} // namespace

// The manager's settings are copied, so later changes to the argument do not reach this object.
DanfeXml::DanfeXml(const xelpa::ParametrosManager& gerenciador)
    : abre([](const QString& arquivo) { return os::OpenWithDesktop(arquivo); })
    , m_gerenciador(gerenciador) {}

xelpa::ParametrosManager DanfeXml::GerenciadorDaEmpresa(double empresa) {
    auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT P.XML_HOST, P.XML_PORTA, P.XML_GRUPO, P.XML_USUARIO, XELPA.SO_NUMERO(E.CGC) CNPJ, "
            "NVL(P.XML_HTTPS, 0) XML_HTTPS, xelpa_nfe.senha_xml(P.CODIGO_EMPRESA) XML_SENHA "
            "FROM XELPA_NFE.PARAMETROS P LEFT JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = "
            "P.CODIGO_EMPRESA WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        {{QStringLiteral("CODIGO_EMPRESA"), QVariant::fromValue(core::Decimal::FromDouble(empresa))}});
    xelpa::ParametrosManager p;
    // With no row for the company, p stays empty and the host check below raises the error.
    if (!q->Eof()) {
        auto texto = [&](const char* c) {
            return q->FieldByName(QLatin1String(c)).AsString().trimmed();
        };
        p.host = texto("XML_HOST");
        p.porta = texto("XML_PORTA");
        p.grupo = texto("XML_GRUPO");
        p.usuario = texto("XML_USUARIO");
        p.cnpj = texto("CNPJ");
        // Not trimmed, unlike the other texts: spaces may belong to a password.
        p.senha = q->FieldByName(QStringLiteral("XML_SENHA")).AsString();
        p.https = q->FieldByName(QStringLiteral("XML_HTTPS")).AsInteger() == 1;
    }
    if (p.host.isEmpty())
        throw core::Exception(QStringLiteral("Atenção! Host não configurado!"));
    if (p.porta.isEmpty())
        throw core::Exception(QStringLiteral("Atenção! Porta não configurada!"));
    return p;
}

QString DanfeXml::Baixa(const QString& chaveInformada) const {
    const QString chave = chaveInformada.trimmed().toUpper();
    if (!ChaveValida(chave))
        throw core::Exception(QStringLiteral("Chave de Acesso Inválida!"));
    const QString servidor = m_gerenciador.ServerURL();
    const QUrl base(servidor);

    net::HttpRequest pedido;
    pedido.url = servidor + QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(chave)) + QStringLiteral("&Url=1");
    pedido.headers = {{"Cookie", m_gerenciador.Cookie()}};
    pedido.timeout = tempoLimite;
    // The body of this first answer is the address of the PDF, not the PDF.
    const QString endereco = QString::fromUtf8(net::Send(pedido).body).trimmed();

    // The PDF comes from the document manager itself, over http or https, never from elsewhere.
    const QUrl pdf(endereco, QUrl::StrictMode);
    const QString esquema = pdf.scheme().toLower();
    // An empty answer is refused too, since an empty QUrl is not valid. An address carrying a user
    // name or password is refused even when its host matches.
    if (!pdf.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) ||
        pdf.host().compare(base.host(), Qt::CaseInsensitive) != 0 || !pdf.userInfo().isEmpty())
        throw core::Exception(
            QStringLiteral("O gerenciador de documentos respondeu um endereço de DANFE que não é "
                           "o seu: ") +
            net::EnderecoVisivel(endereco));
    net::HttpRequest download;
    download.url = pdf.toString(QUrl::FullyEncoded);
    download.headers = {{"Cookie", m_gerenciador.Cookie()}};
    // Each of the two requests gets the full limit, so the default of 30 seconds applies twice.
    download.timeout = tempoLimite;
    const QByteArray conteudo = net::Send(download).body;
    // The signature must be the very first bytes; an HTML error page, for instance, stops here.
    if (!conteudo.startsWith("%PDF-"))
        throw core::Exception(QStringLiteral("O gerenciador de documentos não devolveu o DANFE em PDF."));

    // The checked key holds only digits and A to Z, so it cannot add a folder to the path.
    const QString arquivo = QDir(os::TempFolder()).filePath(chave + QStringLiteral(".pdf"));
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier PDF of the
    // same key intact.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
    return arquivo;
}

void DanfeXml::btnPreviewClick(const QString& chave) const {
    const QString arquivo = Baixa(chave);
    // An empty abre leaves the file written but unopened.
    if (QFile::exists(arquivo) && abre)
        abre(arquivo);
}

} // namespace xml_import
