-- A tax id (CNPJ, CPF) or an access key as it is compared: marks, blanks and line breaks taken out
-- (only 0-9 and letters kept), letters in upper case, as the client's NormalizaDocumento does. A
-- CNPJ may hold letters in its base, so digits alone would not do. "12.abc.345/01de-35" gives
-- "12ABC34501DE35"; a text with nothing left gives Null.
CREATE OR REPLACE FUNCTION xelpa.normaliza_documento(p_documento text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT nullif(upper(regexp_replace(p_documento, '[^0-9A-Za-z]', '', 'g')), ''); $$;
GRANT EXECUTE ON FUNCTION xelpa.normaliza_documento(text) TO xelpa_user;
