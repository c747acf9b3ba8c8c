SELECT CODIGO, DESCRICAO
  FROM (VALUES (1, 'NE', 'Nota Entrada'), (2, 'NS', 'Nota Saída'), (3, 'RG', 'Recebimento de Gado'),
               (4, 'NP', 'Nota Fiscal Produtor'), (5, 'CT', 'CT-e')) T (ORDEM, CODIGO, DESCRICAO)
 ORDER BY ORDEM

