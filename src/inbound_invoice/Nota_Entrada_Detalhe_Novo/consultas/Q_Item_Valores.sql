SELECT I.*,
{{nota}} N.CODIGO_FORNECEDOR,
{{aliquota_origem}}
{{retencoes}}
       CT.CONTA CODIGO_CONTA_CONTABIL,
{{liberados}}
{{livros}}
  FROM XELPA_MAT.ITEM_ENTRADA I
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA
{{juncao_livros}}
{{juncao_conta}}
{{juncao_processos}}
{{filtro}}

