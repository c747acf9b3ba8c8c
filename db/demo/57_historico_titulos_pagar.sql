-- What the payment history of a payable shows besides plain payments (56_titulos_pagar.sql): a
-- loose payable in US dollars (an international freight of Toledo's first supplier), paid in part
-- through an exchange contract, a second transfer reversed by the bank two days later, and a
-- rebate settlement awaiting approval. The generator writes them after the payables
-- (50_gerador.sql).

CREATE OR REPLACE FUNCTION xelpa_demo.gera_historico_titulos_pagar(p_data_base date)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_titulo numeric;
  v_movimento numeric;
  v_estorno numeric;
BEGIN
  DELETE FROM xelpa_fin.estorno_pagamento_titulo;
  DELETE FROM xelpa_fin.estorno_pagamento;
  DELETE FROM xelpa_ger.pagamento_fatura_wf;
  DROP TABLE IF EXISTS pg_temp.demo_frete;
  CREATE TEMP TABLE demo_frete AS
  SELECT sequencial_titulo_pagar FROM xelpa_fin.titulo_pagar
   WHERE numero_titulo LIKE 'FRT-%' AND usuario_criacao = 'XELPA_DEMO' AND sequencial_nota_entrada IS NULL;
  DELETE FROM xelpa_fin.pagamento_titulo WHERE sequencial_titulo_pagar IN (SELECT * FROM demo_frete);
  DELETE FROM xelpa_fin.titulo_pagar_aprovacao WHERE sequencial_titulo_pagar IN (SELECT * FROM demo_frete);
  DELETE FROM xelpa_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar IN (SELECT * FROM demo_frete);
  DELETE FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar IN (SELECT * FROM demo_frete);
  DROP TABLE demo_frete;

  v_titulo := nextval('xelpa_fin.sq_titulo_pagar');
  INSERT INTO xelpa_fin.titulo_pagar
    (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor, sequencial_especie_titulo,
     numero_titulo, numero_titulo_banco, documento, origem, codigo_indice, usuario_criacao, codigo_usuario,
     data_criacao, data_emissao, data_vencimento_original, data_vencimento, valor, valor_pago, valor_documento,
     multa, mora_diaria, juros_multa, juros_mora, valor_juros, desconto, tipo_desconto, desconto_diario,
     abatimento, despesas, modalidade_pagamento, situacao_aprovacao, usuario_aprovacao_pagto,
     data_aprovacao_pagto, observacao)
  SELECT v_titulo, 1, 1, f.codigo_fornecedor, 1, 'FRT-' || to_char(p_data_base, 'YYYY') || '-0342', '.',
         'AWB 047-88120345', 'D', 2, 'XELPA_DEMO', 0, p_data_base - 20 + time '16:40', p_data_base - 20,
         p_data_base + 15, p_data_base + 15, 2400.00, 800.00, 2400.00, 0, 0, 0, 0, 0, 0, 'P', 0, 0, 0, '00', 'A',
         'XELPA', p_data_base - 18 + time '08:50',
         'Frete aéreo internacional de peças de reposição da linha de abate, faturado em dólares.'
    FROM xelpa_mat.fornecedor f
   ORDER BY f.codigo_fornecedor
   LIMIT 1;
  INSERT INTO xelpa_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho,
                                            codigo_objeto_custo, valor)
  SELECT nextval('xelpa_fin.sq_custo_titulo_pagar'), v_titulo, c.codigo_empenho, c.codigo_objeto_custo, 2400.00
    FROM xelpa_fin.custo_titulo_pagar c
   ORDER BY c.id_custo_titulo_pagar
   LIMIT 1;

  -- Its visa, then its approval.
  INSERT INTO xelpa_fin.titulo_pagar_aprovacao (id_titulo_pagar_aprovacao, sequencial_titulo_pagar, tipo, usuario,
                                                data)
  SELECT m.id + v.n, v_titulo, v.tipo, v.usuario, v.data
    FROM (SELECT coalesce(max(id_titulo_pagar_aprovacao), 0) AS id FROM xelpa_fin.titulo_pagar_aprovacao) m
   CROSS JOIN (VALUES (1, 'V', 'XELPA_DEMO', p_data_base - 19 + time '17:20'),
                      (2, 'A', 'XELPA', p_data_base - 18 + time '08:50')) AS v (n, tipo, usuario, data);

  SELECT coalesce(max(sequencial_movimento_bancario), 0) INTO v_movimento FROM xelpa_fin.movimento_bancario;
  INSERT INTO xelpa_fin.movimento_bancario (sequencial_movimento_bancario, situacao, codigo_especie_movimento,
                                            documento, sequencial_conta_corrente, data)
  VALUES (v_movimento + 1, 'C', 1, 'CAMBIO-2291', 1, p_data_base - 12),
         (v_movimento + 2, 'C', 1, 'TED-88213', 1, p_data_base - 9),
         (v_movimento + 3, 'N', 1, 'EST-88213', 1, p_data_base - 7);

  -- US$ 800.00 paid in dollars through an exchange contract.
  INSERT INTO xelpa_fin.pagamento_titulo (sequencial_titulo_pagar, sequencial_movimento_bancario, moeda_pagamento,
                                          data, usuario, data_criacao, acrescimo1, acrescimo2, desconto1,
                                          desconto2, valor_liquido, valor_bruto, valor_cotacao, codigo_tipo_baixa,
                                          observacao)
  VALUES (v_titulo, v_movimento + 1, 2, p_data_base - 12, 'XELPA', p_data_base - 12 + time '10:05', 0, 0, 0, 0,
          800.00, 800.00, xelpa_fin.valor_indice(2, p_data_base - 12), 1, 'Contrato de câmbio 2291');

  -- US$ 400.00 paid by a second transfer, returned by the bank: the payment is gone, its line stays
  -- with the reversal.
  SELECT coalesce(max(id_estorno_pagamento), 0) + 1 INTO v_estorno FROM xelpa_fin.estorno_pagamento;
  INSERT INTO xelpa_fin.estorno_pagamento (id_estorno_pagamento, sequencial_movimento_bancario,
                                           sequencial_movimento_gerado)
  VALUES (v_estorno, v_movimento + 2, v_movimento + 3);
  INSERT INTO xelpa_fin.estorno_pagamento_titulo (id_estorno_pagamento, sequencial_titulo_pagar, moeda, valor)
  VALUES (v_estorno, v_titulo, 2, 400.00);

  -- A rebate of US$ 150.00 for damaged boxes, awaiting approval.
  INSERT INTO xelpa_ger.pagamento_fatura_wf (situacao, sequencial_titulo_pagar, codigo_especie, numero_titulo, data,
                                             usuario, valor_liquido, valor_bruto)
  VALUES ('P', v_titulo, 'NC', 'NC-5521', p_data_base - 1, 'XELPA_DEMO', 150.00, 150.00);
END;
$$;

REVOKE EXECUTE ON FUNCTION xelpa_demo.gera_historico_titulos_pagar(date) FROM PUBLIC;
