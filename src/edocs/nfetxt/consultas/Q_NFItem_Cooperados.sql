SELECT /*PRG #8110*/ ROW_NUMBER() OVER (ORDER BY L.ID_LEITE, L.PRECO, N.CODIGO) nItem,
       ' ' infAdProd,
       L.ID_LEITE::TEXT cProd,
       ' ' cEAN,
       TRIM(SUBSTR(LT.DESCRICAO_FATURAMENTO, 1, 120)) xProd,
       ' ' NCM,
       ' ' EX_TIPI,
       ' ' genero,
       TO_CHAR(N.CODIGO, 'FM0000') CFOP,
       'LT' uCom,
       TO_CHAR(Q.QUANTIDADE, 'FM999999999990.0000') qCom,
       TO_CHAR(L.PRECO, 'FM99999999990.0000') vUnCom,
       TO_CHAR(ROUND(Q.QUANTIDADE * L.PRECO, 2), 'FM999999999999990.00') vProd,
       ' ' cEANtrib,
       'LT' uTrib,
       TO_CHAR(Q.QUANTIDADE, 'FM999999999990.0000') qTrib,
       TO_CHAR(L.PRECO, 'FM99999999990.0000') vUnTrib,
       ' ' vFrete,
       ' ' vSeg,
       ' ' vDesc,
       -- Milk is untaxed: ICMS 40, IPI 52, PIS and COFINS 07, without values.
       '06' TAG_N,
       '0' orig,
       '40' CST,
       '3' modBC,
       ' ' vBC,
       ' ' pICMS,
       ' ' vICMS,
       '3' modBCST,
       ' ' pMVast,
       ' ' pRedBCST,
       ' ' vBCST,
       ' ' pICMSST,
       ' ' vICMSST,
       ' ' pRedBC,
       CASE WHEN C.RECUPERA_IPI = 1 THEN 'SIM' ELSE 'NAO' END CRIA_TAG_O,
       ' ' clEnq,
       ' ' CNPJProd,
       ' ' cSelo,
       ' ' qSelo,
       '999' cEnq,
       '08' TAG_O07_O08,
       '52' CST_IPI,
       ' ' vIPI,
       ' ' vBCIPI,
       ' ' pIPI,
       '04' TAG_Q,
       '07' CST_PIS,
       ' ' vBC_PIS,
       ' ' pPIS,
       ' ' vPIS,
       TO_CHAR(Q.QUANTIDADE, 'FM9999999999999990.0000') qBCProd,
       ' ' vAliqProd,
       '04' TAG_S,
       '07' CST_CONFINS,
       ' ' vBC_COFINS,
       ' ' pCOFINS,
       ' ' vCOFINS,
       TO_CHAR(Q.QUANTIDADE, 'FM9999999999999990.0000') qBCProd_COFINS,
       ' ' vAliqProd_COFINS
  FROM (
       -- Per milk type and price, the converted quantities of the invoice's receptions: their lines
       -- and the lines of their composition.
       SELECT X.ID_LEITE, X.PRECO, SUM(X.QUANTIDADE) QUANTIDADE
         FROM (SELECT I.ID_LEITE, I.PRECO_UNITARIO PRECO, I.QUANTIDADE_CONVERTIDA QUANTIDADE
                 FROM XELPA_COOP.RECEBIMENTO_LEITE R
                 JOIN XELPA_COOP.ITEM_RECEBIMENTO I ON I.ID_RECEBIMENTO_LEITE = R.ID_RECEBIMENTO_LEITE
                WHERE R.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA
               UNION ALL
               SELECT IC.ID_LEITE, IC.PRECO_UNITARIO, IC.QUANTIDADE_CONVERTIDA
                 FROM XELPA_COOP.RECEBIMENTO_LEITE R
                 JOIN XELPA_COOP.ITEM_RECEBIMENTO I ON I.ID_RECEBIMENTO_LEITE = R.ID_RECEBIMENTO_LEITE
                 JOIN XELPA_COOP.ITEM_RECEBIMENTO_COMPOSICAO IC ON IC.ID_ITEM_RECEBIMENTO = I.ID_ITEM_RECEBIMENTO
                WHERE R.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA) X
        GROUP BY X.ID_LEITE, X.PRECO
       HAVING SUM(X.QUANTIDADE) > 0) L
  -- Only the milk types printed on the invoice.
  JOIN XELPA_COOP.LEITE LT ON LT.ID_LEITE = L.ID_LEITE AND LT.IMPRIME_NOTA = 1
  -- One item per milk line and operation code of the invoice's taxes.
  JOIN (SELECT DISTINCT TRUNC(X.CODIGO_NATUREZA_OPERACAO) CODIGO FROM XELPA_MAT.TRIBUTACAO_ENTRADA X
         WHERE X.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA AND X.CODIGO_NATUREZA_OPERACAO IS NOT NULL) N ON TRUE
  LEFT JOIN (SELECT X.RECUPERA_IPI FROM XELPA.CONFIG_XELPA X LIMIT 1) C ON TRUE
  -- The quantity in whole litres; the value is that quantity at the price, to the cent.
  CROSS JOIN LATERAL (SELECT ROUND(L.QUANTIDADE) QUANTIDADE) Q
 ORDER BY L.ID_LEITE, L.PRECO, N.CODIGO
