-- The payment receipts of payables. The payables chosen for a receipt are the session's key list
-- 0 of xelpa.clausula_in; a receipt is one party's (the client of a payable when it has one, else
-- its supplier). With a payment day (layouts LAYOUT_C and LAYOUT_D of
-- xelpa.config_xelpa.imprime_recibo_pagar) a receipt takes only the payables with a payment of
-- that day whose settlement type pays (pagar 1, tipo B, C or D).
CREATE SCHEMA IF NOT EXISTS xelpa_fin_pkg_titulo_pagar;
GRANT USAGE ON SCHEMA xelpa_fin_pkg_titulo_pagar TO xelpa_user;

-- Whether a payable has a payment of the day p_data of a paying settlement type.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.pago_no_dia(p_sequencial_titulo_pagar numeric,
                                                                  p_data timestamp)
RETURNS boolean
LANGUAGE sql STABLE
AS $$
  SELECT EXISTS (SELECT 1
                   FROM xelpa_fin.pagamento_titulo p
                   JOIN xelpa_fin.tipo_baixa b ON b.codigo_tipo_baixa = p.codigo_tipo_baixa
                  WHERE p.sequencial_titulo_pagar = p_sequencial_titulo_pagar
                    AND date_trunc('day', p.data) = date_trunc('day', p_data)
                    AND b.pagar = 1 AND b.tipo IN ('B', 'C', 'D'))
      OR EXISTS (SELECT 1
                   FROM xelpa_fin.pagamento_fatura f
                  WHERE f.sequencial_titulo_pagar = p_sequencial_titulo_pagar
                    AND date_trunc('day', f.data) = date_trunc('day', p_data));
$$;

-- The chosen payables of a party for its receipt, in key order.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.titulos_recibo(p_parte numeric, p_data timestamp)
RETURNS SETOF numeric
LANGUAGE sql STABLE
AS $$
  SELECT t.sequencial_titulo_pagar
    FROM xelpa_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar IN (SELECT c.numero FROM xelpa.clausula_in c WHERE c.chave = 0)
     AND coalesce(t.codigo_cliente, t.codigo_fornecedor) = p_parte
     AND (p_data IS NULL
          OR (SELECT c.imprime_recibo_pagar FROM xelpa.config_xelpa c LIMIT 1) NOT IN ('LAYOUT_C', 'LAYOUT_D')
          OR xelpa_fin_pkg_titulo_pagar.pago_no_dia(t.sequencial_titulo_pagar, p_data))
   ORDER BY t.sequencial_titulo_pagar;
$$;

-- The numbers, emission days, due days and observations of a party's receipt, joined.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.concatena_numero_titulo(p_parte numeric, p_data timestamp)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT string_agg(t.numero_titulo, ', ' ORDER BY t.sequencial_titulo_pagar)
    FROM xelpa_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar IN (SELECT xelpa_fin_pkg_titulo_pagar.titulos_recibo(p_parte, p_data));
$$;

CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.concatena_data_emissao(p_parte numeric, p_data timestamp)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT string_agg(DISTINCT to_char(t.data_emissao, 'DD/MM/YYYY'), ', ')
    FROM xelpa_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar IN (SELECT xelpa_fin_pkg_titulo_pagar.titulos_recibo(p_parte, p_data));
$$;

CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.concatena_data_vencimento(p_parte numeric, p_data timestamp)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT string_agg(DISTINCT to_char(t.data_vencimento, 'DD/MM/YYYY'), ', ')
    FROM xelpa_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar IN (SELECT xelpa_fin_pkg_titulo_pagar.titulos_recibo(p_parte, p_data));
$$;

CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.concatena_obs_titulo_recibo(p_parte numeric,
                                                                                  p_data timestamp)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT string_agg(btrim(t.observacao), '; ' ORDER BY t.sequencial_titulo_pagar)
    FROM xelpa_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar IN (SELECT xelpa_fin_pkg_titulo_pagar.titulos_recibo(p_parte, p_data))
     AND btrim(t.observacao) <> '';
$$;

-- The net amount of a payable: what its payments paid net (payments and invoice settlements), or,
-- without payments, the amount due today.
CREATE OR REPLACE FUNCTION xelpa_fin.valor_liquido_pagar(p_sequencial_titulo_pagar numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM xelpa_fin.pagamento_titulo p
                            WHERE p.sequencial_titulo_pagar = p_sequencial_titulo_pagar)
                OR EXISTS (SELECT 1 FROM xelpa_fin.pagamento_fatura f
                            WHERE f.sequencial_titulo_pagar = p_sequencial_titulo_pagar)
              THEN coalesce((SELECT sum(p.valor_liquido) FROM xelpa_fin.pagamento_titulo p
                              WHERE p.sequencial_titulo_pagar = p_sequencial_titulo_pagar), 0)
                   + coalesce((SELECT sum(f.valor_liquido) FROM xelpa_fin.pagamento_fatura f
                                WHERE f.sequencial_titulo_pagar = p_sequencial_titulo_pagar), 0)
              ELSE xelpa_fin_pkg_titulo_pagar.valor_atualizado(p_sequencial_titulo_pagar, localtimestamp(0))
         END;
$$;

-- The payment records of a party's chosen payables, one row each, by day: the payments, the invoice
-- settlements, the reversals (the reversed amount on the reversed movement's day, and taken away
-- again on the day of the movement the reversal generated) and the rebate occurrences.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.pagamentos_recibo(p_parte numeric)
RETURNS TABLE (sequencial_titulo_pagar numeric, data timestamp, valor numeric, tipo varchar, documento varchar)
LANGUAGE sql STABLE
AS $$
  WITH t AS (SELECT x.sequencial_titulo_pagar
               FROM xelpa_fin.titulo_pagar x
              WHERE x.sequencial_titulo_pagar IN (SELECT c.numero FROM xelpa.clausula_in c WHERE c.chave = 0)
                AND coalesce(x.codigo_cliente, x.codigo_fornecedor) = p_parte)
  SELECT p.sequencial_titulo_pagar, p.data, p.valor_liquido, b.descricao::varchar,
         ('(' || coalesce(m.codigo_especie_movimento::text, '0') || ') ' || coalesce(m.documento, ''))::varchar
    FROM xelpa_fin.pagamento_titulo p
    JOIN t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
    LEFT JOIN xelpa_fin.tipo_baixa b ON b.codigo_tipo_baixa = p.codigo_tipo_baixa
    LEFT JOIN xelpa_fin.movimento_bancario m ON m.sequencial_movimento_bancario = p.sequencial_movimento_bancario
  UNION ALL
  SELECT f.sequencial_titulo_pagar, f.data, f.valor_liquido, 'FATURA'::varchar,
         ('(' || coalesce(f.codigo_especie, '') || ') ' || coalesce(f.numero_titulo, ''))::varchar
    FROM xelpa_fin.pagamento_fatura f
    JOIN t ON t.sequencial_titulo_pagar = f.sequencial_titulo_pagar
  UNION ALL
  SELECT e.sequencial_titulo_pagar, r.data, e.valor, 'ESTORNO'::varchar,
         ('(' || coalesce(r.codigo_especie_movimento::text, '0') || ') ' || coalesce(r.documento, ''))::varchar
    FROM xelpa_fin.estorno_pagamento_titulo e
    JOIN t ON t.sequencial_titulo_pagar = e.sequencial_titulo_pagar
    JOIN xelpa_fin.estorno_pagamento ep ON ep.id_estorno_pagamento = e.id_estorno_pagamento
    JOIN xelpa_fin.movimento_bancario r ON r.sequencial_movimento_bancario = ep.sequencial_movimento_bancario
  UNION ALL
  SELECT e.sequencial_titulo_pagar, g.data, -e.valor, 'ESTORNO'::varchar,
         ('(' || coalesce(g.codigo_especie_movimento::text, '0') || ') ' || coalesce(g.documento, ''))::varchar
    FROM xelpa_fin.estorno_pagamento_titulo e
    JOIN t ON t.sequencial_titulo_pagar = e.sequencial_titulo_pagar
    JOIN xelpa_fin.estorno_pagamento ep ON ep.id_estorno_pagamento = e.id_estorno_pagamento
    JOIN xelpa_fin.movimento_bancario g ON g.sequencial_movimento_bancario = ep.sequencial_movimento_gerado
  UNION ALL
  SELECT h.sequencial_titulo_pagar, h.data,
         CASE WHEN btrim(h.complemento) ~ '^-?[0-9]+([.,][0-9]+)?$'
              THEN replace(btrim(h.complemento), ',', '.')::numeric ELSE 0 END,
         o.descricao::varchar, '(OCOR.)'::varchar
    FROM xelpa_fin.historico_ocorrencia h
    JOIN t ON t.sequencial_titulo_pagar = h.sequencial_titulo_pagar
    JOIN xelpa_fin.ocorrencia_pagar o ON o.id_ocorrencia_pagar = h.id_ocorrencia_pagar
   WHERE o.complemento = 1 AND o.tipo_complemento = 'N' AND o.atualiza_titulo = 1 AND o.campo_modificacao = 'A';
$$;

GRANT EXECUTE ON FUNCTION
  xelpa_fin_pkg_titulo_pagar.pago_no_dia(numeric, timestamp),
  xelpa_fin_pkg_titulo_pagar.titulos_recibo(numeric, timestamp),
  xelpa_fin_pkg_titulo_pagar.concatena_numero_titulo(numeric, timestamp),
  xelpa_fin_pkg_titulo_pagar.concatena_data_emissao(numeric, timestamp),
  xelpa_fin_pkg_titulo_pagar.concatena_data_vencimento(numeric, timestamp),
  xelpa_fin_pkg_titulo_pagar.concatena_obs_titulo_recibo(numeric, timestamp),
  xelpa_fin.valor_liquido_pagar(numeric),
  xelpa_fin_pkg_titulo_pagar.pagamentos_recibo(numeric)
  TO xelpa_user;
