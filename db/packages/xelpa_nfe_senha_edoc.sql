-- The document manager's password of a company for the console's connection (the identification
-- cookie). The application role cannot read XELPA_NFE.PARAMETROS.EDOC_SENHA itself (see
-- zz_seguranca.sql): this routine reads it with its owner's rights, and only for a company the
-- session's login user may use (Null otherwise, as for a company without one).
CREATE OR REPLACE FUNCTION xelpa_nfe.senha_edoc(p_codigo_empresa numeric)
RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT p.edoc_senha
    FROM xelpa_nfe.parametros p
   WHERE p.codigo_empresa = p_codigo_empresa
     AND xelpa.permissao_empresa(p_codigo_empresa) = 1;
$$;
REVOKE ALL ON FUNCTION xelpa_nfe.senha_edoc(numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa_nfe.senha_edoc(numeric) TO xelpa_user;
