/*
 * Fetches and shows the printable invoice for an access key, using the settings of a company's
 * document manager. GerenciadorDaEmpresa reads those settings from the database and checks them,
 * the constructor keeps its own copy, and both the download and the preview then go through a
 * PreviaDanfe built by previa().
 */
#include "xml_import/newest/DanfeXml.h"

#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/ParametrosGerenciador.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "xml_import/shared/PortaImportacao.h"

namespace xml_import {

DanfeXml::DanfeXml(const xelpa::ParametrosManager& gerenciador)
    : m_gerenciador(gerenciador) {}

xelpa::ParametrosManager DanfeXml::GerenciadorDaEmpresa(core::Chave empresa) {
    auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT P.XML_HOST, P.XML_PORTA, P.XML_GRUPO, P.XML_USUARIO, "
                       "XELPA.NORMALIZA_DOCUMENTO(E.CGC) CNPJ, "
                       "NVL(P.XML_HTTPS, 0) XML_HTTPS, xelpa_nfe.senha_xml(P.CODIGO_EMPRESA) XML_SENHA "
                       "FROM XELPA_NFE.PARAMETROS P LEFT JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = "
                       "P.CODIGO_EMPRESA WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        {{QStringLiteral("CODIGO_EMPRESA"), ChaveComoNumero(empresa)}});
    // The password is not part of ParametrosDaLinha's result here, so it is read from the same row
    // afterwards, and stays empty when the company has no row.
    xelpa::ParametrosManager p{inbound_invoice::ParametrosDaLinha(*q), {}};
    if (!q->Eof())
        p.senha = q->FieldByName(QStringLiteral("XML_SENHA")).AsString();
    if (p.host.isEmpty())
        throw core::Exception(QStringLiteral("Atenção! Host não configurado!"));
    if (p.porta.isEmpty())
        throw core::Exception(QStringLiteral("Atenção! Porta não configurada!"));
    return p;
}

// Built anew on each call, so a change to tempoLimite or abre takes effect on the next download;
// an unset abre leaves PreviaDanfe's own way of opening.
PreviaDanfe DanfeXml::previa() const {
    PreviaDanfe p(
        GerenciadorDanfe::Do(m_gerenciador),
        {QStringLiteral("Chave de Acesso Inválida!"),
         QStringLiteral("O gerenciador de documentos respondeu um endereço de DANFE que não é o seu: %2"),
         QStringLiteral("O gerenciador de documentos não devolveu o DANFE em PDF.")});
    p.tempoLimite = tempoLimite;
    p.identificaDownload = true;
    if (abre)
        p.abre = abre;
    return p;
}

QString DanfeXml::Baixa(const QString& chave) const {
    return previa().Baixa(chave);
}

void DanfeXml::btnPreviewClick(const QString& chave) const {
    previa().Mostra(chave);
}

} // namespace xml_import
