-- The operation natures of an inbound invoice as its NF-e names them: the names of its items'
-- distinct fiscal operation codes (the code itself where the code has no name), in code order,
-- joined by " / ". Null for an invoice without items.
CREATE OR REPLACE FUNCTION xelpa_mat.concatena_cfop_entrada(p_sequencial numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT string_agg(coalesce(nullif(trim(n.nome), ''), c.codigo::text), ' / ' ORDER BY c.codigo)
    FROM (SELECT DISTINCT i.codigo_natureza_operacao codigo
            FROM xelpa_mat.item_entrada i
           WHERE i.sequencial_nota_entrada = p_sequencial
             AND i.codigo_natureza_operacao IS NOT NULL) c
    LEFT JOIN xelpa_mat.natureza_operacao n ON n.codigo_natureza_operacao = c.codigo;
$$;

GRANT EXECUTE ON FUNCTION xelpa_mat.concatena_cfop_entrada(numeric) TO xelpa_user;
