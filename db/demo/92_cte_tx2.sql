-- The head office's own CT-e of two trips of its fleet to a client in Londrina, being typed: one in
-- layout 3.00 (two vehicles, a driver) and one in layout 4.00 (the outbound sale's NF-e carried, a
-- vehicle, a driver). The company sends layout 4.00 (versao_cte_modal); each CT-e names its own.

INSERT INTO xelpa_ven.entidade
  (id_entidade, codigo_entidade, nome, fantasia, cpf_cnpj, rg_inscricao, tipo_entidade, ativa, endereco, numero, bairro,
   cep, cidade, uf, fone, e_mail)
VALUES (401, 401, 'Frigorífico Demonstração Ltda', 'Frigo Demo', '11.222.333/0001-81', '9012345678', 'J', 1,
        'Rodovia PR-317', 'km 12', 'Distrito Industrial', '85900-000', 'Toledo', 'PR', '(45) 3200-1000',
        'faturamento@frigodemo.example');
INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email)
VALUES (920001, 401, 'FA', 'faturamento@frigodemo.example');

UPDATE xelpa_nfe.parametros SET versao_cte_modal = '4.00' WHERE codigo_empresa <= 3 AND versao_cte_modal IS NULL;
UPDATE xelpa_ven.parametros SET versao_processo_emissao_nfe = coalesce(versao_processo_emissao_nfe, 'XELPA 1.0')
 WHERE codigo_empresa <= 3;

INSERT INTO xelpa_fis.cte_viagem (id_cte_viagem, data_emissao, subcontratacao, cnpj_emitente) VALUES
  (920101, localtimestamp(0), 0, '11222333000181'), (920102, localtimestamp(0), 0, '11222333000181');

INSERT INTO xelpa_fis.cte
  (id_cte, numero_documento, serie, especie, modelo_documento_fiscal, chave_acesso, data_emissao, codigo_empresa,
   situacao, fechado, forma_emissao, tipo_cte, versao_modal, tomador_papel, valor_prestacao_servico_total,
   valor_total_carga, emitente_id_entidade, remetente_id_entidade, remetente_razao_social, destinatario_id_entidade,
   destinatario_razao_social, cfop, natureza_operacao, tipo_servico, id_cidade_inicio, id_cidade_fim, retira,
   cst_icms, base_icms, aliquota_icms, valor_icms, produto_predominante, rntrc, usuario_criacao)
SELECT c.id_cte, c.numero, '1', 'CTe', '57', k.chave || xelpa_demo.digito_chave_nfe(k.chave), localtimestamp(0), 1,
       'D', 1, 1, 0, c.versao, 0, c.valor, c.carga, 401, 401, 'Frigorífico Demonstração Ltda', 301,
       'Supermercado Bom Preço Londrina Ltda', 5353, 'PRESTACAO DE SERVICO DE TRANSPORTE', 0, 4127700, 4113700, 1,
       '00', c.valor, 12, round(c.valor * 0.12, 2), 'CARNE BOVINA CONGELADA', '12345678', 'XELPA_DEMO'
  FROM (VALUES (920201, 101, '3.00', 1850.00, 98500.00), (920202, 102, '4.00', 2310.40, 120400.00))
         AS c (id_cte, numero, versao, valor, carga)
  CROSS JOIN LATERAL (SELECT '41' || to_char(current_date, 'YYMM') || '11222333000181' || '57' || '001' ||
                             lpad(c.numero::text, 9, '0') || '1' || lpad(c.numero::text, 8, '0') AS chave) k;

INSERT INTO xelpa_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte, id_cte_viagem, sequencial_nota_saida)
VALUES (920301, 920201, 920101, NULL), (920302, 920202, 920102, NULL);

INSERT INTO xelpa_fis.cte_componente_transporte (id_cte, nome, valor) VALUES
  (920201, 'Frete peso', 1700.00), (920201, 'Pedágio', 150.00), (920202, 'Frete valor', 2310.40);
INSERT INTO xelpa_fis.cte_carga (id_cte, quantidade, codigo_unidade) VALUES
  (920201, 18250.5, '01'), (920202, 22000, '01');
INSERT INTO xelpa_fis.cte_documento (id_cte, modelo, chave_acesso, numero_documento, serie, data_emissao, valor_total)
SELECT 920202, '55', n.chave_acesso, n.numero_documento, n.serie, n.data_emissao, n.valor_total
  FROM xelpa_nfe.nota_fiscal n WHERE n.id_nota_fiscal = 9000001 AND n.chave_acesso IS NOT NULL;
INSERT INTO xelpa_fis.cte_veiculo (id_cte, renavam, placa_veiculo, tara, capacidade_kg, capacidade_m3, tipo_rodado,
                                   tipo_carroceria, tipo_proprietario, uf) VALUES
  (920201, '12345678', 'FRG1D23', 8500, 27000, 90, '03', '02', 'P', 'PR'),
  (920201, '87654321', 'FRG9K88', 7000, 25000, 80, '00', '02', 'P', 'PR'),
  (920202, '11223344', 'FRG4R56', 8000, 26000, 85, '03', '02', 'P', 'PR');
INSERT INTO xelpa_fis.cte_motorista (id_cte, nome, cpf) VALUES
  (920201, 'Carlos Estradeiro', '52998224725'), (920202, 'Paulo Rodoviário', '11144477735');
