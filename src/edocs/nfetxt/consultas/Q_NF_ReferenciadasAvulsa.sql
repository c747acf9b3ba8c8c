SELECT /*PRG #8110*/ R.refNFe, R.cUF, R.AAMM, R.CNPJ, R.mod, R.serie, R.nNF, R.observacao, R.TIPO
  FROM (
       -- The invoice this one complements.
       SELECT 1 ORDEM, REF.NOTA_SAIDA NUMERO,
              NULLIF(TRIM(REF.CHAVE_ACESSO_NFE), '') refNFe,
              XELPA.CODIGO_UF_IBGE(E.UF) cUF,
              TO_CHAR(REF.DATA_EMISSAO, 'YYMM') AAMM,
              LPAD(COALESCE(XELPA.SO_NUMERO(E.CGC), ''), 14, '0') CNPJ,
              '01' mod,
              COALESCE(XELPA.SO_NUMERO(REF.SERIE), '1') serie,
              REF.NOTA_SAIDA::TEXT nNF,
              ' Nota fiscal Nro. ' || REF.NOTA_SAIDA || ' emitida em: ' || TO_CHAR(REF.DATA_EMISSAO, 'DD/MM/YYYY') observacao,
              'C' TIPO
         FROM XELPA_MAT.NOTA_SAIDA NS
         JOIN XELPA_MAT.NOTA_SAIDA REF ON REF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL_REFERENCIA
         JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = NS.CODIGO_EMPRESA
        WHERE NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA
       UNION ALL
       -- The inbound invoices of the cattle settlements this invoice returns: the settlement's own
       -- (sellers that are companies), else the return's inbound invoice (sellers that are persons).
       SELECT 2, NE.NOTA_ENTRADA,
              NULLIF(TRIM(NE.CHAVE_ACESSO_NFE), ''),
              XELPA.CODIGO_UF_IBGE(E.UF),
              TO_CHAR(NE.DATA_EMISSAO, 'YYMM'),
              LPAD(COALESCE(XELPA.SO_NUMERO(E.CGC), ''), 14, '0'),
              '01',
              COALESCE(XELPA.SO_NUMERO(NE.SERIE), '1'),
              NE.NOTA_ENTRADA::TEXT,
              ' Nota fiscal Nro. ' || NE.NOTA_ENTRADA || ' emitida em: ' || TO_CHAR(NE.DATA_EMISSAO, 'DD/MM/YYYY'),
              'D'
         FROM XELPA_PEC.ACERTO A
         JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = A.SEQ_NOTA_SAIDA_DEVOLUCAO
         JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = NS.CODIGO_EMPRESA
         JOIN XELPA_MAT.NOTA_ENTRADA NE
           ON (A.SEQ_NOTA_ENTRADA_DEVOLUCAO IS NULL
               AND NE.SEQUENCIAL_NOTA_ENTRADA IN (SELECT AN.SEQUENCIAL_NOTA_ENTRADA FROM XELPA_PEC.ACERTO_NOTA_FISCAL AN
                                                   WHERE AN.ID_ACERTO = A.ID_ACERTO))
           OR NE.SEQUENCIAL_NOTA_ENTRADA = A.SEQ_NOTA_ENTRADA_DEVOLUCAO
        WHERE A.SEQ_NOTA_SAIDA_DEVOLUCAO = :SEQUENCIAL_NOTA) R
 ORDER BY R.ORDEM, R.NUMERO
