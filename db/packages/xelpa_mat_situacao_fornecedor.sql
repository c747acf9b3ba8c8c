-- The supplier's state for a payable: 'B' while it is blocked, else its own situacao ('A' active,
-- 'I' inactive); Null for an unknown supplier.
CREATE OR REPLACE FUNCTION xelpa_mat.situacao_fornecedor(p_codigo_fornecedor numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN f.bloqueado = 1 THEN 'B' ELSE f.situacao END
    FROM xelpa_mat.fornecedor f
   WHERE f.codigo_fornecedor = p_codigo_fornecedor;
$$;

GRANT EXECUTE ON FUNCTION xelpa_mat.situacao_fornecedor(numeric) TO xelpa_user;
