-- The point of sale of the demo's first company: its coupon settings point at the project's
-- document-manager stand-in (xelpa_edoc_standin, which ./run starts on 127.0.0.1:8099), with a
-- password made at random, and three coupons of the day: one being typed, one in processing at
-- the manager and one authorised.
INSERT INTO xelpa_pdv.empresa (codigo_empresa, cgc, regime_tributario, razao_social, nome_fantasia, endereco, numero,
                               bairro, cidade, uf, cep, fone, inscricao_estadual, tipo_pessoa)
SELECT e.codigo_empresa, e.cgc, e.regime_tributario, e.razao_social, e.nome_fantasia, e.endereco, e.numero, e.bairro,
       e.cidade, e.uf, e.cep, e.fone, e.inscricao_estadual, e.tipo_pessoa
  FROM xelpa_fis.empresa e WHERE e.codigo_empresa = 1;

INSERT INTO xelpa_pdv.pdv (sequencial_pdv, codigo_empresa, ativo, modo_integracao, forma_impressao, serie_nota,
                           tipo_emissao, tipo_emissao_contingencia)
VALUES (1, 1, 1, 'ONLINE', 'E', '1', 1, 9);

INSERT INTO xelpa_pdv.parametros_venda (codigo_empresa, serie) VALUES (1, '1');

INSERT INTO xelpa_pdv.parametros (codigo_empresa, sequencial_pdv, edoc_usuario, edoc_host, edoc_porta, edoc_grupo,
                                  edoc_senha, edoc_delimitador, versao_xml_nfce, versao_xml,
                                  identificacao_ambiente_nfce)
VALUES (1, 0, 'xelpa', '127.0.0.1', '8099', 'FRIGODEMO', md5(random()::text || clock_timestamp()::text), '|',
        '4.00', '4.00', 2);

INSERT INTO xelpa_pdv.modelo_documento_efd (id_modelo_documento_efd, codigo) VALUES (65, '65'), (55, '55');

INSERT INTO xelpa_pdv.cupom (id_cupom, numero_cupom, situacao, chave_acesso, serie, codigo_empresa, sequencial_pdv,
                             id_modelo_documento_efd, criacao_user, criacao_data, tipo_emissao_nfce, data_emissao,
                             cpf, valor_troco, email, resolver_contingencia_offline)
VALUES
  (1001, 1, 'D', '41' || to_char(localtimestamp, 'YYMM') || '11222333000181650010000000011000010013', '1', 1, 1,
   65, 'XELPA', localtimestamp(0), 1, localtimestamp(0), '00000000000', 0, NULL, 0),
  (1002, 2, 'P', '41' || to_char(localtimestamp, 'YYMM') || '11222333000181650010000000021000010028', '1', 1, 1,
   65, 'XELPA', localtimestamp(0), 1, localtimestamp(0), '00000000000', 2.50, 'cliente@exemplo.com.br', 0),
  (1003, 3, 'A', '41' || to_char(localtimestamp, 'YYMM') || '11222333000181650010000000031000010034', '1', 1, 1,
   65, 'XELPA', localtimestamp(0), 1, localtimestamp(0), '00000000000', 0, NULL, 0);

INSERT INTO xelpa_pdv.natureza_operacao (id_natureza_operacao, codigo, nome)
VALUES (1, '5102', 'VENDA DE MERCADORIA'), (2, '5405', 'VENDA DE MERCADORIA COM ST');

INSERT INTO xelpa_pdv.forma_pagamento (codigo_forma_pgto, codigo_forma_pgto_sefaz, descricao, ativo)
VALUES ('01', '01', 'Dinheiro', 1), ('03', '03', 'Cartão de Crédito', 1), ('04', '04', 'Cartão de Débito', 1),
       ('17', '17', 'PIX', 1);

INSERT INTO xelpa_pdv.operadora_cartao (id_operadora_cartao, descricao, cnpj, uf)
VALUES (1, 'Visa Crédito', '01.027.058/0001-91', 'SP');

INSERT INTO xelpa_pdv.cupom_item (id_cupom, numero_item, codigo_produto, descricao, ncm, cfop, unidade, quantidade,
                                  valor_unitario, valor_total, origem, icms_cst, base_icms, aliquota_icms,
                                  valor_icms, pis_cst, cofins_cst, valor_tributos, valor_desoneracao_beneficio,
                                  id_natureza_operacao)
VALUES (1001, 1, '1001', 'PICANHA BOVINA KG', '02013000', '5102', 'KG', 0.8000, 59.875, 47.90, 0, '000', 47.90,
        12.00, 5.75, '04', '04', 6.20, 0, 1),
       (1002, 1, '2002', 'LINGUICA TOSCANA KG', '16010000', '5405', 'KG', 2.0000, 13.75, 27.50, 0, '060', 0, 0, 0,
        '04', '04', 3.50, 0, 2),
       (1003, 1, '1001', 'PICANHA BOVINA KG', '02013000', '5102', 'KG', 2.0876, 59.875, 125.00, 0, '000', 125.00,
        12.00, 15.00, '04', '04', 16.10, 0, 1);

INSERT INTO xelpa_pdv.cupom_recebimento (id_cupom, sequencia, recebimento_enviado, origem, operacao, codigo_forma_pgto,
                                         valor, id_operadora_cartao, codigo_autorizacao)
VALUES (1001, 1, 0, 'M', NULL, '01', 47.90, NULL, NULL), (1002, 1, 0, 'M', NULL, '01', 27.50, NULL, NULL),
       (1003, 1, 1, 'T', 'CRT', '03', 125.00, 1, '123456');
