-- The cost distribution of an inbound item follows a change of its share of the invoice's discount
-- and expenses.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_item_entrada;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_item_entrada TO xelpa_user;

-- For many items at once (arrays of the same length, one entry per item): each item's
-- (new expenses - old expenses) - (new discount - old discount) is added to its cost-distribution
-- row of greatest id (same invoice, material and storeroom); items that share that row add their
-- differences. Returns the number of rows changed (items without rows or without a difference
-- change none). One statement, whatever the number of items, planned once per session (PL/pgSQL).
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.atualizar_distribuicao_financ_itens(
    p_itens numeric[], p_old_descontos numeric[], p_old_despesas numeric[], p_new_descontos numeric[],
    p_new_despesas numeric[])
RETURNS numeric
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_linhas numeric;
BEGIN
  WITH n AS (
    SELECT t.item, (coalesce(t.nova_despesa, 0) - coalesce(t.velha_despesa, 0))
                   - (coalesce(t.novo_desconto, 0) - coalesce(t.velho_desconto, 0)) diferenca
      FROM unnest(p_itens, p_old_descontos, p_old_despesas, p_new_descontos, p_new_despesas)
           AS t(item, velho_desconto, velha_despesa, novo_desconto, nova_despesa)),
  i AS (
    SELECT i.sequencial_nota_entrada, i.codigo_material, i.codigo_almoxarifado, n.diferenca
      FROM n JOIN xelpa_mat.item_entrada i ON i.sequencial_item_entrada = n.item
     WHERE n.diferenca <> 0),
  ultimo AS (
    SELECT c.sequencial_nota_entrada, c.codigo_material, c.codigo_almoxarifado,
           max(c.id_objeto_custo_item_entrada) id
      FROM xelpa_mat.objeto_custo_item_entrada c
     WHERE c.sequencial_nota_entrada IN (SELECT DISTINCT i.sequencial_nota_entrada FROM i)
     GROUP BY c.sequencial_nota_entrada, c.codigo_material, c.codigo_almoxarifado),
  alvo AS (
    SELECT u.id, sum(i.diferenca) diferenca
      FROM i JOIN ultimo u ON u.sequencial_nota_entrada = i.sequencial_nota_entrada
                          AND u.codigo_material = i.codigo_material AND u.codigo_almoxarifado = i.codigo_almoxarifado
     GROUP BY u.id),
  feito AS (
    UPDATE xelpa_mat.objeto_custo_item_entrada o SET valor = coalesce(o.valor, 0) + a.diferenca
      FROM alvo a WHERE o.id_objeto_custo_item_entrada = a.id
    RETURNING 1)
  SELECT count(*)::numeric INTO v_linhas FROM feito;
  RETURN v_linhas;
END;
$$;
GRANT EXECUTE ON FUNCTION xelpa_mat_pkg_item_entrada.atualizar_distribuicao_financ_itens(numeric[], numeric[],
    numeric[], numeric[], numeric[]) TO xelpa_user;

-- The same for one item.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.atualizar_distribuicao_financ(
    p_sequencial_item_entrada numeric, p_old_desconto_nota numeric, p_old_despesas_acessorias numeric,
    p_new_desconto_nota numeric, p_new_despesas_acessorias numeric)
RETURNS numeric
LANGUAGE sql VOLATILE
AS $$
  SELECT xelpa_mat_pkg_item_entrada.atualizar_distribuicao_financ_itens(ARRAY[p_sequencial_item_entrada],
         ARRAY[p_old_desconto_nota], ARRAY[p_old_despesas_acessorias], ARRAY[p_new_desconto_nota],
         ARRAY[p_new_despesas_acessorias]);
$$;
GRANT EXECUTE ON FUNCTION xelpa_mat_pkg_item_entrada.atualizar_distribuicao_financ(numeric, numeric, numeric,
                                                                                  numeric, numeric) TO xelpa_user;
