-- What was received of a receivable: its value once it is settled, 0 while it is open (the
-- counterpart of valor_aberto).
CREATE SCHEMA IF NOT EXISTS xelpa_fin_pkg_titulo_receber;

CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_receber.valor_recebido_todos(p_sequencial_titulo_receber numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(r.valor, 0) - coalesce(xelpa_fin_pkg_titulo_receber.valor_aberto(r.sequencial_titulo_receber), 0)
    FROM xelpa_fin.titulo_receber r
   WHERE r.sequencial_titulo_receber = p_sequencial_titulo_receber;
$$;

GRANT USAGE ON SCHEMA xelpa_fin_pkg_titulo_receber TO xelpa_user;
GRANT EXECUTE ON FUNCTION xelpa_fin_pkg_titulo_receber.valor_recebido_todos(numeric) TO xelpa_user;
