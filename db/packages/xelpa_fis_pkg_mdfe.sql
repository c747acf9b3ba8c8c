-- The MDF-e package: the texts of a manifest's state, emission form and emitter type for the
-- console's MDF-e list.
CREATE SCHEMA IF NOT EXISTS xelpa_fis_pkg_mdfe;
GRANT USAGE ON SCHEMA xelpa_fis_pkg_mdfe TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_fis_pkg_mdfe.descricao_situacao(p_situacao varchar)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_situacao WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento' WHEN 'A' THEN 'Autorizada'
                         WHEN 'G' THEN 'Denegada' WHEN 'C' THEN 'Cancelada' WHEN 'E' THEN 'Encerrada'
                         ELSE p_situacao END
$$;

CREATE OR REPLACE FUNCTION xelpa_fis_pkg_mdfe.descricao_forma_emissao(p_forma_emissao numeric)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_forma_emissao WHEN 1 THEN 'Normal' WHEN 2 THEN 'Contingência' END
$$;

CREATE OR REPLACE FUNCTION xelpa_fis_pkg_mdfe.descricao_tipo_emitente(p_tipo_emitente numeric)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_tipo_emitente WHEN 1 THEN 'Prestador de serviço de transporte'
                              WHEN 2 THEN 'Transportador de carga própria'
                              WHEN 3 THEN 'Prestador de serviço de transporte (CT-e globalizado)' END
$$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_fis_pkg_mdfe TO xelpa_user;
