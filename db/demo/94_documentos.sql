-- Referenced documents: the demo's first freight invoice (a freight-on-purchases category, which
-- relates documents) names the purchase of the same company that its freight carried, so the
-- editor's "Documentos Relacionados" tab has a row to show.
INSERT INTO xelpa_mat.nota_entrada_documentos (id_nota_entrada_documentos, sequencial_nota_entrada, tipo,
                                               nota_entrada_relacionada)
SELECT nextval('xelpa_mat.sq_nota_entrada_documentos'), f.sequencial_nota_entrada, 'E', c.sequencial_nota_entrada
  FROM (SELECT n.sequencial_nota_entrada, n.codigo_empresa
          FROM xelpa_mat.nota_entrada n
          JOIN xelpa_mat.categoria_nota_entrada k ON k.sequencial_categoria_entrada = n.sequencial_categoria_entrada
         WHERE k.frete = 1 AND k.relacionar_documentos = 1
         ORDER BY n.sequencial_nota_entrada LIMIT 1) f
  CROSS JOIN LATERAL (SELECT p.sequencial_nota_entrada
                        FROM xelpa_mat.nota_entrada p
                       WHERE p.codigo_empresa = f.codigo_empresa AND p.codigo_fornecedor IS NOT NULL
                         AND p.sequencial_categoria_entrada IN (4, 5) AND p.situacao NOT IN ('C', 'R')
                       ORDER BY p.sequencial_nota_entrada LIMIT 1) c;
