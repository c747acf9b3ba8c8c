#pragma once
// The printable NF-e (DANFE) of the importer's "&DANFE": the document manager is asked for the PDF
// of an access key and answers the PDF's address, which is downloaded into the user's temporary
// folder and opened. Only a valid 44-digit key is sent (percent-encoded); only an http(s) address
// on the document manager's own host is downloaded; only a PDF is written and opened. The
// manager's credentials go in its cookie, to that host only.

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_ChaveAcesso.h"

#include <QString>
#include <chrono>
#include <functional>

namespace xml_import {

class DanfeXml {
public:
    explicit DanfeXml(const xelpa::ParametrosManager& gerenciador);

    // The document manager of the company (XELPA_NFE.PARAMETROS); refuses one not configured.
    static xelpa::ParametrosManager GerenciadorDaEmpresa(double empresa);

    // The PDF of the key written to the temporary folder as <key>.pdf; its file name. Raises
    // core::Exception with the refusal's text (or net::HttpError for a failed request).
    QString Baixa(const QString& chave) const;
    // Baixa, then the PDF opened with the desktop's program for PDFs.
    void btnPreviewClick(const QString& chave) const;

    std::chrono::milliseconds tempoLimite{30000};
    // Opens the written file; the desktop's by default.
    std::function<bool(const QString& arquivo)> abre;

private:
    xelpa::ParametrosManager m_gerenciador;
};

} // namespace xml_import
