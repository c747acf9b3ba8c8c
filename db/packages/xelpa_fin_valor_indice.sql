-- The value of an index on a date, in the national currency: 1 for the national currency itself
-- (CONFIG_XELPA.MOEDA_NACIONAL), else the value of its latest quotation on or before that day;
-- Null for no index or an index without a quotation by then (callers then take 1).
CREATE OR REPLACE FUNCTION xelpa_fin.valor_indice(p_codigo_indice numeric, p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT CASE
           WHEN p_codigo_indice = (SELECT c.moeda_nacional FROM xelpa.config_xelpa c LIMIT 1) THEN 1
           ELSE (SELECT v.valor
                   FROM xelpa_fin.indice_valor v
                  WHERE v.codigo_indice = p_codigo_indice AND v.data < date_trunc('day', p_data) + interval '1 day'
                  ORDER BY v.data DESC
                  LIMIT 1)
         END;
$$;

GRANT EXECUTE ON FUNCTION xelpa_fin.valor_indice(numeric, timestamp) TO xelpa_user;
