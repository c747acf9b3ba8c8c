-- The routines of the point-of-sale coupons that the console's coupon operations call.

-- The digits of a text (a formatted CNPJ), Null when it has none.
CREATE OR REPLACE FUNCTION xelpa_pdv.so_numero(p_texto text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT xelpa.so_numero(p_texto); $$;

-- The text of a coupon's situation letter.
CREATE OR REPLACE FUNCTION xelpa_pdv.descricao_situacao(p_situacao varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT (CASE upper(btrim(p_situacao))
            WHEN 'D' THEN 'Digitação'
            WHEN 'P' THEN 'Processamento'
            WHEN 'A' THEN 'Autorizada'
            WHEN 'G' THEN 'Denegada'
            WHEN 'C' THEN 'Cancelada'
            WHEN 'B' THEN 'Não Transmitida'
            WHEN 'I' THEN 'Ignorada'
            ELSE NULL
          END)::varchar;
$$;

-- The document manager's password of a point of sale's coupon settings (the identification
-- cookie). The application role cannot read XELPA_PDV.PARAMETROS.EDOC_SENHA itself (see
-- zz_seguranca.sql): this routine reads it with its owner's rights, only for a company the
-- session's login user may use.
CREATE OR REPLACE FUNCTION xelpa_pdv.senha_edoc(p_codigo_empresa numeric, p_sequencial_pdv numeric)
RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT p.edoc_senha
    FROM xelpa_pdv.parametros p
   WHERE p.codigo_empresa = p_codigo_empresa
     AND p.sequencial_pdv IS NOT DISTINCT FROM p_sequencial_pdv
     AND xelpa.permissao_empresa(p_codigo_empresa) = 1
   LIMIT 1;
$$;
REVOKE ALL ON FUNCTION xelpa_pdv.senha_edoc(numeric, numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa_pdv.senha_edoc(numeric, numeric) TO xelpa_user;
GRANT EXECUTE ON FUNCTION xelpa_pdv.so_numero(text), xelpa_pdv.descricao_situacao(varchar) TO xelpa_user;
