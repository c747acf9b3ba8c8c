-- A purchase order of the demo, delivered by invoices: the supplies supplier and material that most
-- invoices of company 1 share, ordered once and delivered by the four latest of those invoices that
-- were neither cancelled nor denied, so that the editor's order-history button and window show real
-- rows. Plain SQL, set-based.
CREATE TEMP TABLE demo_oc_notas AS
WITH par AS (
  SELECT n.codigo_fornecedor, i.codigo_material
    FROM xelpa_mat.nota_entrada n
    JOIN xelpa_mat.item_entrada i ON i.sequencial_nota_entrada = n.sequencial_nota_entrada
   WHERE n.codigo_empresa = 1 AND n.sequencial_categoria_entrada = 5 AND n.codigo_fornecedor IS NOT NULL
   GROUP BY n.codigo_fornecedor, i.codigo_material
   ORDER BY count(DISTINCT n.sequencial_nota_entrada) DESC, n.codigo_fornecedor, i.codigo_material
   LIMIT 1)
SELECT n.sequencial_nota_entrada, n.codigo_fornecedor, n.data_emissao, p.codigo_material
  FROM par p
  JOIN xelpa_mat.nota_entrada n ON n.codigo_fornecedor = p.codigo_fornecedor AND n.codigo_empresa = 1
                               AND n.sequencial_categoria_entrada = 5
 WHERE n.situacao NOT IN ('C', 'R')
   AND EXISTS (SELECT 1 FROM xelpa_mat.item_entrada i
                WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada AND i.codigo_material = p.codigo_material)
 ORDER BY n.sequencial_nota_entrada DESC
 LIMIT 4;

-- Order 1001 of the year of the first delivery, issued a week before it; a fifth of the ordered
-- quantity is still to be delivered.
INSERT INTO xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, codigo_fornecedor,
                                    codigo_empresa, data_emissao, previsao_entrega, enviada, aprovado, direta,
                                    valor_total, valor_descontos, valor_acrescimos, ipi, frete)
SELECT extract(year FROM min(d.data_emissao)), 1001, '1001/' || extract(year FROM min(d.data_emissao)),
       min(d.codigo_fornecedor), 1, min(d.data_emissao) - interval '7 days', min(d.data_emissao), 1, 'S', 0,
       0, 0, 0, 0, 0
  FROM demo_oc_notas d
HAVING count(*) > 0;

INSERT INTO xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,
                                   quantidade, quantidade_recebida, codigo_unidade_medida, valor_unitario, frete,
                                   valor_icms_st, valor_ipi, desconto_valor, acrescimo_valor, valor_total, aprovado)
SELECT 1001, o.ano_ordem_compra, o.numero_ordem_compra, r.codigo_material, round(r.recebida * 1.25, 4), r.recebida,
       r.unidade, r.preco, 0, 0, round(r.recebida * 1.25 * r.preco * 0.05, 2), 0, 0,
       round(r.recebida * 1.25 * r.preco, 2), 1
  FROM xelpa_mat.ordem_compra o,
       (SELECT min(d.codigo_material) codigo_material, sum(i.quantidade) recebida,
               min(i.codigo_unidade_medida) unidade, max(i.valor_unitario_item) preco
          FROM demo_oc_notas d
          JOIN xelpa_mat.item_entrada i ON i.sequencial_nota_entrada = d.sequencial_nota_entrada
                                       AND i.codigo_material = d.codigo_material) r
 WHERE o.numero_ordem_compra = 1001 AND r.codigo_material IS NOT NULL;

UPDATE xelpa_mat.ordem_compra o
   SET valor_total = i.valor_total, ipi = i.valor_ipi
  FROM xelpa_mat.item_compra i
 WHERE i.ano_ordem_compra = o.ano_ordem_compra AND i.numero_ordem_compra = o.numero_ordem_compra
   AND o.numero_ordem_compra = 1001;

INSERT INTO xelpa_mat.ordem_compra_entregue (sequencial_nota_entrada, ano_ordem_compra, numero_ordem_compra)
SELECT d.sequencial_nota_entrada, o.ano_ordem_compra, o.numero_ordem_compra
  FROM demo_oc_notas d
  JOIN xelpa_mat.ordem_compra o ON o.numero_ordem_compra = 1001;

DROP TABLE demo_oc_notas;
