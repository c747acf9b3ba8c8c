-- Payables.
CREATE SCHEMA IF NOT EXISTS xelpa_fin_pkg_titulo_pagar;
GRANT USAGE ON SCHEMA xelpa_fin_pkg_titulo_pagar TO xelpa_user;

-- Whether a payable's early due date is released for a user: 1 when
-- xelpa_fin.liberacao_vencimento_pagar holds a release for that company, supplier, title number
-- and due day (time of day ignored) made for that user (compared trimmed and upper case) or for
-- every user (Null user); 0 otherwise, and 0 when any argument but the user is Null.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.liberacaovencimentopagar(
  p_codigo_empresa numeric, p_codigo_fornecedor numeric, p_numero_titulo varchar, p_usuario_liberado varchar,
  p_data_vencimento timestamp)
RETURNS integer
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN EXISTS (
           SELECT 1
             FROM xelpa_fin.liberacao_vencimento_pagar l
            WHERE l.codigo_empresa = p_codigo_empresa
              AND l.codigo_fornecedor = p_codigo_fornecedor
              AND l.numero_titulo = btrim(p_numero_titulo)
              AND date_trunc('day', l.data_vencimento) = date_trunc('day', p_data_vencimento)
              AND (l.usuario_liberado IS NULL OR l.usuario_liberado = upper(btrim(p_usuario_liberado))))
         THEN 1 ELSE 0 END;
$$;

-- ---------------------------------------------------------------------------------------------
-- The values of a payable. A payment (xelpa_fin.pagamento_titulo) settles its gross value
-- (VALOR_BRUTO) of the face value on its day; a settlement by invoice (xelpa_fin.pagamento_fatura)
-- likewise, in the payable's currency. A reversal removes its payment and keeps the amount in its
-- line (xelpa_fin.estorno_pagamento_titulo): the amount counts as settled from the day of the
-- reversed movement until the day of the movement the reversal generated. Amounts come unrounded;
-- the callers round to cents.
-- ---------------------------------------------------------------------------------------------

-- An amount of currency p_moeda in currency p_moeda_pedida. p_cotacao is the national value of
-- one unit of the foreign currency involved (the amount's own when it is foreign, else the wanted
-- one's); Null or 0 takes the index's value on p_data, and 1 when the index has none by then.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.na_moeda(
  p_valor numeric, p_moeda numeric, p_cotacao numeric, p_moeda_pedida numeric, p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  WITH nacional AS (SELECT (SELECT c.moeda_nacional FROM xelpa.config_xelpa c LIMIT 1) AS moeda)
  SELECT CASE
           WHEN p_moeda IS NULL OR p_moeda_pedida IS NULL OR p_moeda = p_moeda_pedida THEN p_valor
           WHEN p_moeda_pedida = n.moeda
             THEN p_valor * coalesce(nullif(p_cotacao, 0), nullif(xelpa_fin.valor_indice(p_moeda, p_data), 0), 1)
           WHEN p_moeda = n.moeda
             THEN p_valor / coalesce(nullif(p_cotacao, 0),
                                     nullif(xelpa_fin.valor_indice(p_moeda_pedida, p_data), 0), 1)
           ELSE p_valor * coalesce(nullif(p_cotacao, 0), nullif(xelpa_fin.valor_indice(p_moeda, p_data), 0), 1)
                / coalesce(nullif(xelpa_fin.valor_indice(p_moeda_pedida, p_data), 0), 1)
         END
    FROM nacional n;
$$;

-- The part of the face value settled by the end of day p_data, in currency p_codigo_indice
-- (the payable's own when Null). 0 for a payable without payments; Null for no payable.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.valor_liquidado(
  p_sequencial_titulo_pagar numeric, p_data timestamp, p_codigo_indice numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  WITH t AS (
    SELECT tp.sequencial_titulo_pagar, coalesce(p_codigo_indice, tp.codigo_indice) AS moeda,
           tp.codigo_indice, date_trunc('day', p_data) + interval '1 day' AS ate
      FROM xelpa_fin.titulo_pagar tp
     WHERE tp.sequencial_titulo_pagar = p_sequencial_titulo_pagar)
  SELECT coalesce((SELECT sum(xelpa_fin_pkg_titulo_pagar.na_moeda(p.valor_bruto, p.moeda_pagamento,
                                                                  p.valor_cotacao, t.moeda, p.data))
                     FROM xelpa_fin.pagamento_titulo p
                    WHERE p.sequencial_titulo_pagar = t.sequencial_titulo_pagar AND p.data < t.ate), 0)
       + coalesce((SELECT sum(xelpa_fin_pkg_titulo_pagar.na_moeda(f.valor_bruto, t.codigo_indice, NULL,
                                                                  t.moeda, f.data))
                     FROM xelpa_fin.pagamento_fatura f
                    WHERE f.sequencial_titulo_pagar = t.sequencial_titulo_pagar AND f.data < t.ate), 0)
       + coalesce((SELECT sum(CASE WHEN r.data < t.ate THEN 1 ELSE 0 END
                              * xelpa_fin_pkg_titulo_pagar.na_moeda(e.valor, e.moeda, NULL, t.moeda, r.data)
                              - CASE WHEN g.data < t.ate THEN 1 ELSE 0 END
                              * xelpa_fin_pkg_titulo_pagar.na_moeda(e.valor, e.moeda, NULL, t.moeda, g.data))
                     FROM xelpa_fin.estorno_pagamento_titulo e
                     JOIN xelpa_fin.estorno_pagamento ep ON ep.id_estorno_pagamento = e.id_estorno_pagamento
                     JOIN xelpa_fin.movimento_bancario r
                       ON r.sequencial_movimento_bancario = ep.sequencial_movimento_bancario
                     JOIN xelpa_fin.movimento_bancario g
                       ON g.sequencial_movimento_bancario = ep.sequencial_movimento_gerado
                    WHERE e.sequencial_titulo_pagar = t.sequencial_titulo_pagar), 0)
    FROM t;
$$;

-- The face value still open at the end of day p_data, in the payable's currency: the value less
-- what was settled by then (in cents), never below 0; 0 once the payable is settled by then.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.valor_aberto(p_sequencial_titulo_pagar numeric,
                                                                   p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT CASE
           WHEN t.data_baixa IS NOT NULL AND t.data_baixa < date_trunc('day', p_data) + interval '1 day' THEN 0
           ELSE greatest(coalesce(t.valor, 0)
                         - round(xelpa_fin_pkg_titulo_pagar.valor_liquidado(t.sequencial_titulo_pagar, p_data,
                                                                            t.codigo_indice), 2), 0)
         END
    FROM xelpa_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar = p_sequencial_titulo_pagar;
$$;

-- The same today.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.valor_aberto(p_sequencial_titulo_pagar numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT xelpa_fin_pkg_titulo_pagar.valor_aberto(p_sequencial_titulo_pagar, localtimestamp(0));
$$;

-- What was paid of the face value so far, in the payable's currency, in cents.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.valor_pago(p_sequencial_titulo_pagar numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT round(xelpa_fin_pkg_titulo_pagar.valor_liquidado(t.sequencial_titulo_pagar, localtimestamp(0),
                                                          t.codigo_indice), 2)
    FROM xelpa_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar = p_sequencial_titulo_pagar;
$$;

-- The net value of a payable's amounts on day p_hoje, in cents: the value less the rebate, with the
-- fine and the daily interest once late, the fixed interest, less the discount up to its limit day
-- (p_tipo_desconto 'P': a percentage of the value) or the daily discount before the due day, plus
-- the slip fee. A due day on a Saturday or Sunday paid on the Monday after is not late; without a
-- due day the fine applies and the daily interest does not (it has no day to count from). With a
-- rebate only one of the two discounts applies, the discount first. The editor computes the value
-- being typed with it, and valor_atualizado the stored payable's: one formula.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.valor_liquido(
  p_valor numeric, p_abatimento numeric, p_vencimento_original timestamp, p_multa numeric,
  p_mora_diaria numeric, p_valor_juros numeric, p_desconto numeric, p_tipo_desconto varchar,
  p_data_desconto timestamp, p_desconto_diario numeric, p_taxa_boleto numeric, p_hoje date)
RETURNS numeric
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
  v_valor   numeric := coalesce(p_valor, 0);
  v_abat    numeric := coalesce(p_abatimento, 0);
  v_venc    date := p_vencimento_original::date;
  v_atraso  integer;
  v_multa   numeric := 0;
  v_mora    numeric := 0;
  v_juros   numeric := 0;
  v_desc    numeric := 0;
  v_diario  numeric := 0;
  v_total   numeric;
BEGIN
  IF v_venc IS NOT NULL AND extract(isodow FROM p_hoje) = 1 THEN
    IF extract(isodow FROM v_venc) = 6 THEN
      v_venc := v_venc + 2;
    ELSIF extract(isodow FROM v_venc) = 7 THEN
      v_venc := v_venc + 1;
    END IF;
  END IF;
  v_atraso := CASE WHEN v_venc IS NULL THEN 1 ELSE p_hoje - v_venc END;
  IF v_atraso > 0 AND coalesce(p_multa, 0) > 0 THEN
    v_multa := p_multa;
  END IF;
  IF v_atraso > 0 AND coalesce(p_mora_diaria, 0) > 0 AND v_venc IS NOT NULL THEN
    v_mora := v_atraso * p_mora_diaria;
  END IF;
  IF coalesce(p_valor_juros, 0) > 0 THEN
    v_juros := p_valor_juros;
  END IF;
  IF p_data_desconto IS NOT NULL AND p_data_desconto::date >= p_hoje AND coalesce(p_desconto, 0) > 0 THEN
    v_desc := CASE WHEN p_tipo_desconto = 'P' THEN p_desconto / 100 * v_valor ELSE p_desconto END;
  END IF;
  IF p_vencimento_original IS NOT NULL AND p_vencimento_original::date > p_hoje
     AND coalesce(p_desconto_diario, 0) > 0 THEN
    v_diario := p_desconto_diario * (p_vencimento_original::date - p_hoje);
  END IF;
  v_total := v_valor - greatest(v_abat, 0) + v_multa + v_mora + v_juros;
  IF v_abat <= 0 THEN
    v_total := v_total - v_desc - v_diario;
  ELSIF v_desc > 0 THEN
    v_total := v_total - v_desc;
  ELSE
    v_total := v_total - v_diario;
  END IF;
  RETURN round(coalesce(p_taxa_boleto, 0) + v_total, 2);
END;
$$;

-- The amount due on day p_data of a stored payable, in its currency, in cents: valor_liquido of its
-- amounts on the value still open. 0 once nothing is open.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.valor_atualizado(p_sequencial_titulo_pagar numeric,
                                                                       p_data timestamp)
RETURNS numeric
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  t         xelpa_fin.titulo_pagar%ROWTYPE;
  v_aberto  numeric;
BEGIN
  SELECT * INTO t FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = p_sequencial_titulo_pagar;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  v_aberto := xelpa_fin_pkg_titulo_pagar.valor_aberto(p_sequencial_titulo_pagar, p_data);
  IF v_aberto = 0 THEN
    RETURN 0;
  END IF;
  RETURN xelpa_fin_pkg_titulo_pagar.valor_liquido(v_aberto, t.abatimento, t.data_vencimento_original, t.multa,
                                                  t.mora_diaria, t.valor_juros, t.desconto, t.tipo_desconto,
                                                  t.data_desconto, t.desconto_diario, t.taxa_boleto,
                                                  p_data::date);
END;
$$;

-- ---------------------------------------------------------------------------------------------
-- Species of a user (xelpa_fin.especie_titulo_usuario, users upper case and trimmed).
-- ---------------------------------------------------------------------------------------------

-- 1 when the user may use the species, else 0.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.especie_permitida(p_sequencial_especie_titulo numeric,
                                                                        p_usuario varchar)
RETURNS integer
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM xelpa_fin.especie_titulo_usuario u
                            WHERE u.id_especie_titulo = p_sequencial_especie_titulo
                              AND u.usuario = upper(btrim(p_usuario)))
              THEN 1 ELSE 0 END;
$$;

-- The species of a new payable for the user: 'DUP' when allowed, else 'TIT', else the allowed
-- species of lowest key; Null when the user may use none.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.especie_padrao(p_usuario varchar)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT e.sequencial_especie_titulo
    FROM xelpa_fin.especie_titulo e
    JOIN xelpa_fin.especie_titulo_usuario u ON u.id_especie_titulo = e.sequencial_especie_titulo
   WHERE u.usuario = upper(btrim(p_usuario))
   ORDER BY CASE e.codigo_especie WHEN 'DUP' THEN 0 WHEN 'TIT' THEN 1 ELSE 2 END, e.sequencial_especie_titulo
   LIMIT 1;
$$;

GRANT EXECUTE ON FUNCTION
  xelpa_fin_pkg_titulo_pagar.na_moeda(numeric, numeric, numeric, numeric, timestamp),
  xelpa_fin_pkg_titulo_pagar.valor_liquidado(numeric, timestamp, numeric),
  xelpa_fin_pkg_titulo_pagar.valor_aberto(numeric, timestamp),
  xelpa_fin_pkg_titulo_pagar.valor_aberto(numeric),
  xelpa_fin_pkg_titulo_pagar.valor_pago(numeric),
  xelpa_fin_pkg_titulo_pagar.valor_liquido(numeric, numeric, timestamp, numeric, numeric, numeric, numeric,
                                           varchar, timestamp, numeric, numeric, date),
  xelpa_fin_pkg_titulo_pagar.valor_atualizado(numeric, timestamp),
  xelpa_fin_pkg_titulo_pagar.especie_permitida(numeric, varchar),
  xelpa_fin_pkg_titulo_pagar.especie_padrao(varchar)
  TO xelpa_user;
