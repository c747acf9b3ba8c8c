-- CIAP credit instalments of an item's assets.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_item_entrada_bem_ciap;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_item_entrada_bem_ciap TO xelpa_user;

-- Replaces the item's instalments by p_numero_parcelas rows numbered from 1: each of
-- p_valor_parcela rounded to cents (halves to even, as every apportionment), the last one the
-- rest of p_valor_credito, so the rows add up to the credit exactly. No rows for a count below 1.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada_bem_ciap.gerar_parcela_item_entrada(
  p_sequencial_item_entrada numeric, p_numero_parcelas numeric, p_valor_credito numeric,
  p_valor_parcela numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_n       integer := coalesce(trunc(p_numero_parcelas), 0)::integer;
  v_parcela numeric := xelpa.arredonda_par(coalesce(p_valor_parcela, 0), 2);
BEGIN
  DELETE FROM xelpa_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = p_sequencial_item_entrada;
  IF v_n < 1 THEN
    RETURN;
  END IF;
  INSERT INTO xelpa_mat.item_entrada_bem_ciap
    (id_item_entrada_bem_ciap, sequencial_item_entrada, numero_parcela, valor)
  SELECT nextval('xelpa_mat.sq_item_entrada_bem_ciap'), p_sequencial_item_entrada, k,
         CASE WHEN k < v_n THEN v_parcela
              ELSE coalesce(p_valor_credito, 0) - v_parcela * (v_n - 1) END
    FROM generate_series(1, v_n) k;
END;
$$;
