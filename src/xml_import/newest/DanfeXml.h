#pragma once
// The printable NF-e (DANFE) of the newest importer's "&DANFE": the shared preview (PreviaDanfe)
// over the company's document manager, with this screen's texts. The manager's credentials go in
// its cookie, to that host only (the PDF's download carries it too).

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_ChaveAcesso.h"
#include "platform/core/Chave.h"
#include "xml_import/shared/PreviaDanfe.h"

#include <QString>
#include <chrono>
#include <functional>

namespace xml_import {

class DanfeXml {
public:
    explicit DanfeXml(const xelpa::ParametrosManager& gerenciador);

    // The document manager of the company (XELPA_NFE.PARAMETROS); refuses one not configured.
    static xelpa::ParametrosManager GerenciadorDaEmpresa(core::Chave empresa);

    // The PDF of the key written to the temporary folder as <key>.pdf; its file name. Raises
    // core::Exception with the refusal's text (or net::HttpError for a failed request).
    QString Baixa(const QString& chave) const;
    // Baixa, then the PDF opened with `abre`.
    void btnPreviewClick(const QString& chave) const;

    std::chrono::milliseconds tempoLimite{30000};
    // Opens the written file; the desktop's program when not set.
    std::function<bool(const QString& arquivo)> abre;

private:
    PreviaDanfe previa() const;

    xelpa::ParametrosManager m_gerenciador;
};

} // namespace xml_import
