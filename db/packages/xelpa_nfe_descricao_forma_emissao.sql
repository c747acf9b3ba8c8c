-- Name of an emission mode (FORMA_EMISSAO of an electronic document, the tpEmis of the NF-e and
-- CT-e layouts). An unknown code comes back as its number; Null gives Null.
CREATE OR REPLACE FUNCTION xelpa_nfe.descricao_forma_emissao(p_forma_emissao numeric)
RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT (CASE p_forma_emissao
            WHEN 1 THEN 'Normal'
            WHEN 3 THEN 'SCAN'
            WHEN 4 THEN 'EPEC'
            WHEN 5 THEN 'FS-DA'
            WHEN 6 THEN 'SVC-AN'
            WHEN 7 THEN 'SVC-RS'
            WHEN 8 THEN 'SVC-SP'
            ELSE p_forma_emissao::text
          END)::varchar;
$$;
