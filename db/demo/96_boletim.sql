-- Occurrence reports: sales returns ask for the report of the return, and the demo's first open sales
-- return of company 1 brings back the goods of one report (integral return of its client's order,
-- invoiced by one exit note), whose value is the invoice's product total, so the editor's
-- "Boletim Ocorrência" group has a row to show.
UPDATE xelpa_mat.categoria_nota_entrada SET solicitar_boletim_ocorrencia = 1
 WHERE sequencial_categoria_entrada = 11;

CREATE TEMP TABLE demo_bo_nota AS
SELECT n.sequencial_nota_entrada, n.codigo_empresa, n.codigo_cliente, n.data_emissao, n.total_produtos
  FROM xelpa_mat.nota_entrada n
 WHERE n.sequencial_categoria_entrada = 11 AND n.codigo_empresa = 1 AND n.situacao NOT IN ('F', 'C', 'R', 'O')
   AND n.codigo_cliente IS NOT NULL AND n.total_produtos > 0
 ORDER BY n.sequencial_nota_entrada
 LIMIT 1;

INSERT INTO xelpa_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao, situacao,
                              valor)
SELECT 880001, 880001, codigo_empresa, codigo_cliente, data_emissao - interval '10 days', 'F', total_produtos
  FROM demo_bo_nota;

INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, especie, serie, data_emissao, data_saida,
                                  codigo_empresa, codigo_cliente, valor_total, situacao, sequencial_pedido)
SELECT 880001, 58001, 'NFe', '1', data_emissao - interval '8 days', data_emissao - interval '8 days',
       codigo_empresa, codigo_cliente, total_produtos, 'F', 880001
  FROM demo_bo_nota;

INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, data, codigo_empresa, codigo_cliente,
                                              sequencial_pedido, sequencial_nota_saida, gera_recepcao_fisica,
                                              operacao, opcao_devolucao, sequencial_nota_entrada, nota_entrada)
SELECT 880001, data_emissao - interval '2 days', codigo_empresa, codigo_cliente, 880001, 880001, 1, 'I', 'D',
       sequencial_nota_entrada, 1
  FROM demo_bo_nota;

-- 100 kg at the price that makes the invoice's product total.
INSERT INTO xelpa_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev, sequencial_pedido,
                                                   codigo_unidade_medida, peso, quantidade, valor_unitario, operacao)
SELECT 880001, 880001, 'KG', 100, 100, total_produtos / 100, 'I'
  FROM demo_bo_nota;

DROP TABLE demo_bo_nota;
