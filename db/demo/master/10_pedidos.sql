-- The demo's master database: a second database of the cluster, built from the same template,
-- that ./run links to the demo database as MASTER (xelpa.liga_master). It holds the products of the
-- box transfer under the demo's keys, two clients, order 97101 ready to take boxes and order 97102
-- with boxes of its own. The orders are Toledo's (company 1), which the link's login works for.
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, tipo_pessoa, uf, cidade) VALUES
  (1, 'Frigorífico Demonstração Ltda', 'Frigo Demo', '11.222.333/0001-81', 'J', 'PR', 'Toledo');
INSERT INTO xelpa.usuario_empresa (usuario, codigo_empresa) VALUES ('XELPA_MASTER_LINK', 1);

INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, tipo_pessoa, cidade, uf) VALUES
  (301, 'Supermercado Bom Preço Londrina Ltda', 'Bom Preço', '23678901000132', 'J', 'Londrina', 'PR'),
  (303, 'Distribuidora de Carnes Litoral Ltda', 'Carnes Litoral', '25890123000176', 'J', 'Paranaguá', 'PR');

INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES
  (97001, '097001', 'PICANHA BOVINA RESFRIADA'),
  (97002, '097002', 'ALCATRA BOVINA RESFRIADA');

INSERT INTO xelpa_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao, situacao)
VALUES
  (97101, 5201, 1, 303, current_date - 1, 'A'),
  (97102, 5202, 1, 301, current_date - 2, 'A');

INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                   modo_embarque, expedido)
VALUES
  (971011, 97101, 97001, 3, NULL, 0),
  (971012, 97101, 97002, 1, NULL, 0),
  (971021, 97102, 97001, 2, 'L', 1);

INSERT INTO xelpa_ven.item_pedido_lote
  (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, sequencial_produto, quantidade, peso, peso_embalagem,
   data_producao, data_movimentacao, liberado, usuario_criacao)
VALUES
  (980101, 971021, 9710201, 97001, 1, 18.9, 0.6, current_date - 3, current_date - 2, 1, 'XELPA'),
  (980102, 971021, 9710202, 97001, 1, 18.2, 0.6, current_date - 3, current_date - 2, 1, 'XELPA');
UPDATE xelpa_ven.item_pedido SET quantidade_expedido = 2 WHERE sequencial_item_pedido = 971021;

-- Keys of this database's boxes never meet the demo database's.
SELECT setval('xelpa_ven.sq_item_pedido_lote', 980200);
