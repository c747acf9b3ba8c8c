/*
 * Writes an NF-e's state and XML into XELPA_NFE.NOTA_FISCAL. The state changes run through grava,
 * each with the text its failure shows; denial and the carrier rule are left to database
 * functions. The XML comes from the consult record or, failing that, from the manager by key. An
 * error reply there is reported in the result and not raised, so a note can be 'A' without its
 * XML, the case autorizadaSemXml finds.
 */
#include "edocs/manager/SituacaoNFe.h"

#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/LigaSql.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace edocs {

namespace {

using sql::grava;
using sql::liga;
using sql::textoOuNulo;
using sql::Valores;

} // namespace

void setarSituacaoNFeProcessamento(core::Chave id_nota) {
    grava("Problemas ao setar a NFe em processamento",
          "UPDATE XELPA_NFE.NOTA_FISCAL SET SITUACAO = 'P', USUARIO_TRANSMISSAO = TRIM(CURRENT_USER) "
          "WHERE ID_NOTA_FISCAL = :ID_NOTA",
          {{"ID_NOTA", id_nota.valor()}});
}

void setarSituacaoNFeAutorizada(const TRetornoManager& r) {
    // Any other state is ignored without an error, so a caller may pass a record without testing
    // it first.
    if (r.situacao != u"A")
        return;
    grava("Problemas ao setar a NFe para Autorizada",
          "UPDATE XELPA_NFE.NOTA_FISCAL SET SITUACAO = 'A', "
          "DATA_AUTORIZACAO = TO_TIMESTAMP(:DATA, 'dd/MM/YYYY HH24:MI:ss'), NUMERO_PROTOCOLO = :PROTOCOLO "
          "WHERE ID_NOTA_FISCAL = :ID_NOTA",
          {{"DATA", textoOuNulo(r.dataAutorizacao.trimmed())},
           {"PROTOCOLO", textoOuNulo(r.protocolo)},
           {"ID_NOTA", r.id_documento.valor()}});
}

void setarSituacaoNFeCancelada(core::Chave id_nota, const QString& protocolo, const QString& data,
                               const QString& xml) {
    // COALESCE keeps the cancellation XML already stored when this call brings none. Protocol and
    // date have no such guard and are overwritten each time.
    grava("Problemas ao setar a NFe para Cancelada",
          "UPDATE XELPA_NFE.NOTA_FISCAL SET SITUACAO = 'C', NUMERO_PROTOCOLO_CANCELAMENTO = :PROTOCOLO, "
          "DATA_CANCELAMENTO = TO_TIMESTAMP(:DATA, 'dd/MM/YYYY HH24:MI:ss'), "
          "XML_CANCELAMENTO = COALESCE(:XML, XML_CANCELAMENTO) WHERE ID_NOTA_FISCAL = :ID_NOTA",
          {{"PROTOCOLO", textoOuNulo(protocolo)},
           {"DATA", textoOuNulo(data.trimmed())},
           {"XML", textoOuNulo(xml)},
           {"ID_NOTA", id_nota.valor()}});
}

void setarSituacaoNFeDigitacao(core::Chave id_nota) {
    grava("Problemas ao setar a NFe em digitação",
          "UPDATE XELPA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = :ID_NOTA",
          {{"ID_NOTA", id_nota.valor()}});
}

void setarSituacaoNFeDenegada(core::Chave id_nota) {
    grava("Problemas ao setar a situação da NFe para Denegada!",
          "SELECT xelpa_nfe_pkg_nota_fiscal.denegar_nfe_facade(:ID_NOTA)", {{"ID_NOTA", id_nota.valor()}});
}

void validarRegraTransportadora(core::Chave id_nota) {
    grava("Problemas na Validação", "SELECT xelpa_nfe_pkg_nota_fiscal.validaregratransportadora(:ID_NOTA)",
          {{"ID_NOTA", id_nota.valor()}}, false);
}

QString descricaoSituacaoNFe(const QString& situacao) {
    db::Query q;
    liga(q, "SELECT SUBSTR(xelpa_nfe.descricao_situacao(:SITUACAO), 1, 100)", {{"SITUACAO", situacao}});
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// Stores the note's XML and tells the caller whether it did. A failing update still raises, so
// erro covers only a blank or error reply from the manager.
XmlSalvo salvarXMLNFe(const GerenciadorDocumentos& manager, const TRetornoManager& r) {
    XmlSalvo feito;
    QString xml = r.xmlDestinatario;
    if (xml.trimmed().isEmpty()) {
        xml = manager.Envia(Documento::NFe, Operacao::Xml, {{QStringLiteral("ChaveNota"), r.chaveAcesso}});
        // An error reply is not the XML: the column keeps its Null (the system stored two blanks,
        // which no later step told apart from a stored XML).
        if (validaExceptionSemRetornarExcecao(xml) || xml.trimmed().isEmpty()) {
            // A blank reply gets a fixed message, since there is no text of the manager's to show.
            feito.erro = xml.trimmed().isEmpty() ? QStringLiteral("O Manager eDoc não devolveu o XML da NFe.")
                                                 : xml.trimmed();
            return feito;
        }
    }
    grava("Problemas ao salvar o XML da NFe",
          "UPDATE XELPA_NFE.NOTA_FISCAL SET ARQUIVO_NFE = :XML WHERE ID_NOTA_FISCAL = :ID_NOTA",
          {{"XML", xml}, {"ID_NOTA", r.id_documento.valor()}});
    feito.salvo = true;
    return feito;
}

// True only for a note in 'A' whose XML column is null or holds nothing but blanks, so blanks
// stored in place of an XML count as missing. An unknown id gives false.
bool autorizadaSemXml(core::Chave id_nota) {
    db::Query q;
    liga(q,
         "SELECT 1 FROM XELPA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA AND SITUACAO = 'A' "
         "AND COALESCE(TRIM(ARQUIVO_NFE), '') = ''",
         {{"ID_NOTA", id_nota.valor()}});
    q.Open();
    return !q.IsEmpty();
}

} // namespace edocs
