-- The insurer's password at its registration service, for the CT-e's company: the role cannot read
-- the column. Null for a company the user may not use.
CREATE OR REPLACE FUNCTION xelpa_fis.senha_seguradora(p_id_seguradora numeric, p_codigo_empresa numeric)
RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT s.senha_web_service
    FROM xelpa_fis.seguradora s
   WHERE s.id_seguradora = p_id_seguradora
     AND xelpa.permissao_empresa(p_codigo_empresa) = 1;
$$;
REVOKE ALL ON FUNCTION xelpa_fis.senha_seguradora(numeric, numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa_fis.senha_seguradora(numeric, numeric) TO xelpa_user;
