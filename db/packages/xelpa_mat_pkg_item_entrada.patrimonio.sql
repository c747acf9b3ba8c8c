-- Items of inbound invoices: the fixed assets an item registers.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_item_entrada;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_item_entrada TO xelpa_user;

-- Gives the item one XELPA_MAT.ITEM_ENTRADA_BEM row per unit of p_quantidade_new (whole units):
-- rows that exist keep their series and plates, missing ones are added, the newest surplus ones
-- are removed.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.gera_item_entrada_bem(
  p_sequencial_item_entrada numeric, p_quantidade_new numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_querido integer := greatest(trunc(coalesce(p_quantidade_new, 0)), 0)::integer;
  v_tem     integer;
BEGIN
  SELECT count(*) INTO v_tem FROM xelpa_mat.item_entrada_bem
   WHERE sequencial_item_entrada = p_sequencial_item_entrada;
  IF v_tem < v_querido THEN
    INSERT INTO xelpa_mat.item_entrada_bem (id_item_entrada_bem, sequencial_item_entrada)
    SELECT nextval('xelpa_mat.sq_item_entrada_bem'), p_sequencial_item_entrada
      FROM generate_series(1, v_querido - v_tem);
  ELSIF v_tem > v_querido THEN
    DELETE FROM xelpa_mat.item_entrada_bem
     WHERE id_item_entrada_bem IN (SELECT id_item_entrada_bem FROM xelpa_mat.item_entrada_bem
                                    WHERE sequencial_item_entrada = p_sequencial_item_entrada
                                    ORDER BY id_item_entrada_bem DESC
                                    LIMIT v_tem - v_querido);
  END IF;
END;
$$;

-- Removes the assets the item created (XELPA_FIS.BEM rows of the item) and their links on the
-- item's unit rows.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.excluir_bem(p_sequencial_item_entrada numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  UPDATE xelpa_mat.item_entrada_bem SET id_bem = NULL
   WHERE sequencial_item_entrada = p_sequencial_item_entrada;
  DELETE FROM xelpa_fis.bem WHERE sequencial_item_entrada = p_sequencial_item_entrada;
END;
$$;

-- A text parameter that holds a key: its number, Null when empty or not a number.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.chave_texto(p_texto varchar)
RETURNS numeric
LANGUAGE sql IMMUTABLE
AS $$ SELECT CASE WHEN trim(p_texto) ~ '^[0-9]+$' THEN trim(p_texto)::numeric END; $$;

-- Creates the item's assets: one XELPA_FIS.BEM row per whole unit of p_quantidade, of the
-- invoice's company, coded from p_codigo_bem_inicial upwards (a code another asset holds is
-- skipped), each linked to the next unit row of the item that has no asset yet.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.incluir_bem(
  p_sequencial_nota_entrada numeric, p_quantidade numeric, p_sequencial_item_entrada numeric,
  p_descricao_bem varchar, p_complemento_bem varchar, p_id_categoria_bem numeric,
  p_id_marca_bem numeric, p_id_modelo_bem numeric, p_valor_total numeric,
  p_valor_base_depreciacao_bem numeric, p_vida_util_bem numeric, p_taxa_depreciacao_bem numeric,
  p_valor_depreciacao_acumulada numeric, p_codigo_objeto_custo_bem varchar, p_id_local_bem varchar,
  p_responsavel_bem varchar, p_id_bem numeric, p_observacao_local_bem varchar,
  p_codigo_bem_inicial numeric, p_valor_base_ciap numeric, p_credita_pis numeric,
  p_aliquota_pis numeric, p_credita_cofins numeric, p_aliquota_cofins numeric,
  p_id_agregado varchar, p_numero_parcela_ciap_bem numeric, p_valor_original_ciap_bem numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_empresa numeric;
  v_codigo  numeric := coalesce(p_codigo_bem_inicial, 1);
  v_id      numeric;
  v_unidade numeric;
BEGIN
  SELECT codigo_empresa INTO v_empresa FROM xelpa_mat.nota_entrada
   WHERE sequencial_nota_entrada = p_sequencial_nota_entrada;
  FOR n IN 1 .. greatest(trunc(coalesce(p_quantidade, 0)), 0)::integer LOOP
    WHILE EXISTS (SELECT 1 FROM xelpa_fis.bem WHERE codigo_bem = v_codigo) LOOP
      v_codigo := v_codigo + 1;
    END LOOP;
    v_id := nextval('xelpa_fis.sq_bem');
    INSERT INTO xelpa_fis.bem
      (id_bem, codigo_bem, codigo_empresa, sequencial_item_entrada, descricao, complemento,
       id_categoria, id_marca_bem, id_modelo_bem, valor_aquisicao, valor_base_depreciacao,
       valor_depreciacao_acumulada, vida_util, taxa_depreciacao, codigo_objeto_custo, id_local,
       responsavel, observacao_local, valor_base_ciap, credita_pis, aliquota_pis, credita_cofins,
       aliquota_cofins, numero_parcela_ciap, valor_original_ciap)
    VALUES
      (v_id, v_codigo, v_empresa, p_sequencial_item_entrada, p_descricao_bem, p_complemento_bem,
       p_id_categoria_bem, p_id_marca_bem, p_id_modelo_bem, p_valor_total,
       p_valor_base_depreciacao_bem, p_valor_depreciacao_acumulada, p_vida_util_bem,
       p_taxa_depreciacao_bem, xelpa_mat_pkg_item_entrada.chave_texto(p_codigo_objeto_custo_bem),
       xelpa_mat_pkg_item_entrada.chave_texto(p_id_local_bem),
       xelpa_mat_pkg_item_entrada.chave_texto(p_responsavel_bem), nullif(p_observacao_local_bem, ''),
       p_valor_base_ciap, p_credita_pis, p_aliquota_pis, p_credita_cofins, p_aliquota_cofins,
       p_numero_parcela_ciap_bem, p_valor_original_ciap_bem);
    SELECT min(id_item_entrada_bem) INTO v_unidade FROM xelpa_mat.item_entrada_bem
     WHERE sequencial_item_entrada = p_sequencial_item_entrada AND id_bem IS NULL;
    IF v_unidade IS NOT NULL THEN
      UPDATE xelpa_mat.item_entrada_bem SET id_bem = v_id WHERE id_item_entrada_bem = v_unidade;
    END IF;
    v_codigo := v_codigo + 1;
  END LOOP;
END;
$$;
