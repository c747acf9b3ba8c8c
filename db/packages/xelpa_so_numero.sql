-- The digits of a text, every other character dropped (formatted CNPJ/CPF, access keys, NCM).
-- A text without digits gives Null, as an empty text is Null for the callers.
CREATE OR REPLACE FUNCTION xelpa.so_numero(p_texto text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), ''); $$;
