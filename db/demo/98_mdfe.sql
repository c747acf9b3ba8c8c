-- A load of the head office waiting for its transport manifest: today's sale to the client in
-- Londrina (the demo's outbound NF-e) and a second NF-e to the butcher's in Cascavel on one truck
-- with one trailer, both the company's own, one driver and the cargo insurance with its
-- endorsement. The layout revisions of the manifest are in force since 2022 in both environments.

INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa, situacao, data, data_saida, placa_veiculo, uf_placa)
SELECT 9100001, 1, 'A', d.dia + interval '7 hours', d.dia + interval '11 hours', 'RHF2E31', 'PR'
  FROM (SELECT date_trunc('day', localtimestamp(0))::timestamp(0) AS dia) d;

INSERT INTO xelpa_fis.mdfe
  (id_mdfe, numero_mdfe, serie, chave_acesso, modelo_codigo_documento, codigo_empresa, sequencial_romaneio,
   data_emissao, emitente_uf_codigo_ibge, emitente_municipio_codigo, veiculo1_placa, total_valor_mercadoria_transp,
   total_quantidade_cte, total_quantidade_ct, total_quantidade_nfe, total_quantidade_nf, usuario_criacao,
   situacao_mdfe, forma_emissao, tipo_ambiente, tipo_emitente, tipo_transportador, modalidade_transporte,
   processo_emissao, processo_emissao_versao, uf_carregamento_inicial, uf_descarregamento_final,
   total_unidade_medida_carga, total_peso_bruto_carga, tipo_carga, produto_predominante, cean,
   id_classificacao_fiscal, cep_inicial, cep_final)
SELECT 9100001, 1, '1', k.chave || xelpa_demo.digito_chave_nfe(k.chave), '58', 1, 9100001,
       d.dia + interval '10 hours 30 minutes', 41, 4127700, 'RHF2E31', 3390.00, 0, 0, 2, 0, 'XELPA_DEMO', 'D', 1, 2, 2,
       NULL, 1, 0, 'XELPA 1.0', 'PR', 'PR', '01', 812.0, '05', 'CARNE BOVINA CONGELADA', 'SEM GTIN',
       (SELECT min(c.id_classificacao_fiscal) FROM xelpa_fis.classificacao_fiscal c
         WHERE xelpa.so_numero(c.codigo_ncm) LIKE '0202%'),
       '85900000', '85810070'
  FROM (SELECT date_trunc('day', localtimestamp(0))::timestamp(0) AS dia) d
 CROSS JOIN LATERAL (SELECT '41' || to_char(d.dia, 'YYMM') || '11222333000181' || '58' || '001' ||
                            lpad('1', 9, '0') || '1' || lpad('9100001', 8, '0') AS chave) k;

INSERT INTO xelpa_fis.mdfe_veiculo (id_mdfe, ordem, codigo, placa, tara, capacidade_kg, capacidade_m3, tipo_rodado,
                                    tipo_carroceria, uf, outro_proprietario)
VALUES (9100001, 1, 'CAM01', 'RHF2E31', 9200, 14000, 60, '03', '02', 'PR', 0),
       (9100001, 2, 'REB01', 'RHF2E32', 7400, 26000, 90, NULL, '02', 'PR', 0);
INSERT INTO xelpa_fis.mdfe_local_carregamento (id_mdfe, municipio_codigo, municipio_nome)
VALUES (9100001, 4127700, 'Toledo');
INSERT INTO xelpa_fis.mdfe_motorista (id_mdfe_motorista, id_mdfe, nome, cpf)
VALUES (nextval('xelpa_fis.sq_mdfe_motorista'), 9100001, 'Carlos Alberto Ferreira', '52998224725');
INSERT INTO xelpa_fis.mdfe_lacre (id_mdfe, lacre) VALUES (9100001, 'FD-000451');

-- The two municipalities: the demo's sale to Londrina and the butcher's NF-e to Cascavel.
INSERT INTO xelpa_fis.mdfe_documento (id_mdfe, municipio_descarregamento_id, modelo_tipo, id_nota_fiscal,
                                      chave_acesso, valor_total_carga, destinatario_id_entidade)
SELECT 9100001, 4113700, 3, n.id_nota_fiscal, n.chave_acesso, n.valor_total, n.id_entidade_dest
  FROM xelpa_nfe.nota_fiscal n WHERE n.id_nota_fiscal = 9000001;
INSERT INTO xelpa_fis.mdfe_documento (id_mdfe, municipio_descarregamento_id, modelo_tipo, chave_acesso,
                                      valor_total_carga, destinatario_id_entidade)
SELECT 9100001, 4104808, 3, k.chave || xelpa_demo.digito_chave_nfe(k.chave), 1240.00, 302
  FROM (SELECT '41' || to_char(localtimestamp(0), 'YYMM') || '11222333000181' || '55' || '001' ||
               lpad('2', 9, '0') || '1' || lpad('70000011', 8, '0') AS chave) k;

INSERT INTO xelpa_fis.mdfe_seguro (id_mdfe_seguro, id_mdfe, responsavel_seguro, cnpj_responsavel, nome_seguradora,
                                   cnpj_seguradora, numero_apolice)
VALUES (9100001, 9100001, 1, '11222333000181', 'Seguradora Estradas do Sul S.A.', '61198164000160', '0154-2026');
INSERT INTO xelpa_fis.mdfe_seguro_averbacao (id_mdfe_seguro_averbacao, id_mdfe_seguro, numero_averbacao)
VALUES (nextval('xelpa_fis.sq_mdfe_seguro_averbacao'), 9100001, '0615420260000012');

INSERT INTO xelpa_pdv.nota_tecnica_vigencia (codigo, versao, modelo, ambiente, data_vigencia)
SELECT n.codigo, n.versao, '58', a.ambiente, TIMESTAMP '2022-06-01 00:00:00'
  FROM (VALUES ('2021.001', 1.01), ('2021.002', 1.02), ('2022.001', 1.00)) AS n (codigo, versao)
 CROSS JOIN (VALUES ('P'), ('H')) AS a (ambiente);

-- Both manifests are closed for transmission, so the console's MDF-e page lists them: the second,
-- a copy of the first carrying only the butcher's NF-e, lets the demo close one trip and cancel
-- the other.
INSERT INTO xelpa_fis.mdfe
SELECT (jsonb_populate_record(m, jsonb_build_object(
          'id_mdfe', 9100002, 'numero_mdfe', 2, 'total_quantidade_nfe', 1, 'total_valor_mercadoria_transp', 1240.00,
          'chave_acesso', k.chave || xelpa_demo.digito_chave_nfe(k.chave)))).*
  FROM xelpa_fis.mdfe m
 CROSS JOIN LATERAL (SELECT substr(m.chave_acesso, 1, 25) || lpad('2', 9, '0') || '1' || lpad('9100002', 8, '0')
                            AS chave) k
 WHERE m.id_mdfe = 9100001;
INSERT INTO xelpa_fis.mdfe_veiculo
SELECT (jsonb_populate_record(v, jsonb_build_object('id_mdfe', 9100002))).* FROM xelpa_fis.mdfe_veiculo v
 WHERE v.id_mdfe = 9100001;
INSERT INTO xelpa_fis.mdfe_local_carregamento (id_mdfe, municipio_codigo, municipio_nome)
SELECT 9100002, municipio_codigo, municipio_nome FROM xelpa_fis.mdfe_local_carregamento WHERE id_mdfe = 9100001;
INSERT INTO xelpa_fis.mdfe_documento (id_mdfe, municipio_descarregamento_id, modelo_tipo, chave_acesso,
                                      valor_total_carga, destinatario_id_entidade)
SELECT 9100002, municipio_descarregamento_id, modelo_tipo, chave_acesso, valor_total_carga, destinatario_id_entidade
  FROM xelpa_fis.mdfe_documento WHERE id_mdfe = 9100001 AND id_nota_fiscal IS NULL;
INSERT INTO xelpa_fis.mdfe_motorista (id_mdfe_motorista, id_mdfe, nome, cpf)
VALUES (nextval('xelpa_fis.sq_mdfe_motorista'), 9100002, 'Carlos Alberto Ferreira', '52998224725');
UPDATE xelpa_fis.mdfe SET situacao_fechamento = 'F' WHERE id_mdfe IN (9100001, 9100002);
