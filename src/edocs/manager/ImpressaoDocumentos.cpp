/*
 * Decides which documents may be printed, has the manager print or render them, and words the
 * outcome. imprimirNoManager and baixarImpressao send the same Imprime operation and test the
 * reply alike, but the first returns the error text while the second raises it, or goes on to
 * download the address in the reply. No state is kept between calls.
 */
#include "edocs/manager/ImpressaoDocumentos.h"

#include "edocs/manager/EstradaMDFe.h"
#include "platform/core/Exception.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace edocs {

bool imprimivelNFe(const QString& situacao, int forma_emissao) {
    // A "C" is refused with forma_emissao 1 but accepted with any other value.
    return situacao == u"A" || forma_emissao != 1;
}

bool imprimivelCTe(const QString& situacao, int forma_emissao) {
    return situacao == u"A" || situacao == u"C" || forma_emissao != 1;
}

bool renderizavelCTe(const QString& situacao, int forma_emissao) {
    // Narrower than imprimivelCTe: in other states, only forma_emissao 5 passes, not every value
    // but 1.
    return situacao == u"A" || situacao == u"C" || forma_emissao == 5;
}

QString imprimirNoManager(const GerenciadorDocumentos& manager, Documento d, const Campos& campos) {
    // Sent outside the try, so a transport failure reaches the caller as an exception, not as
    // returned text.
    const QString retorno = manager.Envia(d, Operacao::Imprime, campos);
    try {
        manager.validaException(retorno);
    } catch (const ErroManager& erro) {
        return erro.Message();
    }
    return {};
}

QString baixarImpressao(const GerenciadorDocumentos& manager, Documento d, const Campos& campos,
                        const QString& arquivo) {
    const QString endereco = manager.Envia(d, Operacao::Imprime, campos);
    // Must come before the download, or an error text would be reported as a foreign address.
    manager.validaException(endereco);
    const QByteArray pdf = manager.BaixaPdf(endereco.trimmed());
    // QSaveFile replaces the target only on commit, so an earlier file of that name survives a
    // failed write.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size() || !f.commit())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
    return arquivo;
}

QString arquivoDaImpressao(const QString& pasta, const QString& nome) {
    static const QRegularExpression kDigitos(QStringLiteral("^\\d{1,44}$"));
    if (!kDigitos.match(nome).hasMatch())
        throw core::Exception(QStringLiteral("Atenção! Chave de acesso inválida para o nome do arquivo: ") +
                              nome);
    return QDir(pasta).filePath(nome + QStringLiteral(".pdf"));
}

QString nomeArquivoUnido(const QString& prefixo, const QDateTime& quando) {
    // Two calls with the same prefix within one second give the same name.
    return prefixo + quando.toString(QStringLiteral("ddMMyyyyhhmmss")) + QStringLiteral(".pdf");
}

QStringList tarjaDoDocumento(const QString& situacao) {
    if (situacao == u"C")
        return {QStringLiteral("Documento"), QStringLiteral(" "), QStringLiteral("Cancelado")};
    return {QStringLiteral("Documento"), QStringLiteral("para"), QStringLiteral("Conferência")};
}

MensagemImpressao mensagemFinalImpressao(int impressos, const QStringList& naoImpressos) {
    const QString lista = naoImpressos.join(QStringLiteral(", "));
    // Tested first: with nothing printed the result is a warning even if the list is empty.
    if (impressos == 0)
        return {avisoNaoImpressos(lista, false), true};
    if (!naoImpressos.isEmpty())
        return {avisoNaoImpressos(lista, true), true};
    return {QStringLiteral("Documentos impressos na impressora padrão!"), false};
}

} // namespace edocs
