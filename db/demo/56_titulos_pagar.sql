-- What a clerk meets on the payables of the demo invoices, besides the open ones and those paid
-- when due (53_financeiro.sql):
--   - every paid payable has its payment (a bank movement of the company's account) and its visa
--     and approval in the approval history;
--   - among the open payables of the closed invoices, by key: partly paid (40% paid three days
--     before the base date, approved first), approved, vistado, one rejected, and cancelled (a
--     settlement of type "CANCELAMENTO" without payment);
--   - one loose payable in US dollars (an imported service), partly paid in reais at the day's
--     quotation, with its cost line;
--   - the species every demo user may use, the dollar and its quotations, the settlement types,
--     a bank with its agency and account.

INSERT INTO xelpa_fin.especie_titulo_usuario (id_especie_titulo, usuario)
SELECT e.sequencial_especie_titulo, u.usuario
  FROM xelpa_fin.especie_titulo e
 CROSS JOIN (VALUES ('XELPA_DEMO'), ('XELPA')) AS u (usuario);

INSERT INTO xelpa_fin.indice (codigo_indice, descricao, cifra, mascara) VALUES (2, 'DÓLAR AMERICANO', 'US$', ',0.00');
UPDATE xelpa.config_xelpa SET moeda_estrangeira1 = 2;

INSERT INTO xelpa_fin.tipo_baixa (codigo_tipo_baixa, descricao, pagar, tipo) VALUES
  (1, 'PAGAMENTO', 1, 'P'),
  (2, 'CANCELAMENTO', 1, 'C');

INSERT INTO xelpa_fin.especie_movimento (codigo_especie_movimento, tipo) VALUES (1, 'D');
INSERT INTO xelpa_fin.banco (codigo_banco, nome) VALUES (1, 'BANCO DO BRASIL S.A.');
INSERT INTO xelpa_fin.agencia (sequencial_agencia, codigo_banco, codigo_agencia, digito_agencia, nome, uf)
VALUES (1, 1, '0719', '5', 'AGÊNCIA TOLEDO', 'PR');
INSERT INTO xelpa_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, numero_conta, digito, nome,
                                      tipo_conta)
VALUES (1, 1, '0048213', '7', 'CONTA MOVIMENTO', '01');

-- What this file adds to the generated payables, taken away before the generator writes them again.
CREATE OR REPLACE FUNCTION xelpa_demo.apaga_titulos_pagar()
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  DELETE FROM xelpa_fin.pagamento_titulo;
  DELETE FROM xelpa_fin.estorno_pagamento_titulo;
  DELETE FROM xelpa_ger.pagamento_fatura_wf;
  DELETE FROM xelpa_fin.movimento_bancario;
  DELETE FROM xelpa_fin.titulo_pagar_aprovacao;
  DELETE FROM xelpa_fin.indice_valor WHERE codigo_indice = 2;
  DELETE FROM xelpa_fin.custo_titulo_pagar c USING xelpa_fin.titulo_pagar t
   WHERE c.sequencial_titulo_pagar = t.sequencial_titulo_pagar AND t.sequencial_nota_entrada IS NULL
     AND t.usuario_criacao = 'XELPA_DEMO';
  DELETE FROM xelpa_fin.titulo_pagar WHERE sequencial_nota_entrada IS NULL AND usuario_criacao = 'XELPA_DEMO';
END;
$$;

CREATE OR REPLACE FUNCTION xelpa_demo.gera_titulos_pagar(p_data_base date)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_titulo numeric;
  v_cotacao numeric;
BEGIN
  PERFORM xelpa_demo.apaga_titulos_pagar();

  -- The dollar's quotation of every day of the last four months.
  INSERT INTO xelpa_fin.indice_valor (codigo_indice, data, valor)
  SELECT 2, d::timestamp(0), 5.0000 + (extract(doy FROM d)::integer % 37) / 100.0
    FROM generate_series(p_data_base - 120, p_data_base, interval '1 day') AS d;

  -- Which open payables of the closed invoices become what, by their order.
  DROP TABLE IF EXISTS pg_temp.demo_estado_titulo;
  CREATE TEMP TABLE demo_estado_titulo AS
  SELECT t.sequencial_titulo_pagar, t.valor, t.data_emissao,
         CASE WHEN k = 4 THEN 'R'
              WHEN k % 6 = 1 THEN 'PARCIAL' WHEN k % 6 = 2 THEN 'A' WHEN k % 6 = 3 THEN 'V'
              WHEN k % 6 = 5 THEN 'CANCELADO' END AS estado
    FROM (SELECT t.*, row_number() OVER (ORDER BY t.sequencial_titulo_pagar) AS k
            FROM xelpa_fin.titulo_pagar t
            JOIN xelpa_mat.nota_entrada n USING (sequencial_nota_entrada)
           WHERE n.situacao = 'F' AND t.data_baixa IS NULL) t;

  UPDATE xelpa_fin.titulo_pagar t
     SET data_baixa = p_data_base - 1, codigo_tipo_baixa = 2, usuario_baixa = 'XELPA',
         justificativa = 'Cancelado: cobrança em duplicidade informada pelo fornecedor.'
    FROM demo_estado_titulo e
   WHERE e.sequencial_titulo_pagar = t.sequencial_titulo_pagar AND e.estado = 'CANCELADO';
  UPDATE xelpa_fin.titulo_pagar t
     SET situacao_aprovacao = CASE e.estado WHEN 'PARCIAL' THEN 'A' ELSE e.estado END,
         usuario_aprovacao_pagto = 'XELPA', data_aprovacao_pagto = p_data_base - 4 + time '09:30'
    FROM demo_estado_titulo e
   WHERE e.sequencial_titulo_pagar = t.sequencial_titulo_pagar AND e.estado IN ('PARCIAL', 'A', 'V', 'R');
  UPDATE xelpa_fin.titulo_pagar t SET codigo_tipo_baixa = 1 WHERE t.data_baixa IS NOT NULL AND t.codigo_tipo_baixa IS NULL;

  -- The loose payable in dollars: an imported service of Toledo's first supplier.
  v_titulo := nextval('xelpa_fin.sq_titulo_pagar');
  INSERT INTO xelpa_fin.titulo_pagar
    (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor, sequencial_especie_titulo,
     numero_titulo, numero_titulo_banco, documento, origem, codigo_indice, usuario_criacao, codigo_usuario,
     data_criacao, data_emissao, data_vencimento_original, data_vencimento, valor, valor_pago, valor_documento,
     multa, mora_diaria, juros_multa, juros_mora, valor_juros, desconto, tipo_desconto, desconto_diario,
     abatimento, despesas, modalidade_pagamento, situacao_aprovacao, usuario_aprovacao_pagto,
     data_aprovacao_pagto, observacao)
  SELECT v_titulo, 1, 1, f.codigo_fornecedor, 1, 'INV-' || to_char(p_data_base, 'YYYY') || '-017', '.',
         'INV-017', 'D', 2, 'XELPA_DEMO', 0, p_data_base - 10 + time '14:00', p_data_base - 10, p_data_base + 20,
         p_data_base + 20, 1250.00, 500.00, 1250.00, 0, 0, 0, 0, 0, 0, 'P', 0, 0, 0, '00', 'A', 'XELPA',
         p_data_base - 8 + time '10:15',
         'Licença anual do sistema de rastreabilidade, faturada em dólares.'
    FROM xelpa_mat.fornecedor f
   ORDER BY f.codigo_fornecedor
   LIMIT 1;
  INSERT INTO xelpa_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho,
                                            codigo_objeto_custo, valor)
  SELECT nextval('xelpa_fin.sq_custo_titulo_pagar'), v_titulo, c.codigo_empenho, c.codigo_objeto_custo, 1250.00
    FROM xelpa_fin.custo_titulo_pagar c
   ORDER BY c.id_custo_titulo_pagar
   LIMIT 1;

  -- Payments: a bank movement each, on the payment's day.
  DROP TABLE IF EXISTS pg_temp.demo_pagamento;
  CREATE TEMP TABLE demo_pagamento AS
  SELECT row_number() OVER (ORDER BY x.sequencial_titulo_pagar) AS movimento, x.*
    FROM (SELECT t.sequencial_titulo_pagar, t.data_baixa AS data, t.valor AS bruto, 1 AS moeda,
                 NULL::numeric AS cotacao
            FROM xelpa_fin.titulo_pagar t
           WHERE t.data_baixa IS NOT NULL AND t.codigo_tipo_baixa = 1
          UNION ALL
          SELECT e.sequencial_titulo_pagar, greatest(e.data_emissao, p_data_base - 3), trunc(e.valor * 0.4, 2),
                 1, NULL
            FROM demo_estado_titulo e
           WHERE e.estado = 'PARCIAL'
          UNION ALL
          SELECT v_titulo, (p_data_base - 2)::timestamp(0), 500.00, 2, NULL) x;
  v_cotacao := xelpa_fin.valor_indice(2, p_data_base - 2);
  UPDATE demo_pagamento SET cotacao = v_cotacao, moeda = 1, bruto = round(500.00 * v_cotacao, 2)
   WHERE sequencial_titulo_pagar = v_titulo;

  INSERT INTO xelpa_fin.movimento_bancario (sequencial_movimento_bancario, situacao, codigo_especie_movimento,
                                            documento, sequencial_conta_corrente, data)
  SELECT p.movimento, CASE WHEN p.data < p_data_base - 5 THEN 'C' ELSE 'N' END, 1,
         'PAG' || lpad(p.sequencial_titulo_pagar::text, 6, '0'), 1, p.data
    FROM demo_pagamento p;
  INSERT INTO xelpa_fin.pagamento_titulo (sequencial_titulo_pagar, sequencial_movimento_bancario, moeda_pagamento,
                                          data, usuario, data_criacao, acrescimo1, acrescimo2, desconto1,
                                          desconto2, valor_liquido, valor_bruto, valor_cotacao, codigo_tipo_baixa)
  SELECT p.sequencial_titulo_pagar, p.movimento, p.moeda, p.data, 'XELPA', p.data + time '11:00', 0, 0, 0, 0,
         p.bruto, p.bruto, p.cotacao, 1
    FROM demo_pagamento p;
  UPDATE xelpa_fin.titulo_pagar t SET valor_pago = p.bruto
    FROM demo_pagamento p
   WHERE p.sequencial_titulo_pagar = t.sequencial_titulo_pagar AND t.data_baixa IS NULL AND t.codigo_indice = 1;

  -- The approval history: a visa the day before the approval, then the approval; or the visa
  -- alone; or the rejection.
  INSERT INTO xelpa_fin.titulo_pagar_aprovacao (id_titulo_pagar_aprovacao, sequencial_titulo_pagar, tipo, usuario,
                                                data)
  SELECT row_number() OVER (ORDER BY h.sequencial_titulo_pagar, h.ordem), h.sequencial_titulo_pagar, h.tipo,
         h.usuario, h.data
    FROM (SELECT t.sequencial_titulo_pagar, 1 AS ordem, CASE WHEN t.situacao_aprovacao = 'R' THEN 'R' ELSE 'V' END
                   AS tipo, 'XELPA_DEMO' AS usuario,
                 coalesce(t.data_aprovacao_pagto, t.data_criacao + interval '1 day') - interval '1 day' AS data
            FROM xelpa_fin.titulo_pagar t
           WHERE t.situacao_aprovacao IN ('A', 'V', 'R')
          UNION ALL
          SELECT t.sequencial_titulo_pagar, 2, 'A', 'XELPA', coalesce(t.data_aprovacao_pagto, t.data_criacao)
            FROM xelpa_fin.titulo_pagar t
           WHERE t.situacao_aprovacao = 'A') h;

  DROP TABLE demo_estado_titulo, demo_pagamento;
  ANALYZE xelpa_fin.titulo_pagar;
END;
$$;

REVOKE EXECUTE ON FUNCTION xelpa_demo.apaga_titulos_pagar(), xelpa_demo.gera_titulos_pagar(date) FROM PUBLIC;

