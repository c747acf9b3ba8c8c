-- Apportionment tables applied to inbound items.
CREATE SCHEMA IF NOT EXISTS xelpa_ger_pkg_tabela_rateio_item;
GRANT USAGE ON SCHEMA xelpa_ger_pkg_tabela_rateio_item TO xelpa_user;

-- The shares of `p_saldo` by the lines of an apportionment table, in line order: each line its
-- percentage rounded to cents (halves to even), the last line the remainder, so the shares add up
-- exactly.
CREATE OR REPLACE FUNCTION xelpa_ger_pkg_tabela_rateio_item.partes(p_id_tabela_rateio numeric, p_saldo numeric)
RETURNS TABLE (codigo_empenho numeric, codigo_objeto_custo numeric, valor numeric)
LANGUAGE sql STABLE
AS $$
  SELECT l.codigo_empenho, l.codigo_objeto_custo,
         CASE WHEN l.n < l.linhas THEN l.parte ELSE p_saldo - coalesce(l.anteriores, 0) END
    FROM (SELECT t.codigo_empenho, t.codigo_objeto_custo,
                 xelpa.arredonda_par(p_saldo * coalesce(t.percentual, 0), 2, 100) AS parte,
                 sum(xelpa.arredonda_par(p_saldo * coalesce(t.percentual, 0), 2, 100))
                   OVER (w ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) AS anteriores,
                 row_number() OVER w AS n,
                 count(*) OVER () AS linhas
            FROM xelpa_ger.tabela_rateio_item t
           WHERE t.id_tabela_rateio = p_id_tabela_rateio
          WINDOW w AS (ORDER BY t.id_tabela_rateio_item)) l
   ORDER BY l.n;
$$;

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
         p_codigo_material, p_codigo_almoxarifado, l.codigo_empenho, l.codigo_objeto_custo, l.valor
    FROM xelpa_ger_pkg_tabela_rateio_item.partes(p_id_tabela_rateio, v_saldo) WITH ORDINALITY l
   ORDER BY l.ordinality;
END;
$$;

-- Distributes what is left of an invoice's value (its total, or for an ICMS-transfer invoice of
-- value 0 its credited ICMS, less what its cost rows already hold) over the lines of an
-- apportionment table: one row of XELPA_MAT.NOTA_ENTRADA_CUSTO (origin 'M') per line, each its
-- percentage rounded to cents, the last line taking the remainder. A line's account is the one
-- stored on its commitment, else the account of the invoice's company (or of a company it is a
-- branch of) whose number is the commitment code. Nothing is written when nothing is left or the
-- table has no lines. The caller commits.
CREATE OR REPLACE FUNCTION xelpa_ger_pkg_tabela_rateio_item.incluir_nota_entrada_custo(
  p_id_tabela_rateio numeric, p_sequencial_nota_entrada numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_saldo   numeric;
  v_empresa numeric;
BEGIN
  SELECT n.codigo_empresa,
         CASE WHEN coalesce(n.valor_total, 0) = 0 AND c.nota_transferencia_icms = 1
              THEN coalesce((SELECT sum(t.imposto_creditado) FROM xelpa_mat.tributacao_entrada t
                              WHERE t.sequencial_nota_entrada = n.sequencial_nota_entrada
                                AND t.codigo_tipo_imposto = 1 AND t.codigo_tipo_tributacao <> 2
                                AND t.imposto_creditado > 0), 0)
              ELSE coalesce(n.valor_total, 0) END
    INTO v_empresa, v_saldo
    FROM xelpa_mat.nota_entrada n
    LEFT JOIN xelpa_mat.categoria_nota_entrada c
      ON c.sequencial_categoria_entrada = n.sequencial_categoria_entrada
   WHERE n.sequencial_nota_entrada = p_sequencial_nota_entrada;
  v_saldo := coalesce(v_saldo, 0) - (SELECT coalesce(sum(nc.valor), 0) FROM xelpa_mat.nota_entrada_custo nc
                                      WHERE nc.sequencial_nota_entrada = p_sequencial_nota_entrada);
  IF v_saldo <= 0 THEN
    RETURN;
  END IF;
  INSERT INTO xelpa_mat.nota_entrada_custo
    (id_nota_entrada_custo, sequencial_nota_entrada, codigo_empenho, codigo_objeto_custo,
     codigo_conta_contabil, valor, origem)
  SELECT nextval('xelpa_mat.sq_nota_entrada_custo'), p_sequencial_nota_entrada, l.codigo_empenho,
         l.codigo_objeto_custo,
         coalesce(e.codigo_conta_contabil,
                  (SELECT cc.codigo_conta_contabil FROM xelpa_fis.conta_contabil cc
                    WHERE cc.conta = CAST(l.codigo_empenho AS varchar)
                      AND (cc.codigo_empresa = v_empresa
                           OR cc.codigo_empresa IN (SELECT f.codigo_empresa FROM xelpa_fis.filial f
                                                     WHERE f.codigo_empresa_filial = v_empresa))
                    ORDER BY cc.codigo_conta_contabil LIMIT 1)),
         l.valor, 'M'
    FROM xelpa_ger_pkg_tabela_rateio_item.partes(p_id_tabela_rateio, v_saldo) WITH ORDINALITY l
    LEFT JOIN xelpa_ger.empenho e ON e.codigo_empenho = l.codigo_empenho
   ORDER BY l.ordinality;
END;
$$;
