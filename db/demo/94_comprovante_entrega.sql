-- The delivery receipt of the head office's outbound sale (NF-e 9000001): its order and outbound
-- invoice, two receivables, the boxes of the order's items with the slaughter lots they were cut
-- from, and the company's choice to print the traceability and the payment receipt.

UPDATE xelpa_ven.parametros SET imp_rastreab_comprov_entrega = 1, imprime_recibo_pgto_entrega = 1
 WHERE codigo_empresa = 1;

INSERT INTO xelpa_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao,
                              data_entrega, situacao)
VALUES (940001, 4001, 1, 301, current_date - 1, current_date + 1, 'F');

INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, especie, serie, data_emissao, data_saida,
                                  codigo_empresa, codigo_cliente, valor_total, situacao, id_nota_fiscal,
                                  sequencial_pedido)
VALUES (940001, 1, 'NFe', '1', current_date, current_date, 1, 301, 2150.00, 'F', 9000001, 940001);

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
