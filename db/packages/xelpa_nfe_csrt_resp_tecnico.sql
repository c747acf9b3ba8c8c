-- The technical manager's CSRT of a company, for the hash the NF-e carries (never shown or
-- stored by the client): only for a company the session's login user may use.
CREATE OR REPLACE FUNCTION xelpa_nfe.csrt_resp_tecnico(p_codigo_empresa numeric)
RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT p.csrt_resp_tecnico
    FROM xelpa_nfe.parametros p
   WHERE p.codigo_empresa = p_codigo_empresa
     AND p.envia_hash_resp_tecnico = 1
     AND xelpa.permissao_empresa(p_codigo_empresa) = 1;
$$;
REVOKE ALL ON FUNCTION xelpa_nfe.csrt_resp_tecnico(numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa_nfe.csrt_resp_tecnico(numeric) TO xelpa_user;
