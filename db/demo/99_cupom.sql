-- The point of sale of the demo's first company: its coupon settings point at the project's
-- document-manager stand-in (xelpa_edoc_standin, which ./run starts on 127.0.0.1:8099), with a
-- password made at random, and three coupons of the day: one being typed, one in processing at
-- the manager and one authorised.
INSERT INTO xelpa_pdv.empresa (codigo_empresa, cgc, regime_tributario)
SELECT e.codigo_empresa, e.cgc, e.regime_tributario FROM xelpa_fis.empresa e WHERE e.codigo_empresa = 1;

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

INSERT INTO xelpa_pdv.cupom_item (id_cupom, icms_cst, valor_desoneracao_beneficio)
VALUES (1001, '000', 0), (1002, '000', 0), (1003, '060', 0);

INSERT INTO xelpa_pdv.cupom_recebimento (id_cupom, recebimento_enviado, origem, operacao, codigo_forma_pgto, valor)
VALUES (1001, 0, 'M', NULL, '01', 47.90), (1002, 0, 'M', NULL, '01', 30.00), (1003, 1, 'T', 'CRT', '03', 125.00);
