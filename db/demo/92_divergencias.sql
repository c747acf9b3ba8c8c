-- Divergences of the demo invoices, as the divergence check would have left them: an invoice with
-- mandatory divergences pending has one, an invoice with warnings pending has one warning, and a
-- closed invoice whose warnings were written off keeps its warning resolved. Plain SQL, set-based.
INSERT INTO xelpa_mat.nota_entrada_divergencia (id_nota_entrada_divergencia, sequencial_nota_entrada, tipo, situacao,
                                                tipo_divergencia, descricao, valor_a, valor_b)
SELECT nextval('xelpa_mat.sq_nota_entrada_divergencia'), n.sequencial_nota_entrada,
       CASE n.situacao WHEN 'D' THEN 'O' ELSE 'A' END,
       CASE WHEN n.situacao IN ('D', 'V', 'O') THEN 'P' ELSE 'R' END,
       'OC',
       CASE n.situacao WHEN 'D' THEN 'Quantidade da nota maior que o saldo da ordem de compra'
                       ELSE 'Preço unitário da nota difere do preço da ordem de compra' END,
       n.valor_total, round(n.valor_total * 0.97, 2)
  FROM xelpa_mat.nota_entrada n
 WHERE n.situacao IN ('D', 'V', 'O') OR (n.situacao = 'F' AND n.data_baixa_divergencia IS NOT NULL);

-- Physical receptions of three open invoices with goods by weight, each 0.8 % lighter than the
-- invoice: the conference tab compares them, and closing them stops at the weight warning.
WITH escolhidas AS (
  SELECT n.sequencial_nota_entrada, n.codigo_empresa, n.nota_entrada, n.serie
    FROM xelpa_mat.nota_entrada n
   WHERE n.situacao = 'A'
     AND EXISTS (SELECT 1 FROM xelpa_mat.item_entrada i
                  WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada AND upper(i.unidade_entrada) = 'KG')
   ORDER BY n.sequencial_nota_entrada
   LIMIT 3),
recepcoes AS (
  INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie,
                                          tipo_recepcao, data_recepcao)
  SELECT 900000 + e.sequencial_nota_entrada, e.codigo_empresa, e.nota_entrada, e.serie, 'N', localtimestamp(0)
    FROM escolhidas e
  RETURNING id_recepcao_produto)
INSERT INTO xelpa_ven.item_recepcao_material (id_recepcao_produto, codigo_material, quantidade, peso)
SELECT r.id_recepcao_produto, i.codigo_material, coalesce(i.quantidade_caixa, 1), round(i.quantidade * 0.992, 4)
  FROM recepcoes r
  JOIN xelpa_mat.item_entrada i ON i.sequencial_nota_entrada = r.id_recepcao_produto - 900000;
