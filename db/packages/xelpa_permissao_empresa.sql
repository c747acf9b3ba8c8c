-- 1 when the session user may work with the company (it is in xelpa.empresas_permitidas), else 0.
CREATE OR REPLACE FUNCTION xelpa.permissao_empresa(p_codigo_empresa numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM xelpa.empresas_permitidas e WHERE e.codigo_empresa = p_codigo_empresa)
              THEN 1 ELSE 0 END;
$$;
