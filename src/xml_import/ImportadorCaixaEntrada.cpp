/*
 * Wires the inbox's port to functions that exist elsewhere and holds no import logic; only the
 * version reader is adapted, turning the port's CT-e flag into the TipoXml that VersaoDoDocumento
 * takes.
 */
#include "xml_import/ImportadorCaixaEntrada.h"

#include "xml_import/newest/ImportacaoCteDoLote.h"
#include "xml_import/screens/GeracoesImportador.h"
#include "xml_import/screens/U_Dados_XML_Novo.h"

namespace xelpa {

using xml_import::TipoXml;

PortaImportador PortaImportadorCaixaEntrada() {
    PortaImportador p;
    p.cria = CriaImportadorXml;
    p.versao = [](const QByteArray& xml, bool cte) {
        return VersaoDoDocumento(cte ? TipoXml::CTe : TipoXml::NFe, xml);
    };
    p.abreDadosXml = AbreDadosXml;
    p.importaMultiCte = xml_import::ImportaMultiCteNoBanco;
    return p;
}

} // namespace xelpa
