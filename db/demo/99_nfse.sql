-- A service invoice of the head office being entered: technical assistance to the supermarket in
-- Londrina (two service items, three instalments, its billing e-mail), for the console's NFS-e page
-- and its conference report; the stand-in authorises its RPS.
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, serie, codigo_empresa, codigo_cliente,
                                  id_nota_fiscal, observacoes_corpo, codigo_atividade_servico)
VALUES (9100101, 101, '1', 1, 301, 9100101,
        'Assistência técnica às câmaras frias da loja Tiradentes, conforme contrato 18/2026.', '1401');

INSERT INTO xelpa_nfe.nota_fiscal
  (id_nota_fiscal, emitente, tipo_documento, sequencial_nota, especie, serie, numero_documento, codigo_empresa,
   data_emissao, situacao, forma_emissao, id_entidade_dest, nome_dest, tipo_dest, valor_total, visualizar,
   usuario_criacao, data_criacao)
SELECT 9100101, 0, 1, 9100101, 'NFSE', '1', 101, 1, d.dia + interval '9 hours', 'D', 1, 301, e.nome, 'J', 2400.00, 1,
       'XELPA_DEMO', d.dia + interval '9 hours'
  FROM xelpa_ven.entidade e
 CROSS JOIN LATERAL (SELECT date_trunc('day', localtimestamp(0))::timestamp(0) AS dia) d
 WHERE e.id_entidade = 301;

INSERT INTO xelpa_nfe.item_nota
  (id_item_nota, id_nota_fiscal, numero_item, descricao, quantidade, valor_unitario, valor_produto,
   aliquota_issqn_nfe, codigo_natureza_operacao, base_pis, aliquota_pis, base_cofins, aliquota_cofins)
VALUES (9100101, 9100101, 1, 'MANUTENÇÃO PREVENTIVA DE CÂMARA FRIA', 8, 180.00, 1440.00, 2.5, 5933, 1440.00, 0.65,
        1440.00, 3),
       (9100102, 9100101, 2, 'SUBSTITUIÇÃO DE VEDAÇÃO DE PORTA FRIGORÍFICA', 4, 240.00, 960.00, 2.5, 5933, 960.00,
        0.65, 960.00, 3);

INSERT INTO xelpa_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, id_item_nota, descricao,
                                         quantidade, valor_unitario)
VALUES (9100101, 9100101, 9100101, 'MANUTENÇÃO PREVENTIVA DE CÂMARA FRIA', 8, 180.00),
       (9100102, 9100101, 9100102, 'SUBSTITUIÇÃO DE VEDAÇÃO DE PORTA FRIGORÍFICA', 4, 240.00);

-- The instalments are collected by the company itself (a portfolio kind): no bank slip follows the send.
INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (9100101, 'CARTEIRA', 'CA');

INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo,
                                      data_vencimento, valor, id_especie_cobranca)
SELECT 9100100 + p.numero, 1, 301, '101/' || p.numero, date_trunc('day', localtimestamp(0)) + p.numero * interval '30 days',
       800.00, 9100101
  FROM (VALUES (1), (2), (3)) AS p (numero);

INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)
SELECT 9100100 + p.numero, 9100101 FROM (VALUES (1), (2), (3)) AS p (numero);

INSERT INTO xelpa_nfe.nota_fiscal_duplicata (id_nota_fiscal, numero, data_vencimento, valor)
SELECT 9100101, p.numero, date_trunc('day', localtimestamp(0)) + p.numero * interval '30 days', 800.00
  FROM (VALUES (1), (2), (3)) AS p (numero);
