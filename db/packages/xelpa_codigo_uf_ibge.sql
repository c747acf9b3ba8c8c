-- The numeric code of a state (its IBGE code, the first two digits of an access key), from the
-- states table; Null for an unknown state.
CREATE OR REPLACE FUNCTION xelpa.codigo_uf_ibge(p_uf varchar)
RETURNS numeric
LANGUAGE sql STABLE
AS $$ SELECT e.codigo_orgao_sefaz FROM xelpa_mat.estado e WHERE e.uf = upper(trim(p_uf)); $$;

GRANT EXECUTE ON FUNCTION xelpa.codigo_uf_ibge(varchar) TO xelpa_user;
