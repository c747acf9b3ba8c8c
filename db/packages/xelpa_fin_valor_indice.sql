-- The value of an index on a date: the value of its latest quotation on or before that day; Null
-- for no index or an index without a quotation by then (callers then take 1).
CREATE OR REPLACE FUNCTION xelpa_fin.valor_indice(p_codigo_indice numeric, p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT v.valor
    FROM xelpa_fin.indice_valor v
   WHERE v.codigo_indice = p_codigo_indice AND v.data < date_trunc('day', p_data) + interval '1 day'
   ORDER BY v.data DESC
   LIMIT 1;
$$;

GRANT EXECUTE ON FUNCTION xelpa_fin.valor_indice(numeric, timestamp) TO xelpa_user;
