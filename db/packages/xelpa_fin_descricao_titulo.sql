-- The party a payable is paid to, as the lists name it: the favoured party's name as typed, else
-- the favoured supplier's, else the supplier's, else the client's (trimmed); Null for no payable.
CREATE OR REPLACE FUNCTION xelpa_fin.descricao_titulo(p_sequencial_titulo_pagar numeric)
RETURNS text
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(nullif(btrim(t.razao_social_favorecido), ''), fav.razao_social, f.razao_social, c.razao_social)::text
    FROM xelpa_fin.titulo_pagar t
    LEFT JOIN xelpa_mat.fornecedor fav ON fav.codigo_fornecedor = t.codigo_favorecido
    LEFT JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = t.codigo_fornecedor
    LEFT JOIN xelpa_fin.cliente c ON c.codigo_cliente = t.codigo_cliente
   WHERE t.sequencial_titulo_pagar = p_sequencial_titulo_pagar;
$$;

GRANT EXECUTE ON FUNCTION xelpa_fin.descricao_titulo(numeric) TO xelpa_user;
