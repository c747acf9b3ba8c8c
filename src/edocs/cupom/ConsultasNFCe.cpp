/*
 * Assembles, as plain text, the SELECT statements that read one coupon for its electronic
 * document: identification and buyer, totals, items, payments and change. Nothing is executed
 * here; values arrive later through named parameters, and each statement is narrowed to a single
 * coupon by :P_ID_CUPOM. Two shared pieces are spliced into the longer statements: the settings
 * join, which needs the coupon in scope under alias C, and the technical-note flags, which come
 * out under alias NT. Many of the layout rules live in the SQL as CASE expressions, where a NULL
 * result means that the field does not apply to this coupon, version or tax regime.
 */
#include "edocs/cupom/ConsultasNFCe.h"

namespace edocs::cupom {

namespace {

// The notes in force for the coupon's company, model (Null read as "65") and environment letter.
const char* const kNotas = R"(
 CROSS JOIN LATERAL (
   SELECT xelpa_pdv.nota_tecnica_vigente('2020.006', CAST(:EMPRESA AS numeric), coalesce(CAST(:MODELO_DOC AS varchar), '65'), 1.10, CAST(:AMBIENTE AS varchar)) AS NT_110,
          xelpa_pdv.nota_tecnica_vigente('2020.006', CAST(:EMPRESA AS numeric), coalesce(CAST(:MODELO_DOC AS varchar), '65'), 1.20, CAST(:AMBIENTE AS varchar)) AS NT_120,
          xelpa_pdv.nota_tecnica_vigente('2023.004', CAST(:EMPRESA AS numeric), coalesce(CAST(:MODELO_DOC AS varchar), '65'), 1.11, CAST(:AMBIENTE AS varchar)) AS NT_2023) NT)";

} // namespace

// Picks one settings row by sorting, not by a second lookup. Rows of point of sale 0 (or NULL,
// read as 0) and of the coupon's own point of sale qualify, and the descending order puts the own
// row first. With rows for 0 and 7, a coupon of point of sale 7 gets row 7, while one of point of
// sale 8 gets row 0. A coupon without a point of sale matches the 0 row alone, since a NULL inside
// IN matches nothing.
QString ParametrosDoCupom(const char* colunas) {
    // The column list goes into the SQL text as it stands, so it must be a fixed list written in
    // the code, with each column prefixed by P. The derived table is again called P, so callers
    // read P.COLUMN outside as well, but just the columns they named here. LEFT JOIN with ON true
    // keeps a coupon whose company has no settings row; its P columns are then NULL. The closing
    // newline lets the caller's next clause follow directly.
    return QStringLiteral("  LEFT JOIN LATERAL (SELECT ") + QLatin1String(colunas) +
           QStringLiteral(" FROM XELPA_PDV.PARAMETROS P WHERE P.CODIGO_EMPRESA = C.CODIGO_EMPRESA "
                          "AND coalesce(P.SEQUENCIAL_PDV, 0) IN (0, C.SEQUENCIAL_PDV) "
                          "ORDER BY coalesce(P.SEQUENCIAL_PDV, 0) DESC LIMIT 1) P ON true\n");
}

// Produces the header of the document for both models. The lateral V turns :PTIPO_ENVIO into one
// boolean, and the CASE expressions on V.NFE choose between the two: 'NFE' gives model 55 with
// SERIE_NFE and NUMERO_DOCUMENTO, anything else non-null gives model 65 with SERIE and
// NUMERO_CUPOM. The lateral B settles who the buyer is once, so that the E fields need to test
// just B.ANONIMO and B.DOC. Laterals can see only what is joined before them, so B must stay after
// the joins of CL and PR.
QString SqlTagsNFCe() {
    // In this raw literal a closing parenthesis directly followed by a double quote ends the
    // string, so the space between a call and its quoted alias must stay. The SQL comments inside
    // run to the end of their line, so the line breaks matter too. Issue date: DHEMI_B09 and
    // DEMI_B09 exclude each other; an NFE of version 3.10 or 4.00, or any NFCe, fills the first,
    // and an NFE of another version the second. Phone: ten digits 1133334444 are padded to
    // 001133334444, and dropping the first character leaves the eleven characters 01133334444.
    return QStringLiteral(R"(
SELECT CAST(:PTIPO_ENVIO AS varchar) || C.CHAVE_ACESSO "ID_A03",
       CASE WHEN V.NFE THEN CAST(:PVERSAO_XML_NFE AS varchar) ELSE CAST(:PVERSAO_XML AS varchar) END "VERSAO_A02",
       substr(C.CHAVE_ACESSO, 1, 2) "CUF_B02",
       xelpa_pdv.codigo_numerico_cupom(C.ID_CUPOM) "CNF_B03",
       NAT.NATUREZA "NATOP_B04",
       CASE WHEN CAST(:PVERSAO_XML_NFE AS varchar) = '3.10' THEN xelpa_pdv.retorna_forma_pgto_nfce(C.ID_CUPOM) END "INDPAG_B05",
       CASE WHEN V.NFE THEN '55' ELSE '65' END "MOD_B06",
       CASE WHEN V.NFE THEN C.SERIE_NFE ELSE C.SERIE END "SERIE_B07",
       CASE WHEN V.NFE THEN C.NUMERO_DOCUMENTO ELSE C.NUMERO_CUPOM END "NNF_B08",
       CASE WHEN NOT V.NFE OR CAST(:PVERSAO_XML_NFE AS varchar) IN ('3.10', '4.00') THEN xelpa_pdv.format_date_nfce(C.DATA_EMISSAO) END "DHEMI_B09",
       CASE WHEN V.NFE AND CAST(:PVERSAO_XML_NFE AS varchar) NOT IN ('3.10', '4.00') THEN to_char(C.DATA_EMISSAO, 'YYYY-MM-DD"T"HH24:MI:SS') END "DEMI_B09",
       '1' "TPNF_B11", '1' "IDDEST_B11A", E.CODIGO_MUNICIPIO "CMUNFG_B12",
       CASE WHEN V.NFE THEN '1' ELSE '4' END "TPIMP_B21",
       C.TIPO_EMISSAO_NFCE "TPEMIS_B22", substr(C.CHAVE_ACESSO, 44, 1) "CDV_B23",
       P.IDENTIFICACAO_AMBIENTE_NFCE "TPAMB_B24",
       '1' "FINNFE_B25", '1' "INDFINAL_B25A", '1' "INDPRES_B25B",
       CASE WHEN NT.NT_110 THEN coalesce(CAST(CP.UTILIZA_INTERMEDIADOR AS varchar), '0') END "INDINTERMED_B25C",
       0 "PROCEMI_B26", '000' "VERPROC_B27",
       lpad(xelpa_pdv.so_numero(E.CGC), 14, '0') "CNPJ_C02", E.RAZAO_SOCIAL "XNOME_C03", E.NOME_FANTASIA "XFANT_C04",
       E.ENDERECO "XLGR_C06", coalesce(nullif(trim(E.NUMERO), ''), 'SN') "NRO_C07", nullif(trim(E.COMPLEMENTO), '') "XCPL_C08",
       E.BAIRRO "XBAIRRO_C09", E.CODIGO_MUNICIPIO "CMUN_C10", E.CIDADE "XMUN_C11", E.UF "UF_C12",
       xelpa_pdv.so_numero(E.CEP) "CEP_C13", '1058' "CPAIS_C14", 'BRASIL' "XPAIS_C15",
       substr(lpad(xelpa_pdv.so_numero(E.FONE), 12, '0'), 2) "FONE_C16",
       xelpa_pdv.so_numero(E.INSCRICAO_ESTADUAL) "IE_C17", E.REGIME_TRIBUTARIO "CRT_C21",
       CASE WHEN B.ANONIMO OR B.UF = 'EX' THEN NULL WHEN length(B.DOC) = 14 THEN B.DOC END "CNPJ_E02",
       CASE WHEN B.ANONIMO OR B.UF = 'EX' THEN NULL WHEN length(B.DOC) < 14 THEN B.DOC END "CPF_E03",
       CASE WHEN B.ANONIMO THEN ''
            WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'
            ELSE B.NOME END "XNOME_E04",
       CASE WHEN NOT B.ANONIMO THEN B.ENDERECO END "XLGR_E06",
       CASE WHEN NOT B.ANONIMO AND B.ENDERECO IS NOT NULL THEN coalesce(nullif(trim(B.NUMERO), ''), 'SN') END "NRO_E07",
       CASE WHEN NOT B.ANONIMO THEN nullif(trim(B.COMPLEMENTO), '') END "XCPL_E08",
       CASE WHEN NOT B.ANONIMO THEN B.BAIRRO END "XBAIRRO_E09",
       CASE WHEN NOT B.ANONIMO THEN B.CODIGO_MUNICIPIO END "CMUN_E10",
       CASE WHEN NOT B.ANONIMO THEN B.CIDADE END "XMUN_E11",
       CASE WHEN NOT B.ANONIMO THEN B.UF END "UF_E12",
       CASE WHEN NOT B.ANONIMO THEN xelpa_pdv.so_numero(B.CEP) END "CEP_E13",
       CASE WHEN NOT B.ANONIMO AND B.ENDERECO IS NOT NULL THEN '1058' END "CPAIS_E14",
       CASE WHEN NOT B.ANONIMO AND B.ENDERECO IS NOT NULL THEN 'BRASIL' END "XPAIS_E15",
       CASE WHEN NOT B.ANONIMO THEN xelpa_pdv.so_numero(B.FONE) END "FONE_E16",
       CASE WHEN V.NFE AND CAST(:PVERSAO_XML_NFE AS varchar) IN ('3.10', '4.00') AND NOT B.ANONIMO AND B.UF <> 'EX'
                 AND length(B.DOC) = 14 AND upper(coalesce(trim(B.IE), '')) NOT IN ('', 'ISENTO', 'ISENTA')
            THEN xelpa_pdv.so_numero(B.IE) END "IE_E17",
       CASE WHEN NOT V.NFE THEN CASE WHEN CAST(:PVERSAO_XML AS varchar) = '3.00' THEN NULL ELSE '9' END
            WHEN CAST(:PVERSAO_XML_NFE AS varchar) NOT IN ('3.10', '4.00') THEN NULL
            WHEN B.ANONIMO OR B.UF = 'EX' OR length(B.DOC) < 14 THEN '9'
            WHEN upper(coalesce(trim(B.IE), '')) IN ('', 'ISENTO', 'ISENTA') THEN '2'
            ELSE '1' END "INDIEDEST_E16A",
       NULL::varchar "ISUF_E18", NULL::varchar "INFCPL_Z03",
       P.CNPJ_RESP_TECNICO "CNPJ_ZD02", P.NOME_RESP_TECNICO "XCONTATO_ZD04", P.EMAIL_RESP_TECNICO "EMAIL_ZD05",
       xelpa_pdv.so_numero(P.FONE_RESP_TECNICO) "FONE_ZD06",
       C.ID_CUPOM "ID_CUPOM"
  FROM XELPA_PDV.CUPOM C
  JOIN XELPA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
)") +
           ParametrosDoCupom("P.IDENTIFICACAO_AMBIENTE_NFCE, P.CNPJ_RESP_TECNICO, P.NOME_RESP_TECNICO, "
                             "P.EMAIL_RESP_TECNICO, P.FONE_RESP_TECNICO") +
           QStringLiteral(R"(
  LEFT JOIN XELPA_PDV.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO
  LEFT JOIN XELPA_PDV.CLIENTE CL ON CL.CODIGO_CLIENTE = C.CODIGO_CLIENTE
  LEFT JOIN XELPA_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = C.ID_PROPRIEDADE_RURAL
  -- The buyer: none for a CPF of eleven zeros (or none), the rural property when the coupon names
  -- one, else the customer.
  CROSS JOIN LATERAL (
    SELECT coalesce(C.CPF, '00000000000') = '00000000000' AND PR.ID_PROPRIEDADE_RURAL IS NULL AS ANONIMO,
           CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN xelpa_pdv.so_numero(PR.CNPJ) ELSE xelpa_pdv.so_numero(C.CPF) END AS DOC,
           coalesce(PR.NOME, CL.NOME) AS NOME,
           CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.ENDERECO ELSE CL.ENDERECO END AS ENDERECO,
           CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.NUMERO ELSE CL.NUMERO END AS NUMERO,
           CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL THEN CL.COMPLEMENTO END AS COMPLEMENTO,
           CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.BAIRRO ELSE CL.BAIRRO END AS BAIRRO,
           CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.CODIGO_MUNICIPIO ELSE CL.CODIGO_MUNICIPIO END AS CODIGO_MUNICIPIO,
           CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.CIDADE ELSE CL.CIDADE END AS CIDADE,
           CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.UF ELSE CL.UF END AS UF,
           CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.CEP ELSE CL.CEP END AS CEP,
           CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL THEN CL.FONE END AS FONE,
           CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.INSCRICAO_ESTADUAL ELSE CL.INSCRICAO_ESTADUAL END AS IE) B
  CROSS JOIN LATERAL (SELECT CAST(:PTIPO_ENVIO AS varchar) = 'NFE' AS NFE) V
  -- The nature whose items sum the largest total.
  LEFT JOIN LATERAL (SELECT substr(N.CODIGO || ' ' || N.NOME, 1, 60) AS NATUREZA
                       FROM XELPA_PDV.CUPOM_ITEM I
                       JOIN XELPA_PDV.NATUREZA_OPERACAO N ON N.ID_NATUREZA_OPERACAO = I.ID_NATUREZA_OPERACAO
                      WHERE I.ID_CUPOM = C.ID_CUPOM
                      GROUP BY N.ID_NATUREZA_OPERACAO, N.CODIGO, N.NOME
                      ORDER BY sum(I.VALOR_TOTAL) DESC, N.ID_NATUREZA_OPERACAO
                      LIMIT 1) NAT ON true)") +
           QLatin1String(kNotas) + QStringLiteral("\n WHERE C.ID_CUPOM = :P_ID_CUPOM");
}

// Sums the coupon's items into a single row. The LEFT JOIN and the coalesce calls make a coupon
// without items come out with zero totals instead of no row. The note total is products minus
// discount plus other charges: 100.00 of products, 10.00 of discount and 5.00 of other charges
// give 95.00. The exempted ICMS is reported in its own column and does not enter that sum.
QString SqlTagsNFCeSomaTotais() {
    // The ICMS base is '0.00' when the items' bases add up to zero, or when the company is of
    // regime 1 and :PEXISTECST900 is 0. Otherwise it adds just the items whose CST ends in one of
    // the listed pairs: outside regime 1, a base of 100 under CST 000 and one of 50 under CST 040
    // give 100, because 40 is not listed. This statement does not look for CST 900 itself, so the
    // flag must be worked out for the same coupon beforehand. The columns tested against '3.10'
    // are NULL in that version, which leaves those fields out.
    return QStringLiteral(R"(
SELECT CASE WHEN coalesce(sum(I.BASE_ICMS), 0) = 0 OR (E.REGIME_TRIBUTARIO = 1 AND CAST(:PEXISTECST900 AS integer) = 0) THEN '0.00'
            ELSE xelpa_pdv.format_valor_nfce(coalesce(sum(I.BASE_ICMS) FILTER (WHERE right(I.ICMS_CST, 2) IN ('00', '10', '20', '51', '70', '90')), 0)) END "VBC_W03",
       xelpa_pdv.format_valor_nfce(coalesce(sum(I.VALOR_ICMS), 0)) "VICMS_W04",
       '0.00' "VBCST_W05", '0.00' "VST_W06",
       CASE WHEN CAST(:PVERSAO_XML_NFE AS varchar) <> '3.10' THEN '0.00' END "VFCPST_W06A",
       CASE WHEN CAST(:PVERSAO_XML_NFE AS varchar) <> '3.10' THEN '0.00' END "VFCPSTRET_W06B",
       xelpa_pdv.format_valor_nfce(coalesce(sum(I.VALOR_TOTAL), 0)) "VPROD_W07",
       '0.00' "VII_W11", '0.00' "VIPI_W12",
       CASE WHEN CAST(:PVERSAO_XML_NFE AS varchar) <> '3.10' THEN '0.00' END "VIPIDEVOL_W12A",
       xelpa_pdv.format_valor_nfce(coalesce(sum(I.VALOR_PIS), 0)) "VPIS_W13",
       xelpa_pdv.format_valor_nfce(coalesce(sum(I.VALOR_COFINS), 0)) "VCOFINS_W14",
       xelpa_pdv.format_valor_nfce(coalesce(sum(I.VALOR_OUTROS), 0)) "VOUTRO_W15",
       xelpa_pdv.format_valor_nfce(coalesce(sum(I.VALOR_DESCONTO), 0)) "VDESC_W10",
       xelpa_pdv.format_valor_nfce(coalesce(sum(I.VALOR_TOTAL), 0) - coalesce(sum(I.VALOR_DESCONTO), 0) + coalesce(sum(I.VALOR_OUTROS), 0)) "VNF_W16",
       xelpa_pdv.format_valor_nfce(coalesce(sum(I.VALOR_TRIBUTOS), 0)) "VTOTTRIB_W16A",
       CASE WHEN CAST(:PVERSAO_XML_NFE AS varchar) <> '3.10' THEN xelpa_pdv.format_valor_nfce(coalesce(sum(I.VALOR_DESONERACAO_BENEFICIO), 0)) END "VICMSDESON_W04A",
       CASE WHEN CAST(:PVERSAO_XML_NFE AS varchar) <> '3.10' THEN '0.00' END "VFCP_W04H",
       '0.00' "VFRETE_W08", '0.00' "VSEG_W09", '9' "MODFRETE_X02",
       C.ID_CUPOM "ID_CUPOM"
  FROM XELPA_PDV.CUPOM C
  JOIN XELPA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  LEFT JOIN XELPA_PDV.CUPOM_ITEM I ON I.ID_CUPOM = C.ID_CUPOM
 WHERE C.ID_CUPOM = :P_ID_CUPOM
 GROUP BY C.ID_CUPOM, E.REGIME_TRIBUTARIO)");
}

// Returns one row per item, renumbered from 1 without gaps: stored numbers 2, 5 and 9 become 1, 2
// and 3, with the product code deciding between equal numbers. The same window expression appears
// a second time to find the first item, whose description is replaced by the homologation text in
// environment 2. Both windows must keep the same order, or the text would land on an item other
// than number 1.
QString SqlTagsNFCeItem() {
    // Regime 1 fills the CSOSN, the other regimes the last two digits of the CST, so 020 is sent
    // as 20; base, rate and value follow just for 00, 20, 51 and 90. PIS and COFINS amounts appear
    // for codes 01 and 02 alone. An NCM such as 1012100 is padded to 01012100, while the special
    // value 99 is kept. A missing origin, or origin 9, is sent as 0. CEST depends on L.V4, which
    // comes from the coupon's TIPO_NOTA and the settings, not from a parameter; without a
    // configured version it is NULL and CEST is left out.
    return QStringLiteral(R"(
SELECT row_number() OVER (ORDER BY I.NUMERO_ITEM, I.CODIGO_PRODUTO) "NITEM_H02",
       coalesce(nullif(trim(I.EAN), ''), 'SEM GTIN') "CEAN_I03", I.CODIGO_PRODUTO "CPROD_I02",
       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 AND row_number() OVER (ORDER BY I.NUMERO_ITEM, I.CODIGO_PRODUTO) = 1
            THEN 'NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' ELSE I.DESCRICAO END "XPROD_I04",
       CASE WHEN I.NCM = '99' THEN '99' ELSE lpad(xelpa_pdv.so_numero(I.NCM), 8, '0') END "NCM_I05",
       CASE WHEN L.V4 THEN lpad(xelpa_pdv.so_numero(I.CEST), 7, '0') END "CEST_I05C",
       I.CFOP "CFOP_I08", I.UNIDADE "UCOM_I09",
       to_char(I.QUANTIDADE, 'FM99999999990.0000') "QCOM_I10",
       xelpa_pdv.format_valor_nfce(I.VALOR_UNITARIO) "VUNCOM_I10A",
       xelpa_pdv.format_valor_nfce(I.VALOR_TOTAL) "VPROD_I11",
       coalesce(nullif(trim(I.EAN), ''), 'SEM GTIN') "CEANTRIB_I12", I.UNIDADE "UTRIB_I13",
       to_char(I.QUANTIDADE, 'FM99999999990.0000') "QTRIB_I14",
       xelpa_pdv.format_valor_nfce(I.VALOR_UNITARIO) "VUNTRIB_I14A",
       CASE WHEN coalesce(I.ORIGEM, 0) = 9 THEN 0 ELSE coalesce(I.ORIGEM, 0) END "ORIG_N11",
       CASE WHEN E.REGIME_TRIBUTARIO <> 1 THEN right(I.ICMS_CST, 2) END "CST_N12",
       CASE WHEN E.REGIME_TRIBUTARIO <> 1 AND right(I.ICMS_CST, 2) IN ('00', '20', '51', '90') THEN '3' END "MODBC_N13",
       CASE WHEN E.REGIME_TRIBUTARIO <> 1 AND right(I.ICMS_CST, 2) IN ('00', '20', '51', '90') THEN xelpa_pdv.format_valor_nfce(I.BASE_ICMS) END "VBC_N15",
       CASE WHEN E.REGIME_TRIBUTARIO <> 1 AND right(I.ICMS_CST, 2) IN ('00', '20', '51', '90') THEN xelpa_pdv.format_valor_nfce(I.ALIQUOTA_ICMS) END "PICMS_N16",
       CASE WHEN E.REGIME_TRIBUTARIO <> 1 AND right(I.ICMS_CST, 2) IN ('00', '20', '51', '90') THEN xelpa_pdv.format_valor_nfce(I.VALOR_ICMS) END "VICMS_N17",
       CASE WHEN E.REGIME_TRIBUTARIO = 1 THEN I.ICMS_CSOSN END "CSOSN_N12A",
       I.PIS_CST "CST_Q06",
       CASE WHEN I.PIS_CST IN ('01', '02') THEN xelpa_pdv.format_valor_nfce(I.BASE_PIS) END "VBC_Q07",
       CASE WHEN I.PIS_CST IN ('01', '02') THEN to_char(I.ALIQUOTA_PIS, 'FM990.0000') END "PPIS_Q08",
       CASE WHEN I.PIS_CST IN ('01', '02') THEN xelpa_pdv.format_valor_nfce(I.VALOR_PIS) END "VPIS_Q09",
       I.COFINS_CST "CST_S06",
       CASE WHEN I.COFINS_CST IN ('01', '02') THEN xelpa_pdv.format_valor_nfce(I.BASE_COFINS) END "VBC_S07",
       CASE WHEN I.COFINS_CST IN ('01', '02') THEN to_char(I.ALIQUOTA_COFINS, 'FM990.0000') END "PCOFINS_S08",
       CASE WHEN I.COFINS_CST IN ('01', '02') THEN xelpa_pdv.format_valor_nfce(I.VALOR_COFINS) END "VCOFINS_S11",
       CASE WHEN coalesce(I.VALOR_DESCONTO, 0) > 0 THEN xelpa_pdv.format_valor_nfce(I.VALOR_DESCONTO) END "VDESC_I17",
       CASE WHEN coalesce(I.VALOR_OUTROS, 0) > 0 THEN xelpa_pdv.format_valor_nfce(I.VALOR_OUTROS) END "VOUTRO_I17A",
       '1' "INDTOT_I17B",
       xelpa_pdv.format_valor_nfce(coalesce(I.VALOR_TRIBUTOS, 0)) "VTOTTRIB_M02",
       I.ID_CUPOM "ID_CUPOM"
  FROM XELPA_PDV.CUPOM_ITEM I
  JOIN XELPA_PDV.CUPOM C ON C.ID_CUPOM = I.ID_CUPOM
  JOIN XELPA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
)") + ParametrosDoCupom("P.IDENTIFICACAO_AMBIENTE_NFCE, P.VERSAO_XML, P.VERSAO_XML_NFCE") +
           QStringLiteral(R"(
  -- The layout by the first digit of the coupon's XML version.
  CROSS JOIN LATERAL (SELECT left(CASE WHEN C.TIPO_NOTA = 'NFE' THEN P.VERSAO_XML ELSE P.VERSAO_XML_NFCE END, 1) <> '3' AS V4) L
 WHERE I.ID_CUPOM = :P_ID_CUPOM
 ORDER BY 1)");
}

// Returns one row per accepted receipt, and none when the coupon has no receipts. A cancellation
// is matched to its card receipt by authorisation code with IS NOT DISTINCT FROM, so a CRT without
// a code is taken back by a CNC without a code, which a plain equals sign would miss. A receipt
// with no origin counts as manual.
QString SqlParteNFCe() {
    // The row number is counted separately for cash and for non-cash, so both groups have a row 1;
    // that is why TROCO also tests for code 01. Outside the version 3 layouts the change is added
    // to that cash row and shown beside it: a receipt of 50.00 with 10.00 of change gives 60.00
    // paid and 10.00 returned. In CNPJ_YA05 the intermediary's number takes precedence over the
    // card operator's when :ENVIOU_B25C is 1. The operator is a LEFT JOIN, so a receipt without
    // one stays, and its card brand is then looked up by the administrator's name.
    return QStringLiteral(R"(
SELECT FP.CODIGO_FORMA_PGTO_SEFAZ "TPAG_YA02",
       CASE WHEN NT.NT_120 AND FP.CODIGO_FORMA_PGTO_SEFAZ = '99' THEN coalesce(R.DESCRICAO_MEIO_PAGAMENTO, FP.DESCRICAO) END "XPAG_YA02A",
       xelpa_pdv.format_valor_nfce(CASE WHEN left(CAST(:PVERSAO_XML AS varchar), 1) <> '3' AND R.TROCO THEN R.VALOR + coalesce(C.VALOR_TROCO, 0)
                                         ELSE R.VALOR END) "VPAG_YA03",
       CASE WHEN R.CARTAO THEN '1' WHEN FP.CODIGO_FORMA_PGTO_SEFAZ IN ('03', '04') THEN '2' END "TPINTEGRA_YA04A",
       CASE WHEN NOT NT.NT_110 THEN NULL
            WHEN CAST(:ENVIOU_B25C AS varchar) = '1' THEN CAST(:CNPJ_INTERMED AS varchar)
            WHEN R.CARTAO THEN lpad(xelpa_pdv.so_numero(OP.CNPJ), 14, '0') END "CNPJ_YA05",
       CASE WHEN R.CARTAO THEN xelpa_pdv.bandeira_cartao(coalesce(OP.DESCRICAO, R.NOME_ADMINISTRADORA)) END "TBAND_YA06",
       CASE WHEN R.CARTAO THEN R.CODIGO_AUTORIZACAO END "CAUT_YA07",
       CASE WHEN left(CAST(:PVERSAO_XML AS varchar), 1) <> '3' AND R.TROCO THEN xelpa_pdv.format_valor_nfce(coalesce(C.VALOR_TROCO, 0)) END "VTROCO_YA09",
       CASE WHEN NT.NT_2023 AND R.CARTAO THEN lpad(xelpa_pdv.so_numero(OP.CNPJ), 14, '0') END "CNPJPAG_YA03C",
       CASE WHEN NT.NT_2023 AND R.CARTAO THEN OP.UF END "UFPAG_YA03D",
       CASE WHEN NT.NT_2023 AND R.CARTAO AND coalesce(E.TIPO_PESSOA, 'J') <> 'F' THEN lpad(xelpa_pdv.so_numero(E.CGC), 14, '0') END "CNPJRECEB_YA07A",
       C.ID_CUPOM "ID_CUPOM"
  FROM XELPA_PDV.CUPOM C
  JOIN XELPA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  -- The TEF card receipts (a 'CRT' operation not cancelled by a 'CNC' of the same authorisation)
  -- first, then the others; the change goes with the first cash receipt.
  JOIN LATERAL (
    SELECT X.*, X.CODIGO_FORMA_PGTO_SEFAZ_R = '01' AND X.ORDEM_DINHEIRO = 1 AS TROCO
      FROM (SELECT R.*, F.CODIGO_FORMA_PGTO_SEFAZ AS CODIGO_FORMA_PGTO_SEFAZ_R,
                   R.ORIGEM = 'T' AS CARTAO,
                   row_number() OVER (PARTITION BY F.CODIGO_FORMA_PGTO_SEFAZ = '01' ORDER BY R.SEQUENCIA, R.CODIGO_FORMA_PGTO) AS ORDEM_DINHEIRO
              FROM XELPA_PDV.CUPOM_RECEBIMENTO R
              JOIN XELPA_PDV.FORMA_PAGAMENTO F ON F.CODIGO_FORMA_PGTO = R.CODIGO_FORMA_PGTO
             WHERE R.ID_CUPOM = C.ID_CUPOM
               AND ((R.ORIGEM = 'T' AND R.OPERACAO = 'CRT'
                     AND NOT EXISTS (SELECT 1 FROM XELPA_PDV.CUPOM_RECEBIMENTO K
                                      WHERE K.ID_CUPOM = R.ID_CUPOM AND K.ORIGEM = 'T' AND K.OPERACAO = 'CNC'
                                        AND K.CODIGO_AUTORIZACAO IS NOT DISTINCT FROM R.CODIGO_AUTORIZACAO))
                    OR coalesce(R.ORIGEM, 'M') = 'M')) X) R ON true
  JOIN XELPA_PDV.FORMA_PAGAMENTO FP ON FP.CODIGO_FORMA_PGTO = R.CODIGO_FORMA_PGTO
  LEFT JOIN XELPA_PDV.OPERADORA_CARTAO OP ON OP.ID_OPERADORA_CARTAO = R.ID_OPERADORA_CARTAO)") +
           QLatin1String(kNotas) +
           QStringLiteral("\n WHERE C.ID_CUPOM = :P_ID_CUPOM\n ORDER BY R.CARTAO DESC, R.SEQUENCIA, "
                          "R.CODIGO_FORMA_PGTO");
}

// Reads the coupon's change by itself, taking a missing change as zero, so a consumer gets a
// formatted amount for any coupon that exists and no row for one that does not.
QString SqlTagsNFCeExtra() {
    return QStringLiteral(
        "SELECT xelpa_pdv.format_valor_nfce(coalesce(C.VALOR_TROCO, 0)) \"VALORTROCO\", C.ID_CUPOM "
        "\"ID_CUPOM\" FROM XELPA_PDV.CUPOM C WHERE C.ID_CUPOM = :P_ID_CUPOM");
}

// An aggregate without GROUP BY returns exactly one row even when nothing matches. The caller must
// therefore test whether ID_CUPOM is NULL; checking for an empty result would never report that
// CST 900 is absent.
QString SqlExisteCST900NFCe() {
    // The whole three-character code is compared here, whereas the totals and items look at the
    // last two digits. An item with CST 090 therefore does not count as 900, although both end in
    // 90.
    return QStringLiteral("SELECT max(I.ID_CUPOM) \"ID_CUPOM\" FROM XELPA_PDV.CUPOM_ITEM I "
                          "WHERE I.ID_CUPOM = :P_ID_CUPOM AND I.ICMS_CST = '900'");
}

} // namespace edocs::cupom
