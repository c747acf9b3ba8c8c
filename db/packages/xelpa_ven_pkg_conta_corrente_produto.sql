-- Product quantities.
CREATE SCHEMA IF NOT EXISTS xelpa_ven_pkg_conta_corrente_produto;
GRANT USAGE ON SCHEMA xelpa_ven_pkg_conta_corrente_produto TO xelpa_user;

-- A quantity of a product in its material's stock unit: as it is for a product in the
-- material's own unit, else times the product's box quantity (a missing or zero box counts 1).
CREATE OR REPLACE FUNCTION xelpa_ven_pkg_conta_corrente_produto.quantidade_convertida(
  p_sequencial_produto numeric, p_quantidade numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN p.codigo_unidade_medida IS NOT DISTINCT FROM m.codigo_unidade_medida
              THEN p_quantidade
              ELSE p_quantidade * coalesce(nullif(p.quantidade_caixa, 0), 1) END
    FROM xelpa_ven.produto p
    LEFT JOIN xelpa_mat.material m ON m.codigo_material = p.codigo_material
   WHERE p.sequencial_produto = p_sequencial_produto
  UNION ALL
  SELECT p_quantidade
   WHERE NOT EXISTS (SELECT 1 FROM xelpa_ven.produto WHERE sequencial_produto = p_sequencial_produto)
$$;
