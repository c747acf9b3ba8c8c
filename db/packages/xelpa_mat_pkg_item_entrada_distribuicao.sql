-- The cost distribution of an inbound item follows a change of its share of the invoice's discount
-- and expenses.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_item_entrada;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_item_entrada TO xelpa_user;

-- Adds (new expenses - old expenses) - (new discount - old discount) to the item's cost-distribution
-- row of greatest id (same invoice, material and storeroom); returns the number of rows changed
-- (0 when the item has none or nothing changed).
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.atualizar_distribuicao_financ(
    p_sequencial_item_entrada numeric, p_old_desconto_nota numeric, p_old_despesas_acessorias numeric,
    p_new_desconto_nota numeric, p_new_despesas_acessorias numeric)
RETURNS numeric
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_diferenca numeric := (coalesce(p_new_despesas_acessorias, 0) - coalesce(p_old_despesas_acessorias, 0))
                         - (coalesce(p_new_desconto_nota, 0) - coalesce(p_old_desconto_nota, 0));
  v_linhas    integer;
BEGIN
  IF v_diferenca = 0 THEN
    RETURN 0;
  END IF;
  UPDATE xelpa_mat.objeto_custo_item_entrada o
     SET valor = coalesce(o.valor, 0) + v_diferenca
   WHERE o.id_objeto_custo_item_entrada = (
         SELECT max(c.id_objeto_custo_item_entrada)
           FROM xelpa_mat.objeto_custo_item_entrada c
           JOIN xelpa_mat.item_entrada i ON i.sequencial_nota_entrada = c.sequencial_nota_entrada
                                        AND i.codigo_material = c.codigo_material
                                        AND i.codigo_almoxarifado = c.codigo_almoxarifado
          WHERE i.sequencial_item_entrada = p_sequencial_item_entrada);
  GET DIAGNOSTICS v_linhas = ROW_COUNT;
  RETURN v_linhas;
END;
$$;
GRANT EXECUTE ON FUNCTION xelpa_mat_pkg_item_entrada.atualizar_distribuicao_financ(numeric, numeric, numeric,
                                                                                  numeric, numeric) TO xelpa_user;
