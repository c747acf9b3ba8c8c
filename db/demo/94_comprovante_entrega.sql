-- A delivery receipt to print from the console: the head office's second sale to the client of
-- its first (NF-e number 2, authorised, the same two items), its order and outbound invoice, two
-- receivables, the boxes of the order's items with the slaughter lots they were cut from, and the
-- company's choice to print the traceability and the payment receipt.

CREATE TEMP TABLE demo_venda_comprovante AS SELECT * FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = 9000001;
UPDATE demo_venda_comprovante
   SET id_nota_fiscal = 9000101, numero_documento = 2, situacao = 'A', numero_protocolo = '141260000000002',
       chave_acesso = left(overlay(chave_acesso PLACING '000000002' FROM 26 FOR 9), 43);
UPDATE demo_venda_comprovante SET chave_acesso = chave_acesso || xelpa_demo.digito_chave_nfe(chave_acesso);
INSERT INTO xelpa_nfe.nota_fiscal SELECT * FROM demo_venda_comprovante;
CREATE TEMP TABLE demo_itens_comprovante AS SELECT * FROM xelpa_nfe.item_nota WHERE id_nota_fiscal = 9000001;
UPDATE demo_itens_comprovante SET id_item_nota = id_item_nota + 1000, id_nota_fiscal = 9000101;
INSERT INTO xelpa_nfe.item_nota SELECT * FROM demo_itens_comprovante;
DROP TABLE demo_venda_comprovante, demo_itens_comprovante;

UPDATE xelpa_ven.parametros SET imp_rastreab_comprov_entrega = 1, imprime_recibo_pgto_entrega = 1
 WHERE codigo_empresa = 1;

INSERT INTO xelpa_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao,
                              data_entrega, situacao)
VALUES (940001, 4001, 1, 301, current_date - 1, current_date + 1, 'F');

INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, especie, serie, data_emissao, data_saida,
                                  codigo_empresa, codigo_cliente, valor_total, situacao, id_nota_fiscal,
                                  sequencial_pedido)
VALUES (940001, 2, 'NFe', '1', current_date, current_date, 1, 301, 2150.00, 'F', 9000101, 940001);

INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo,
                                      data_emissao, data_vencimento, data_vencimento_original, valor)
SELECT 940000 + p, 1, 301, '1/' || p, current_date, current_date + 30 * p, current_date + 30 * p, 1075.00
  FROM generate_series(1, 2) p;
INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida,
                                                     sequencial_pedido)
VALUES (940001, 940001, 940001), (940002, 940001, 940001);

INSERT INTO xelpa_pec.especie (id_especie, descricao) VALUES (940001, 'BOVINO')
ON CONFLICT (id_especie) DO NOTHING;
INSERT INTO xelpa_pec.lote_abate (id_lote_abate, data, sequencia, id_especie)
VALUES (940001, current_date - 3, 87, 940001), (940002, current_date - 2, 88, 940001);

-- The items of the order and their boxes: the forequarter from both lots, the picanha from one.
INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                   quantidade_peso, valor_unitario)
SELECT 940000 + i.item, 940001, p.sequencial_produto, i.quantidade, i.peso, i.unitario
  FROM (VALUES (1, 7001, 15, 300.0, 4.5), (2, 7002, 10, 200.0, 4.0)) AS i (item, material, quantidade, peso, unitario)
  JOIN LATERAL (SELECT min(sequencial_produto) AS sequencial_produto FROM xelpa_ven.produto
                 WHERE codigo_material = i.material) p ON true;
INSERT INTO xelpa_pcp.lote_entrada (numero_caixa, codigo_sif, data_producao, data_abate, quantidade, peso,
                                    id_lote_abate)
SELECT 9400000 + c.caixa, '1234', l.data + 1, l.data, 1, 20.0, l.id_lote_abate
  FROM (SELECT g AS caixa, CASE WHEN g <= 8 OR g > 15 THEN 940001 ELSE 940002 END AS lote
          FROM generate_series(1, 25) g) c
  JOIN xelpa_pec.lote_abate l ON l.id_lote_abate = c.lote;
INSERT INTO xelpa_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, peso, quantidade)
SELECT 9400000 + g, CASE WHEN g <= 15 THEN 940001 ELSE 940002 END, 9400000 + g, 20.0, 1
  FROM generate_series(1, 25) g;
