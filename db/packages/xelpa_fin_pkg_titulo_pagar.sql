-- Payables.
CREATE SCHEMA IF NOT EXISTS xelpa_fin_pkg_titulo_pagar;
GRANT USAGE ON SCHEMA xelpa_fin_pkg_titulo_pagar TO xelpa_user;

-- Whether a payable's early due date is released for a user: 1 when
-- xelpa_fin.liberacao_vencimento_pagar holds a release for that company, supplier, title number
-- and due day (time of day ignored) made for that user (compared trimmed and upper case) or for
-- every user (Null user); 0 otherwise, and 0 when any argument but the user is Null.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.liberacaovencimentopagar(
  p_codigo_empresa numeric, p_codigo_fornecedor numeric, p_numero_titulo varchar, p_usuario_liberado varchar,
  p_data_vencimento timestamp)
RETURNS integer
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN EXISTS (
           SELECT 1
             FROM xelpa_fin.liberacao_vencimento_pagar l
            WHERE l.codigo_empresa = p_codigo_empresa
              AND l.codigo_fornecedor = p_codigo_fornecedor
              AND l.numero_titulo = btrim(p_numero_titulo)
              AND date_trunc('day', l.data_vencimento) = date_trunc('day', p_data_vencimento)
              AND (l.usuario_liberado IS NULL OR l.usuario_liberado = upper(btrim(p_usuario_liberado))))
         THEN 1 ELSE 0 END;
$$;
