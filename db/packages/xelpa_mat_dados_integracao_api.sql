-- The row of an outside service (XELPA_MAT.INTEGRACAO_API) with its credentials, for the request
-- that needs them. The application role cannot read SENHA and TOKEN itself (see zz_seguranca.sql):
-- these routines read them with their owner's rights. The address loses one trailing "/", user,
-- password and token their surrounding blanks.

-- By its key (the checkout connection chooses its API by id).
CREATE OR REPLACE FUNCTION xelpa_mat.dados_integracao_api_por_id(p_id_integracao_api numeric)
RETURNS TABLE (id_integracao_api numeric, nome varchar, url varchar, usuario varchar, senha varchar,
               token varchar, validade_token timestamp(0))
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT a.id_integracao_api, a.nome,
         CASE WHEN right(a.url, 1) = '/' THEN left(a.url, -1) ELSE a.url END,
         btrim(a.usuario), btrim(a.senha), btrim(a.token), a.validade_token
    FROM xelpa_mat.integracao_api a
   WHERE a.id_integracao_api = p_id_integracao_api;
$$;
REVOKE ALL ON FUNCTION xelpa_mat.dados_integracao_api_por_id(numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa_mat.dados_integracao_api_por_id(numeric) TO xelpa_user;

-- By its name, matched exactly ignoring case (the integration connection).
CREATE OR REPLACE FUNCTION xelpa_mat.dados_integracao_api(p_nome varchar)
RETURNS TABLE (id_integracao_api numeric, nome varchar, url varchar, usuario varchar, senha varchar,
               token varchar, validade_token timestamp(0))
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT d.*
    FROM xelpa_mat.integracao_api a
   CROSS JOIN LATERAL xelpa_mat.dados_integracao_api_por_id(a.id_integracao_api) d
   WHERE upper(a.nome) = upper(p_nome)
   ORDER BY a.id_integracao_api
   LIMIT 1;
$$;
REVOKE ALL ON FUNCTION xelpa_mat.dados_integracao_api(varchar) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa_mat.dados_integracao_api(varchar) TO xelpa_user;
