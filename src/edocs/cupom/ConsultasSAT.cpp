/*
 * Builds the SQL text for the SAT side of the coupon: the equipment and printer settings of the
 * point of sale, and the rows that become the fiscal document's header, items and payments. The
 * two statements that need the buyer share one FROM fragment, which fixes the table aliases and
 * decides once whether a buyer exists and whether it is a rural property. The settings join is
 * borrowed from the NFC-e queries, so both kinds of document resolve a company's settings in the
 * same way. Nothing runs here; callers bind the coupon or point-of-sale id and read the columns by
 * alias.
 */
#include "edocs/cupom/ConsultasSAT.h"

#include "edocs/cupom/ConsultasNFCe.h"

namespace edocs::cupom {

namespace {

// The coupon's settings row of its company (the point of sale's own before the company's), the
// buyer (the rural property when the coupon names one, else the customer) and whether there is
// one.
QString cupomComprador() {
    // The fragment starts at FROM and stops before WHERE, so the caller supplies the column list
    // in front and may add further joins behind. It offers the aliases C, PDV, E, P, CL, PR and B,
    // and B must come last because it reads PR. Point of sale and company are inner joins, so a
    // coupon lacking either yields no row, while missing settings, customer or property just leave
    // NULLs.
    return QStringLiteral(R"(
  FROM XELPA_PDV.CUPOM C
  JOIN XELPA_PDV.PDV PDV ON PDV.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV
  JOIN XELPA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
)") + ParametrosDoCupom("P.SAT_DELIMITADOR, P.CNPJ_SOFTWARE_HOUSE, P.IDENTIFICACAO_AMBIENTE_NFCE") +
           QStringLiteral(R"(
  LEFT JOIN XELPA_PDV.CLIENTE CL ON CL.CODIGO_CLIENTE = C.CODIGO_CLIENTE
  LEFT JOIN XELPA_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = C.ID_PROPRIEDADE_RURAL
  CROSS JOIN LATERAL (
    SELECT coalesce(C.CPF, '00000000000') = '00000000000' AND PR.ID_PROPRIEDADE_RURAL IS NULL AS ANONIMO,
           PR.ID_PROPRIEDADE_RURAL IS NOT NULL AS RURAL) B)");
}

} // namespace

// The address columns are not blanked for a coupon without an identified buyer; INFORMADO_CLIENTE
// (0 or 1) tells the caller whether there is one. The parameter is :ID_CUPOM, without the P_
// prefix that the tag queries use.
QString SqlPDVCupom() {
    return QStringLiteral(R"(
SELECT PDV.SAT_PORTA, PDV.SAT_IP, PDV.SEQUENCIAL_PDV, C.NUMERO_CUPOM, P.SAT_DELIMITADOR, PDV.NFCE_IMPRESSORA,
       PDV.SAT_SERIE, PDV.FORMA_IMPRESSAO, P.CNPJ_SOFTWARE_HOUSE, PDV.SAT_VERSAO, PE.SAT_ID_MODELO_DOCUMENTO,
       PDV.SAT_SIGN_AC, CASE WHEN B.ANONIMO THEN 0 ELSE 1 END INFORMADO_CLIENTE,
       CASE WHEN B.RURAL THEN PR.ENDERECO ELSE CL.ENDERECO END CLI_END,
       CASE WHEN B.RURAL THEN PR.BAIRRO ELSE CL.BAIRRO END CLI_BAIRRO,
       initcap(CASE WHEN B.RURAL THEN PR.CIDADE ELSE CL.CIDADE END) CLI_MUNI,
       CASE WHEN B.RURAL THEN PR.UF ELSE CL.UF END CLI_UF, C.CODIGO_EMPRESA)") +
           cupomComprador() + QStringLiteral(R"(
  LEFT JOIN XELPA_PDV.PARAMETRO_EMPRESA PE ON PE.CODIGO_EMPRESA = C.CODIGO_EMPRESA
 WHERE C.ID_CUPOM = :ID_CUPOM)");
}

// Serves work that has a point of sale but no coupon. It therefore reads the PDV table alone,
// without the company settings, the SAT version or the signature that SqlPDVCupom also returns.
QString SqlParametroPDV() {
    return QStringLiteral(
        "SELECT PDV.SAT_PORTA, PDV.SAT_IP, PDV.SEQUENCIAL_PDV, PDV.NFCE_IMPRESSORA, PDV.SAT_SERIE, "
        "PDV.FORMA_IMPRESSAO, PDV.CODIGO_EMPRESA FROM XELPA_PDV.PDV PDV "
        "WHERE PDV.SEQUENCIAL_PDV = :SEQUENCIAL_PDV");
}

// In environment 2 the software house's and the issuer's numbers are replaced by fixed values, so
// the registered ones are sent just outside it. The tax total is a subquery rather than a join to
// the items, which keeps the statement at one row per coupon without grouping all the other
// columns.
QString SqlTagsSAT() {
    // The lateral D is appended after the shared fragment because it needs B.RURAL to choose
    // between the property and the customer. A document of 14 digits fills the CNPJ and a shorter
    // one the CPF. A buyer without a state is treated as domestic through the coalesce; one in EX,
    // or no buyer at all, gets an empty CPF. Point of sale 7 becomes till 007.
    return QStringLiteral(R"(
SELECT PDV.SAT_VERSAO "versaoDadosEnt_A03",
       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '22222222222222' ELSE xelpa_pdv.so_numero(P.CNPJ_SOFTWARE_HOUSE) END "CNPJ_B11",
       PDV.SAT_SIGN_AC "signAC_B12",
       lpad(CAST(PDV.SEQUENCIAL_PDV AS varchar), 3, '0') "numeroCaixa_B14",
       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '11111111111111' ELSE lpad(xelpa_pdv.so_numero(E.CGC), 14, '0') END "CNPJ_C02",
       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '111111111111' ELSE xelpa_pdv.so_numero(E.INSCRICAO_ESTADUAL) END "IE_C12",
       NULL::varchar "IM_C13", NULL::varchar "cRegTribISSQN_C15", 'N' "indRatISSQN_C16",
       CASE WHEN NOT B.ANONIMO AND coalesce(D.UF, '') <> 'EX' AND length(D.DOC) = 14 THEN D.DOC END "CNPJ_E02",
       CASE WHEN B.ANONIMO OR coalesce(D.UF, '') = 'EX' THEN '' WHEN length(D.DOC) < 14 THEN D.DOC END "CPF_E03",
       CASE WHEN NOT B.ANONIMO THEN coalesce(PR.NOME, CL.NOME) END "XNOME_E04",
       CASE WHEN NOT B.ANONIMO THEN D.ENDERECO END "xLgr_G02",
       CASE WHEN NOT B.ANONIMO THEN coalesce(nullif(trim(D.NUMERO), ''), 'S/N') END "nro_G03",
       CASE WHEN NOT B.ANONIMO AND NOT B.RURAL THEN nullif(trim(CL.COMPLEMENTO), '') END "xCpl_G04",
       CASE WHEN NOT B.ANONIMO THEN D.BAIRRO END "xBairro_G05",
       CASE WHEN NOT B.ANONIMO THEN initcap(D.CIDADE) END "xMun_G06",
       CASE WHEN NOT B.ANONIMO THEN D.UF END "UF_G07",
       (SELECT xelpa_pdv.format_valor_nfce(coalesce(sum(I.VALOR_TRIBUTOS), 0)) FROM XELPA_PDV.CUPOM_ITEM I
         WHERE I.ID_CUPOM = C.ID_CUPOM) "vCFeLei12741_W22",
       'FIM' "FIM")") +
           cupomComprador() + QStringLiteral(R"(
  CROSS JOIN LATERAL (
    SELECT CASE WHEN B.RURAL THEN xelpa_pdv.so_numero(PR.CNPJ) ELSE xelpa_pdv.so_numero(C.CPF) END AS DOC,
           CASE WHEN B.RURAL THEN PR.ENDERECO ELSE CL.ENDERECO END AS ENDERECO,
           CASE WHEN B.RURAL THEN PR.NUMERO ELSE CL.NUMERO END AS NUMERO,
           CASE WHEN B.RURAL THEN PR.BAIRRO ELSE CL.BAIRRO END AS BAIRRO,
           CASE WHEN B.RURAL THEN PR.CIDADE ELSE CL.CIDADE END AS CIDADE,
           CASE WHEN B.RURAL THEN PR.UF ELSE CL.UF END AS UF) D
 WHERE C.ID_CUPOM = :P_ID_CUPOM)");
}

// Items are numbered from 1 in stored order, with unnumbered ones at the end. The row's physical
// position, ctid, decides between equal or missing numbers; it can change when a row is updated,
// so such ties are not guaranteed to keep their order between runs.
QString SqlTagsSatItem() {
    // PIS and COFINS rates are stored as percentages and sent as fractions with four decimals:
    // 1.65 becomes 0.0165. The NFC-e items send the same rate undivided, so the two expressions
    // are not interchangeable. The NULL::varchar columns keep their aliases in the result with a
    // text type, although no value exists for them here.
    return QStringLiteral(R"(
SELECT row_number() OVER (ORDER BY I.NUMERO_ITEM NULLS LAST, I.ctid) "nItem_H02",
       I.CODIGO_PRODUTO "cProd_I02", nullif(trim(I.EAN), '') "cEAN_I03", I.DESCRICAO "xProd_I04",
       CASE WHEN I.NCM = '99' THEN '99' ELSE lpad(xelpa_pdv.so_numero(I.NCM), 8, '0') END "NCM_I05",
       lpad(xelpa_pdv.so_numero(I.CEST), 7, '0') "CEST_I05C", I.CFOP "CFOP_I06", I.UNIDADE "uCom_I07",
       to_char(I.QUANTIDADE, 'FM99999999990.0000') "qCom_I08", xelpa_pdv.format_valor_nfce(I.VALOR_UNITARIO) "vUnCom_I09",
       'A' "indRegra_I11",
       CASE WHEN coalesce(I.VALOR_DESCONTO, 0) > 0 THEN xelpa_pdv.format_valor_nfce(I.VALOR_DESCONTO) END "vDesc_I12",
       CASE WHEN coalesce(I.VALOR_OUTROS, 0) > 0 THEN xelpa_pdv.format_valor_nfce(I.VALOR_OUTROS) END "vOutro_I13",
       xelpa_pdv.format_valor_nfce(coalesce(I.VALOR_TRIBUTOS, 0)) "VITEM12741_M02",
       CASE WHEN coalesce(I.ORIGEM, 0) = 9 THEN 0 ELSE coalesce(I.ORIGEM, 0) END "Orig_N06",
       CASE WHEN E.REGIME_TRIBUTARIO <> 1 THEN right(I.ICMS_CST, 2) END "CST_N07",
       CASE WHEN E.REGIME_TRIBUTARIO <> 1 AND right(I.ICMS_CST, 2) IN ('00', '20', '90') THEN xelpa_pdv.format_valor_nfce(I.ALIQUOTA_ICMS) END "pICMS_N08",
       CASE WHEN E.REGIME_TRIBUTARIO = 1 THEN I.ICMS_CSOSN END "CSOSN_N10",
       I.PIS_CST "CST_Q07",
       CASE WHEN I.PIS_CST IN ('01', '02') THEN xelpa_pdv.format_valor_nfce(I.BASE_PIS) END "vBC_Q08",
       CASE WHEN I.PIS_CST IN ('01', '02') THEN to_char(I.ALIQUOTA_PIS / 100, 'FM0.0000') END "pPIS_Q09",
       NULL::varchar "qBCProd_Q11", NULL::varchar "vAliqProd_Q12",
       I.COFINS_CST "CST_S07",
       CASE WHEN I.COFINS_CST IN ('01', '02') THEN xelpa_pdv.format_valor_nfce(I.BASE_COFINS) END "vBC_S08",
       CASE WHEN I.COFINS_CST IN ('01', '02') THEN to_char(I.ALIQUOTA_COFINS / 100, 'FM0.0000') END "pCOFINS_S09",
       NULL::varchar "qBCProd_S11", NULL::varchar "vAliqProd_S12",
       NULL::varchar "vDeducISSQN_U02", NULL::varchar "vAliq_U04", NULL::varchar "cMunFG_U06",
       NULL::varchar "cListServ_U07", NULL::varchar "cServTribMun_U08", NULL::varchar "cNatOp_U09",
       NULL::varchar "indIncFisc_U10", NULL::varchar "infAdProd_V01",
       'FIM' "FIM"
  FROM XELPA_PDV.CUPOM_ITEM I
  JOIN XELPA_PDV.CUPOM C ON C.ID_CUPOM = I.ID_CUPOM
  JOIN XELPA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
 WHERE I.ID_CUPOM = :P_ID_CUPOM
 ORDER BY 1)");
}

// The change is added to the stored cash amount, because that amount is net of it: cash receipts
// of 50.00 and 20.00 with 10.00 of change come out as 60.00 and 20.00. Receipts are numbered per
// payment form inside the lateral, before the outer WHERE filters them. The card operator's id is
// given for terminal receipts alone, padded to three characters, so 5 becomes 005.
QString SqlTagsRecebCupom() {
    // Card receipts of the terminal (a CRT not taken back by a CNC of the same authorisation) and
    // manual ones of the other codes; cash with the coupon's change on its first receipt.
    return QStringLiteral(R"(
SELECT F.CODIGO_FORMA_PGTO_SEFAZ "cMP_WA03",
       xelpa_pdv.format_valor_nfce(R.VALOR + CASE WHEN F.CODIGO_FORMA_PGTO_SEFAZ = '01' AND R.ORDEM = 1 THEN coalesce(C.VALOR_TROCO, 0) ELSE 0 END) "vMP_WA04",
       CASE WHEN R.ORIGEM = 'T' THEN lpad(CAST(R.ID_OPERADORA_CARTAO AS varchar), 3, '0') END "cAdmC_WA05",
       'FIM' "FIM"
  FROM XELPA_PDV.CUPOM C
  JOIN LATERAL (SELECT R.*, row_number() OVER (PARTITION BY R.CODIGO_FORMA_PGTO ORDER BY R.SEQUENCIA) AS ORDEM
                  FROM XELPA_PDV.CUPOM_RECEBIMENTO R WHERE R.ID_CUPOM = C.ID_CUPOM) R ON true
  JOIN XELPA_PDV.FORMA_PAGAMENTO F ON F.CODIGO_FORMA_PGTO = R.CODIGO_FORMA_PGTO
 WHERE C.ID_CUPOM = :P_ID_CUPOM
   AND ((R.ORIGEM = 'T' AND R.OPERACAO = 'CRT' AND F.CODIGO_FORMA_PGTO_SEFAZ <> '01'
         AND NOT EXISTS (SELECT 1 FROM XELPA_PDV.CUPOM_RECEBIMENTO K
                          WHERE K.ID_CUPOM = R.ID_CUPOM AND K.ORIGEM = 'T' AND K.OPERACAO = 'CNC'
                            AND K.CODIGO_AUTORIZACAO IS NOT DISTINCT FROM R.CODIGO_AUTORIZACAO))
        OR (coalesce(R.ORIGEM, 'M') = 'M'))
 ORDER BY R.SEQUENCIA)");
}

} // namespace edocs::cupom
