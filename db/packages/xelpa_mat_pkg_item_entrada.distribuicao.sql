-- Items of inbound invoices: the financial distribution.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_item_entrada;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_item_entrada TO xelpa_user;

-- Brings the distribution rows of an item (same invoice, material and warehouse) to the item's
-- value (total, accessory expenses and freight less its share of the invoice discount): each row
-- keeps its proportion, rounded to cents (halves to even), the last row by key takes the
-- remainder. Nothing changes for an item without rows or whose rows add up to zero. The caller
-- commits.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.atualizar_distribuicao_financ(
  p_sequencial_item_entrada numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  i          record;
  r          record;
  v_valor    numeric;
  v_soma     numeric;
  v_restante numeric;
  v_linhas   integer;
  v_n        integer := 0;
  v_parte    numeric;
BEGIN
  SELECT * INTO i FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada = p_sequencial_item_entrada;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  v_valor := coalesce(i.valor_total, 0) + coalesce(i.despesas_acessorias, 0)
             + coalesce(i.valor_frete, 0) - coalesce(i.desconto_nota, 0);
  SELECT coalesce(sum(o.valor), 0), count(*) INTO v_soma, v_linhas
    FROM xelpa_mat.objeto_custo_item_entrada o
   WHERE o.sequencial_nota_entrada = i.sequencial_nota_entrada
     AND o.codigo_material = i.codigo_material
     AND o.codigo_almoxarifado = i.codigo_almoxarifado;
  IF v_linhas = 0 OR v_soma = 0 THEN
    RETURN;
  END IF;
  v_restante := v_valor;
  FOR r IN SELECT o.id_objeto_custo_item_entrada, o.valor
             FROM xelpa_mat.objeto_custo_item_entrada o
            WHERE o.sequencial_nota_entrada = i.sequencial_nota_entrada
              AND o.codigo_material = i.codigo_material
              AND o.codigo_almoxarifado = i.codigo_almoxarifado
            ORDER BY o.id_objeto_custo_item_entrada
  LOOP
    v_n := v_n + 1;
    v_parte := CASE WHEN v_n = v_linhas THEN v_restante
                    ELSE xelpa.arredonda_par(v_valor * coalesce(r.valor, 0), 2, v_soma) END;
    v_restante := v_restante - v_parte;
    UPDATE xelpa_mat.objeto_custo_item_entrada SET valor = v_parte
     WHERE id_objeto_custo_item_entrada = r.id_objeto_custo_item_entrada;
  END LOOP;
END;
$$;
