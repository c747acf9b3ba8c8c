-- Chart of accounts.
CREATE SCHEMA IF NOT EXISTS xelpa_fis_pkg_conta_contabil;
GRANT USAGE ON SCHEMA xelpa_fis_pkg_conta_contabil TO xelpa_user;

-- The number of accounts directly below an account: 0 means a leaf account, the only kind that
-- takes postings.
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_conta_contabil.possui_filhos(p_codigo_conta_contabil numeric)
RETURNS numeric
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT count(*)::numeric
    FROM xelpa_fis.conta_contabil c
   WHERE c.codigo_conta_contabil_pai = p_codigo_conta_contabil;
$$;
