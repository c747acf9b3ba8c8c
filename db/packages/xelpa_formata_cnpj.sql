-- A tax id written with its marks: 14 characters as a CNPJ (00.000.000/0000-00; since July 2026
-- the first twelve may be letters: 12.ABC.345/01DE-35), 11 digits as a CPF (000.000.000-00); any
-- other text comes back as it is. The text is read in the normal form of xelpa.normaliza_documento
-- (0-9 and letters, upper case), written out here because this file loads before that one.
CREATE OR REPLACE FUNCTION xelpa.formata_cnpj(p_texto text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
           WHEN length(d) = 14 THEN substr(d, 1, 2) || '.' || substr(d, 3, 3) || '.' || substr(d, 6, 3) || '/' ||
                                    substr(d, 9, 4) || '-' || substr(d, 13, 2)
           WHEN length(d) = 11 AND d ~ '^[0-9]+$' THEN substr(d, 1, 3) || '.' || substr(d, 4, 3) || '.' ||
                                                      substr(d, 7, 3) || '-' || substr(d, 10, 2)
           ELSE p_texto
         END
    FROM (SELECT upper(regexp_replace(p_texto, '[^0-9A-Za-z]', '', 'g')) d) x
$$;
GRANT EXECUTE ON FUNCTION xelpa.formata_cnpj(text) TO xelpa_user;
