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

-- A coupon's date and time in the layout's form (local time of the point of sale, -03:00).
CREATE OR REPLACE FUNCTION xelpa_pdv.format_date_nfce(p_data timestamp)
RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT to_char(p_data, 'YYYY-MM-DD"T"HH24:MI:SS') || '-03:00'; $$;

-- An amount with two decimals and a point.
CREATE OR REPLACE FUNCTION xelpa_pdv.format_valor_nfce(p_valor numeric)
RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT to_char(p_valor, 'FM999999999999990.00'); $$;

-- The payment indicator of layout 3.10: 0 paid at once; 1 when a receipt is a card's credit.
CREATE OR REPLACE FUNCTION xelpa_pdv.retorna_forma_pgto_nfce(p_id_cupom numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM xelpa_pdv.cupom_recebimento r
                            JOIN xelpa_pdv.forma_pagamento f ON f.codigo_forma_pgto = r.codigo_forma_pgto
                           WHERE r.id_cupom = p_id_cupom AND f.codigo_forma_pgto_sefaz = '03')
              THEN '1' ELSE '0' END;
$$;

-- The card brand's code of the layout by the first name the description holds ("%" inside a name
-- stands for any text); ALELO is tried before ELO, which it contains.
CREATE OR REPLACE FUNCTION xelpa_pdv.bandeira_cartao(p_descricao varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT coalesce((SELECT b.codigo
                     FROM (VALUES (1, 'VISA', '01'), (2, 'MASTERCARD', '02'), (3, 'AMERICAN%EXPRESS', '03'),
                                  (4, 'SOROCRED', '04'), (5, 'DINERS%CLUB', '05'), (6, 'ALELO', '10'),
                                  (7, 'ELO', '06'), (8, 'HIPERCARD', '07'), (9, 'AURA', '08'), (10, 'CABAL', '09'),
                                  (11, 'BANES CARD', '11'), (12, 'CALCARD', '12'), (13, 'CREDZ', '13'),
                                  (14, 'DISCOVER', '14'), (15, 'GOODCARD', '15'), (16, 'GREENCARD', '16'),
                                  (17, 'HIPER', '17'), (18, 'JCB', '18'), (19, 'MAIS', '19'), (20, 'MAXVAN', '20'),
                                  (21, 'POLICARD', '21'), (22, 'REDECOMPRAS', '22'), (23, 'SODEXO', '23'),
                                  (24, 'VALECARD', '24'), (25, 'VEROCHEQUE', '25'), (26, 'VR', '26'),
                                  (27, 'TICKET', '27')) AS b (ordem, nome, codigo)
                    WHERE upper(p_descricao) LIKE '%' || b.nome || '%'
                    ORDER BY b.ordem
                    LIMIT 1), '99');
$$;
GRANT EXECUTE ON FUNCTION xelpa_pdv.format_date_nfce(timestamp), xelpa_pdv.format_valor_nfce(numeric),
  xelpa_pdv.retorna_forma_pgto_nfce(numeric), xelpa_pdv.bandeira_cartao(varchar) TO xelpa_user;

-- The numeric code of a coupon's access key (cNF): its SENHA_CHAVE_ACESSO, which the application
-- role cannot read (see zz_seguranca.sql), else the coupon id; only for a company the session's
-- login user may use.
CREATE OR REPLACE FUNCTION xelpa_pdv.codigo_numerico_cupom(p_id_cupom numeric)
RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT coalesce(c.senha_chave_acesso, CAST(c.id_cupom AS varchar))
    FROM xelpa_pdv.cupom c
   WHERE c.id_cupom = p_id_cupom
     AND xelpa.permissao_empresa(c.codigo_empresa) = 1;
$$;
REVOKE ALL ON FUNCTION xelpa_pdv.codigo_numerico_cupom(numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa_pdv.codigo_numerico_cupom(numeric) TO xelpa_user;
