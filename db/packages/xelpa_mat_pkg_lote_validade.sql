-- Lots and expiry dates of inbound items.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_lote_validade;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_lote_validade TO xelpa_user;

-- The item's first lot: for an item without lots of its own or transferred to it, one lot of the
-- material's product in the material's own unit (the first by key; else the material's first
-- product) holding the item's stock quantity, with no expiry date or factory lot number yet.
-- Nothing for a material without products.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_lote_validade.gera_lote_validade(
  sequencial_item numeric, codigo_material numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_produto numeric;
BEGIN
  IF EXISTS (SELECT 1 FROM xelpa_mat.lote_validade WHERE sequencial_item_entrada = gera_lote_validade.sequencial_item)
     OR EXISTS (SELECT 1 FROM xelpa_mat.lote_validade_transferencia
                 WHERE sequencial_item_entrada = gera_lote_validade.sequencial_item) THEN
    RETURN;
  END IF;
  SELECT p.sequencial_produto INTO v_produto
    FROM xelpa_ven.produto p
    JOIN xelpa_mat.material m ON m.codigo_material = p.codigo_material
   WHERE p.codigo_material = gera_lote_validade.codigo_material
   ORDER BY (p.codigo_unidade_medida IS NOT DISTINCT FROM m.codigo_unidade_medida) DESC,
            p.sequencial_produto
   LIMIT 1;
  IF v_produto IS NULL THEN
    RETURN;
  END IF;
  INSERT INTO xelpa_mat.lote_validade (id_lote_validade, sequencial_item_entrada, sequencial_produto, quantidade)
  SELECT nextval('xelpa_mat.sq_lote_validade'), gera_lote_validade.sequencial_item, v_produto, coalesce(i.quantidade_und, 0)
    FROM xelpa_mat.item_entrada i
   WHERE i.sequencial_item_entrada = gera_lote_validade.sequencial_item;
END;
$$;
