-- A tax id written with its marks: 14 digits as a CNPJ (00.000.000/0000-00), 11 as a CPF
-- (000.000.000-00); any other text comes back as it is.
CREATE OR REPLACE FUNCTION xelpa.formata_cnpj(p_texto text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE length(d)
           WHEN 14 THEN substr(d, 1, 2) || '.' || substr(d, 3, 3) || '.' || substr(d, 6, 3) || '/' ||
                        substr(d, 9, 4) || '-' || substr(d, 13, 2)
           WHEN 11 THEN substr(d, 1, 3) || '.' || substr(d, 4, 3) || '.' || substr(d, 7, 3) || '-' ||
                        substr(d, 10, 2)
           ELSE p_texto
         END
    FROM (SELECT regexp_replace(p_texto, '[^0-9]', '', 'g') d) x
$$;
GRANT EXECUTE ON FUNCTION xelpa.formata_cnpj(text) TO xelpa_user;
