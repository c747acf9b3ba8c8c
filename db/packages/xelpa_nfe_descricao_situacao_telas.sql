-- Caption and colour of a state check box of the inbound-invoice register. The screens ask with
-- their own codes: D open, V warnings, I divergences, C cancelled, R denied, F closed,
-- O waiting for analysis, L analysed. The colour is an SVG colour name (what a QColor reads);
-- an unknown code comes back as its own caption in black.
--
-- Called as a stored procedure: the arguments are named after the procedure's parameters
-- (SITUACAO in and out, COR_LABEL out), which is how the output columns are read back.
CREATE OR REPLACE FUNCTION xelpa_nfe.descricao_situacao_telas(INOUT situacao varchar, OUT cor_label varchar)
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT coalesce(t.caption, s.codigo)::varchar, coalesce(t.cor, 'black')::varchar
    FROM (SELECT upper(btrim(situacao)) AS codigo) s
    LEFT JOIN (VALUES ('D', 'Abertas', 'darkgreen'),
                      ('V', 'Advertências', 'darkorange'),
                      ('I', 'Divergentes', 'red'),
                      ('C', 'Canceladas', 'gray'),
                      ('R', 'Denegadas', 'darkmagenta'),
                      ('F', 'Fechadas', 'blue'),
                      ('O', 'Ag. Análise', 'saddlebrown'),
                      ('L', 'Analisadas', 'teal')) AS t (codigo, caption, cor)
      ON t.codigo = s.codigo;
$$;
