/*
 * Holds the query for one company's document-manager parameters and opens it on a query object the
 * caller supplies.
 */
#include "edocs/manager/ParametrosEDoc.h"

#include "platform/db/Param.h"
#include "platform/db/Query.h"

namespace edocs {

QString SqlParametrosEDoc() {
    // The company is an inner join, so without its row nothing is returned, while the financial
    // parameters are a left join whose absence just gives ENVIAR_EMAIL_BOLETO 0. The CASE yields
    // the exact texts "SVC-AN" and "SVC-RS" that FormaEmissaoNFe compares against.
    return QStringLiteral(
        "SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, "
        "xelpa_nfe.senha_edoc(P.CODIGO_EMPRESA) EDOC_SENHA, P.EDOC_SERIE_SCAN, P.EDOC_MOTIVOS_CONTINGENCIA, "
        "P.EDOC_DELIMITADOR, XELPA.SO_NUMERO(E.CGC) CNPJ, P.IMPRESSORAS_EDOC, P.VERSAO_CTE_MODAL, "
        "CASE WHEN E.UF IN ('AC', 'AL', 'AP', 'DF', 'ES', 'MG', 'PB', 'RJ', 'RN', 'RO', 'RR', 'RS', 'SC', "
        "'SE', "
        "'SP', 'TO') THEN 'SVC-AN' ELSE 'SVC-RS' END SVC, "
        "COALESCE(P.QTD_DIAS_NOTIFICACAO, 50) QTD_DIAS_NOTIFICACAO, E.CIDADE, "
        "COALESCE(PF.ENVIAR_EMAIL_BOLETO, 0) ENVIAR_EMAIL_BOLETO, P.CODIGO_EMPRESA, "
        "COALESCE(P.IDENTIFICACAO_AMBIENTE_NFE, 2) IDENTIFICACAO_AMBIENTE_NFE, P.ID_CSRT_RESP_TECNICO, "
        "COALESCE(P.ENVIA_HASH_RESP_TECNICO, 0) ENVIA_HASH_RESP_TECNICO, "
        "COALESCE(P.ATIVA_CONTROLE_EPEC, 0) ATIVA_CONTROLE_EPEC, "
        "COALESCE(P.CONTROLE_EPEC_INTERVALO, 0) CONTROLE_EPEC_INTERVALO, COALESCE(P.EDOC_HTTPS, 0) "
        "EDOC_HTTPS "
        "FROM XELPA_NFE.PARAMETROS P "
        "JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA "
        "LEFT JOIN XELPA_FIN.PARAMETROS PF ON PF.CODIGO_EMPRESA = P.CODIGO_EMPRESA "
        "WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
}

void AbreParametrosEDoc(db::Query& q, const QVariant& codigoEmpresa) {
    // Closed first because the query may still be open on another company. The text must be set
    // before the parameter is looked up by name.
    q.Close();
    q.SQL().SetText(SqlParametrosEDoc());
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(codigoEmpresa);
    q.Open();
}

} // namespace edocs
