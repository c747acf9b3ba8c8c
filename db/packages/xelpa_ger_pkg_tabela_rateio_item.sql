-- Apportionment tables applied to inbound items.
CREATE SCHEMA IF NOT EXISTS xelpa_ger_pkg_tabela_rateio_item;
GRANT USAGE ON SCHEMA xelpa_ger_pkg_tabela_rateio_item TO xelpa_user;

-- Distributes what is left of an item's value (its total, accessory expenses and freight less its
-- share of the invoice discount, less what its rows already hold) over the lines of an
-- apportionment table: one row of XELPA_MAT.OBJETO_CUSTO_ITEM_ENTRADA per line, each its
-- percentage rounded to cents, the last line taking the remainder so the rows add up exactly.
-- Nothing is written when nothing is left or the table has no lines. The caller commits.
CREATE OR REPLACE FUNCTION xelpa_ger_pkg_tabela_rateio_item.incluir_distribuicao_entrada(
  p_id_tabela_rateio numeric, p_codigo_almoxarifado numeric, p_codigo_material numeric,
  p_sequencial_nota_entrada numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_saldo numeric;
BEGIN
  SELECT coalesce(sum(coalesce(i.valor_total, 0) + coalesce(i.despesas_acessorias, 0)
                      + coalesce(i.valor_frete, 0) - coalesce(i.desconto_nota, 0)), 0)
    INTO v_saldo
    FROM xelpa_mat.item_entrada i
   WHERE i.sequencial_nota_entrada = p_sequencial_nota_entrada
     AND i.codigo_material = p_codigo_material
     AND i.codigo_almoxarifado = p_codigo_almoxarifado;
  v_saldo := v_saldo - (SELECT coalesce(sum(o.valor), 0)
                          FROM xelpa_mat.objeto_custo_item_entrada o
                         WHERE o.sequencial_nota_entrada = p_sequencial_nota_entrada
                           AND o.codigo_material = p_codigo_material
                           AND o.codigo_almoxarifado = p_codigo_almoxarifado);
  IF v_saldo <= 0 THEN
    RETURN;
  END IF;
  INSERT INTO xelpa_mat.objeto_custo_item_entrada
    (id_objeto_custo_item_entrada, sequencial_nota_entrada, codigo_material, codigo_almoxarifado,
     codigo_empenho, codigo_objeto_custo, valor)
  SELECT nextval('xelpa_mat.sq_objeto_custo_item_entrada'), p_sequencial_nota_entrada,
         p_codigo_material, p_codigo_almoxarifado, l.codigo_empenho, l.codigo_objeto_custo,
         CASE WHEN l.n < l.linhas THEN l.parte ELSE v_saldo - coalesce(l.anteriores, 0) END
    FROM (SELECT t.codigo_empenho, t.codigo_objeto_custo,
                 round(v_saldo * coalesce(t.percentual, 0) / 100, 2) AS parte,
                 sum(round(v_saldo * coalesce(t.percentual, 0) / 100, 2))
                   OVER (w ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) AS anteriores,
                 row_number() OVER w AS n,
                 count(*) OVER () AS linhas
            FROM xelpa_ger.tabela_rateio_item t
           WHERE t.id_tabela_rateio = p_id_tabela_rateio
          WINDOW w AS (ORDER BY t.id_tabela_rateio_item)) l
   ORDER BY l.n;
END;
$$;
