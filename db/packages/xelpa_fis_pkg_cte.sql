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

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_fis_pkg_cte TO xelpa_user;
