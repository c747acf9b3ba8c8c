-- Sales orders whose goods were shipped box by box, for the box transfer of the console's
-- cancellation ("Novo Faturamento"): order 97001 of Toledo, on a load manifest not yet shipped,
-- with its boxes read by the label reader, and order 97002 of the same manifest, with none, ready
-- to take them. The master database (demo/master/, linked as MASTER by ./run) holds the same
-- products, order 97101 ready to take boxes and order 97102 with boxes of its own.
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES
  (97001, '097001', 'PICANHA BOVINA RESFRIADA'),
  (97002, '097002', 'ALCATRA BOVINA RESFRIADA');

INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, expedido) VALUES (97001, 0);

INSERT INTO xelpa_ven.pedido
  (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao, situacao, sequencial_romaneio)
VALUES
  (97001, 5101, 1, 301, current_date - 2, 'A', 97001),
  (97002, 5102, 1, 302, current_date - 1, 'A', 97001);

INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                   modo_embarque, expedido)
VALUES
  (970011, 97001, 97001, 3, 'L', 1),
  (970012, 97001, 97002, 1, 'L', 1),
  (970021, 97002, 97001, 3, NULL, 0),
  (970022, 97002, 97002, 1, NULL, 0);

INSERT INTO xelpa_ven.item_pedido_lote
  (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, sequencial_produto, quantidade, peso, peso_embalagem,
   data_producao, data_movimentacao, liberado, usuario_criacao)
VALUES
  (970101, 970011, 9700101, 97001, 1, 18.4, 0.6, current_date - 3, current_date - 2, 1, 'XELPA'),
  (970102, 970011, 9700102, 97001, 1, 19.1, 0.6, current_date - 3, current_date - 2, 1, 'XELPA'),
  (970103, 970011, 9700103, 97001, 1, 17.8, 0.6, current_date - 3, current_date - 2, 1, 'XELPA'),
  (970104, 970012, 9700104, 97002, 1, 22.5, 0.6, current_date - 3, current_date - 2, 1, 'XELPA');
UPDATE xelpa_ven.item_pedido i
   SET quantidade_expedido = (SELECT sum(l.quantidade) FROM xelpa_ven.item_pedido_lote l
                               WHERE l.sequencial_item_pedido = i.sequencial_item_pedido)
 WHERE i.sequencial_pedido = 97001;

-- A box that comes into this database takes its key after the demo's own.
SELECT setval('xelpa_ven.sq_item_pedido_lote', greatest(970200, (SELECT last_value FROM xelpa_ven.sq_item_pedido_lote)));
