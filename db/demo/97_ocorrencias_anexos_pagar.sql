-- What the payable editor's occurrences and attachments tabs show on the demo, besides the slips
-- attached to the open slip payables (53_financeiro.sql): the catalogue of occurrence types (every
-- demo user may use them all), an instruction to the bank with a long observation and a due-date
-- extension on two open invoice payables of Toledo, and a signed contract attached to the first.
-- The generator (50_gerador.sql) calls this file's function again after it makes the payables.

INSERT INTO xelpa_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, complemento, tipo_complemento,
                                        campo_modificacao, tipo_modificacao, atualiza_titulo) VALUES
  (1, 'PRORROGAÇÃO DE VENCIMENTO', 1, 'D', NULL, NULL, 1),
  (2, 'ALTERAÇÃO DO NÚMERO DO TÍTULO', 1, 'C', 'U', NULL, 1),
  (3, 'ALTERAÇÃO DO NÚMERO NO BANCO', 1, 'C', 'R', NULL, 1),
  (4, 'INSTRUÇÃO AO BANCO', 1, 'T', NULL, NULL, 0),
  (5, 'SUSTAÇÃO DE PROTESTO', 0, NULL, NULL, NULL, 0);

CREATE OR REPLACE FUNCTION xelpa_demo.gera_ocorrencias_anexos_pagar(p_data_base date)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
  v_instrucao numeric;
  v_prorrogado numeric;
BEGIN
  SELECT min(t.sequencial_titulo_pagar) INTO v_instrucao
    FROM xelpa_fin.titulo_pagar t
   WHERE t.codigo_empresa = 1 AND t.origem = 'M' AND t.data_baixa IS NULL;
  SELECT min(t.sequencial_titulo_pagar) INTO v_prorrogado
    FROM xelpa_fin.titulo_pagar t
   WHERE t.codigo_empresa = 1 AND t.origem = 'M' AND t.data_baixa IS NULL
     AND t.sequencial_titulo_pagar > v_instrucao;
  IF v_instrucao IS NULL OR v_prorrogado IS NULL THEN
    RETURN;
  END IF;
  INSERT INTO xelpa_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar,
                                              data, usuario, complemento, observacao, data_criacao)
  VALUES (nextval('xelpa_fin.sq_historico_ocorrencia'), 4, v_instrucao, p_data_base - 2, 'XELPA_DEMO',
          'Pagar somente por TED',
          'O fornecedor pediu por telefone que o pagamento seja feito por TED na conta cadastrada, sem boleto. '
            || 'Confirmado por e-mail com o setor financeiro do fornecedor, que enviará o comprovante de '
            || 'titularidade da conta. Não emitir cheque.',
          p_data_base - 2 + time '09:15'),
         (nextval('xelpa_fin.sq_historico_ocorrencia'), 1, v_prorrogado, p_data_base - 1, 'XELPA_DEMO',
          to_char(p_data_base + 20, 'DDMMYYYY'), 'Prorrogado a pedido do fornecedor.', p_data_base - 1 + time '14:30');
  INSERT INTO xelpa_fin.titulo_pagar_anexos (id_titulo_pagar_anexos, sequencial_titulo_pagar, descricao, nome_arquivo,
                                             arquivo)
  VALUES (nextval('xelpa_fin.sq_titulo_pagar_anexos'), v_instrucao, 'Contrato de fornecimento assinado',
          'contrato_fornecimento.pdf',
          xelpa_demo.pdf(ARRAY['CONTRATO DE FORNECIMENTO', '',
                               'Título ' || (SELECT numero_titulo FROM xelpa_fin.titulo_pagar
                                              WHERE sequencial_titulo_pagar = v_instrucao),
                               'Pagamento por transferência bancária (TED) na conta do fornecedor.',
                               '', 'Assinado pelas partes em ' || to_char(p_data_base - 30, 'DD/MM/YYYY') || '.']));
END;
$$;
REVOKE EXECUTE ON FUNCTION xelpa_demo.gera_ocorrencias_anexos_pagar(date) FROM PUBLIC;

DO $$
BEGIN
  PERFORM xelpa_demo.gera_ocorrencias_anexos_pagar((SELECT data_base FROM xelpa_demo.carga));
END;
$$;
