-- What the payment receipts need besides the paid payables of 56_titulos_pagar.sql, which calls
-- this file's generator once it is loaded (so the rows come again with the generated payables):
-- the settlement types that a receipt of the day lists (a bank settlement and a cheque), a loose
-- payable of Toledo's second supplier paid in part by two payments on one day (its receipt reads
-- "parcial"), and the receipt button shown on the payable list.

INSERT INTO xelpa_fin.tipo_baixa (codigo_tipo_baixa, descricao, pagar, tipo) VALUES
  (3, 'BAIXA BANCÁRIA', 1, 'B'),
  (4, 'PAGAMENTO EM CHEQUE', 1, 'D');
UPDATE xelpa.config_xelpa SET recibo_titulo_pagar = '1';

CREATE OR REPLACE FUNCTION xelpa_demo.gera_recibos_pagar(p_data_base date)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_titulo numeric := nextval('xelpa_fin.sq_titulo_pagar');
  v_movimento numeric := (SELECT coalesce(max(sequencial_movimento_bancario), 0) FROM xelpa_fin.movimento_bancario);
BEGIN
  INSERT INTO xelpa_fin.titulo_pagar
    (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor, sequencial_especie_titulo,
     numero_titulo, numero_titulo_banco, documento, origem, codigo_indice, usuario_criacao, codigo_usuario,
     data_criacao, data_emissao, data_vencimento_original, data_vencimento, valor, valor_pago, valor_documento,
     multa, mora_diaria, juros_multa, juros_mora, valor_juros, desconto, tipo_desconto, desconto_diario,
     abatimento, despesas, modalidade_pagamento, situacao_aprovacao, observacao)
  SELECT v_titulo, 1, 1, f.codigo_fornecedor, 1, 'MAN-' || to_char(p_data_base, 'YYYY') || '-031', '.', 'MAN-031',
         'D', 1, 'XELPA_DEMO', 0, p_data_base - 15 + time '08:40', p_data_base - 15, p_data_base + 15,
         p_data_base + 15, 3600.00, 1500.00, 3600.00, 0, 0, 0, 0, 0, 0, 'P', 0, 0, 0, '00', 'N',
         'Manutenção da câmara fria 2: compressor e painel, pago em parcelas.'
    FROM xelpa_mat.fornecedor f
   ORDER BY f.codigo_fornecedor
  OFFSET 1 LIMIT 1;

  INSERT INTO xelpa_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho,
                                            codigo_objeto_custo, valor)
  SELECT nextval('xelpa_fin.sq_custo_titulo_pagar'), v_titulo, c.codigo_empenho, c.codigo_objeto_custo, 3600.00
    FROM xelpa_fin.custo_titulo_pagar c
   ORDER BY c.id_custo_titulo_pagar
   LIMIT 1;

  INSERT INTO xelpa_fin.movimento_bancario (sequencial_movimento_bancario, situacao, codigo_especie_movimento,
                                            documento, sequencial_conta_corrente, data)
  VALUES (v_movimento + 1, 'N', 1, 'TED' || lpad(v_titulo::text, 6, '0'), 1, p_data_base - 1),
         (v_movimento + 2, 'N', 1, 'CHQ' || lpad(v_titulo::text, 6, '0'), 1, p_data_base - 1);
  INSERT INTO xelpa_fin.pagamento_titulo (sequencial_titulo_pagar, sequencial_movimento_bancario, moeda_pagamento,
                                          data, usuario, data_criacao, acrescimo1, acrescimo2, desconto1,
                                          desconto2, valor_liquido, valor_bruto, valor_cotacao, observacao,
                                          codigo_tipo_baixa)
  VALUES (v_titulo, v_movimento + 1, 1, p_data_base - 1, 'XELPA', p_data_base - 1 + time '10:00', 0, 0, 0, 0,
          1000.00, 1000.00, NULL, 'Primeira parcela: compressor.', 3),
         (v_titulo, v_movimento + 2, 1, p_data_base - 1, 'XELPA', p_data_base - 1 + time '15:30', 0, 0, 0, 0,
          500.00, 500.00, NULL, 'Segunda parcela: painel.', 4);
END;
$$;
REVOKE EXECUTE ON FUNCTION xelpa_demo.gera_recibos_pagar(date) FROM PUBLIC;

DO $$
BEGIN
  PERFORM xelpa_demo.gera_recibos_pagar((SELECT data_base FROM xelpa_demo.carga));
END;
$$;
