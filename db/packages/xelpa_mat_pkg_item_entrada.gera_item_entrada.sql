-- Items of inbound invoices generated from the purchase orders the invoice delivers.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_item_entrada;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_item_entrada TO xelpa_user;

-- Adds to the invoice one item per approved item of the linked order (p_ano, p_ordem) still to be
-- delivered: the open quantity at the order's unit price, in the warehouse of the item's purchase
-- requisition, else the material's. Without an order named, every order linked to the invoice.
-- A material the invoice already has is not added again, so a second run adds nothing. One
-- statement; the caller commits.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.gera_item_entrada(
  p_sequencial_nota numeric, p_ano numeric DEFAULT NULL, p_ordem numeric DEFAULT NULL)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  INSERT INTO xelpa_mat.item_entrada
    (sequencial_item_entrada, sequencial_nota_entrada, codigo_material, codigo_almoxarifado, codigo_unidade_medida,
     unidade_entrada, quantidade, quantidade_und, quantidade_conversao, valor_unitario, valor_unitario_item,
     valor_total, valor_mercadoria, valor_desconto_item, desconto_nota, acrescimo_nota, despesas_acessorias,
     valor_frete, valor_ipi, valor_icms_st, tributacao_alterada_manual)
  SELECT nextval('xelpa_mat.sq_item_entrada'), p_sequencial_nota, g.codigo_material, g.almoxarifado, g.unidade,
         g.unidade, g.saldo, g.saldo, g.saldo, g.valor_unitario, g.valor_unitario, round(g.saldo * g.valor_unitario, 2),
         round(g.saldo * g.valor_unitario, 2), 0, 0, 0, 0, 0, 0, 0, 0
    FROM (SELECT i.codigo_material,
                 coalesce((SELECT s.codigo_almoxarifado FROM xelpa_mat.solicitacao_compra s
                            WHERE s.id_item_compra = i.id_item_compra AND s.codigo_almoxarifado IS NOT NULL
                            LIMIT 1), m.codigo_almoxarifado) AS almoxarifado,
                 coalesce(i.codigo_unidade_medida, m.codigo_unidade_medida) AS unidade,
                 i.quantidade - coalesce(i.quantidade_recebida, 0) AS saldo,
                 coalesce(i.valor_unitario, 0) AS valor_unitario,
                 i.ano_ordem_compra, i.numero_ordem_compra, i.id_item_compra
            FROM xelpa_mat.ordem_compra_entregue e
            JOIN xelpa_mat.item_compra i
              ON i.ano_ordem_compra = e.ano_ordem_compra AND i.numero_ordem_compra = e.numero_ordem_compra
            JOIN xelpa_mat.material m ON m.codigo_material = i.codigo_material
           WHERE e.sequencial_nota_entrada = p_sequencial_nota
             AND (p_ano IS NULL OR (e.ano_ordem_compra = p_ano AND e.numero_ordem_compra = p_ordem))
             AND i.aprovado = 1 AND coalesce(i.quantidade_recebida, 0) < i.quantidade
             AND NOT EXISTS (SELECT 1 FROM xelpa_mat.item_entrada x
                              WHERE x.sequencial_nota_entrada = p_sequencial_nota
                                AND x.codigo_material = i.codigo_material)) g
   ORDER BY g.ano_ordem_compra, g.numero_ordem_compra, g.id_item_compra;
$$;

GRANT EXECUTE ON FUNCTION xelpa_mat_pkg_item_entrada.gera_item_entrada(numeric, numeric, numeric) TO xelpa_user;
