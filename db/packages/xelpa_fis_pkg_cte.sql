-- The CT-e package: the texts of a CT-e's state and emission mode for the console's list, and the
-- database side of a CT-e's cancellation or denial. The cancellation takes the CT-e out of the
-- books of this system: its state, its date (kept when already recorded) and an audit line; the
-- rows other modules hang off a cancelled CT-e are theirs to release.
CREATE SCHEMA IF NOT EXISTS xelpa_fis_pkg_cte;
GRANT USAGE ON SCHEMA xelpa_fis_pkg_cte TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_fis_pkg_cte.descricao_situacao(p_situacao varchar)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_situacao WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento' WHEN 'A' THEN 'Autorizada'
                         WHEN 'G' THEN 'Denegada' WHEN 'C' THEN 'Cancelada' ELSE p_situacao END
$$;

CREATE OR REPLACE FUNCTION xelpa_fis_pkg_cte.descricao_forma_emissao(p_forma_emissao numeric)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_forma_emissao WHEN 1 THEN 'Normal' WHEN 4 THEN 'EPEC' WHEN 5 THEN 'FS-DA'
                              WHEN 7 THEN 'SVC-RS' WHEN 8 THEN 'SVC-SP' END
$$;

-- p_tipo: 'C' cancelled, 'G' denied. An unknown CT-e or another type raises.
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_cte.cancelar_cte(p_id_cte numeric, p_data timestamp, p_tipo varchar)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF p_tipo NOT IN ('C', 'G') THEN
    RAISE EXCEPTION 'Tipo de cancelamento do CT-e inválido: %', p_tipo;
  END IF;
  UPDATE xelpa_fis.cte
     SET situacao = p_tipo,
         data_cancelamento = CASE WHEN p_tipo = 'C' THEN coalesce(data_cancelamento, p_data) ELSE data_cancelamento END
   WHERE id_cte = p_id_cte;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'CT-e % não encontrado', p_id_cte;
  END IF;
  PERFORM xelpa.grava_log_xelpa('PKG_CTE', 'CANCELAR_CTE', 'CTe ' || p_id_cte || ' ' || p_tipo);
END;
$$;

-- The inbound invoice of a CT-e's freight letter: the subcontractor's freight entered as a
-- purchase, once per letter (a letter that has one is left alone). The invoice's content beyond
-- its company, number, series and letter is the purchase road's to fill.
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_cte.gerar_nota_entrada_carta_frete(p_id_cte numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, serie, sequencial_carta_frete)
  SELECT nextval('xelpa_mat.sq_nota_entrada'), c.codigo_empresa, c.numero_documento, c.serie, f.sequencial_carta_frete
    FROM xelpa_fis.cte_carta_frete f
    JOIN xelpa_fis.cte c ON c.id_cte = f.id_cte
   WHERE f.id_cte = p_id_cte
     AND NOT EXISTS (SELECT 1 FROM xelpa_mat.nota_entrada n WHERE n.sequencial_carta_frete = f.sequencial_carta_frete);
END;
$$;

-- Undo of a CT-e's invoicing: the CT-e goes back to typing, out of its trip (p_id_viagem; 0 for a
-- load's trip CT-e, whose trip is the CT-e's own).
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_cte.desfaturar_cte(p_id_viagem numeric, p_id_cte numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  UPDATE xelpa_fis.cte SET situacao = 'D', fechado = 0 WHERE id_cte = p_id_cte;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'CT-e % não encontrado', p_id_cte;
  END IF;
  PERFORM xelpa.grava_log_xelpa('PKG_CTE', 'DESFATURAR_CTE', 'CTe ' || p_id_cte || ' viagem ' || p_id_viagem);
END;
$$;

-- The same undo for a load's trip CT-e.
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_cte.desfaturar_cte_romaneio(p_id_viagem numeric, p_id_cte numeric)
RETURNS void LANGUAGE sql AS $$
  SELECT xelpa_fis_pkg_cte.desfaturar_cte(p_id_viagem, p_id_cte)
$$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_fis_pkg_cte TO xelpa_user;
