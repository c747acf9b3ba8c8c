-- Demo companies: a meat plant, its branches in Cascavel and Campo Grande (which the demo user
-- works for) and a branch in Chapecó (which he may not see).
INSERT INTO xelpa_fis.empresa
  (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, inscricao_municipal, cnae,
   tipo_pessoa, uf, endereco, numero, bairro, cep, cidade, fone, ramo_atividade, sif, id_pais, codigo_indice,
   regime_tributario, mail_faturamento_saida, email_financeiro, deduz_icms_pis, deduz_icms_cofins,
   incidencia_trib_pis_cofins)
VALUES
  (1, 'Frigorífico Demonstração Ltda', 'Frigo Demo', '11.222.333/0001-81', '9012345678', '123456', '1011201',
   'J', 'PR', 'Rodovia PR-317', 'km 12', 'Distrito Industrial', '85900-000', 'Toledo', '(45) 3200-1000',
   'FRIG', '1234', 1, 1, 3, 'faturamento@frigodemo.example', 'financeiro@frigodemo.example', 0, 0, 1),
  (2, 'Frigorífico Demonstração Ltda - Filial Cascavel', 'Frigo Demo Cascavel', '11.222.333/0002-62',
   '9012345679', '654321', '1011201', 'J', 'PR', 'Avenida das Indústrias', '1500', 'Parque Industrial',
   '85818-000', 'Cascavel', '(45) 3300-2000', 'FRIG', '1235', 1, 1, 3, 'faturamento@frigodemo.example',
   'financeiro@frigodemo.example', 0, 0, 1),
  (3, 'Frigorífico Demonstração Ltda - Filial Campo Grande', 'Frigo Demo Campo Grande', '11.222.333/0003-43',
   '283456789', '778899', '1011201', 'J', 'MS', 'Rodovia BR-262', 'km 5', 'Núcleo Industrial', '79108-000',
   'Campo Grande', '(67) 3400-3000', 'FRIG', '1236', 1, 1, 3, 'faturamento@frigodemo.example',
   'financeiro@frigodemo.example', 0, 0, 1),
  (4, 'Frigorífico Demonstração Ltda - Filial Chapecó', 'Frigo Demo Chapecó', '11.222.333/0004-24',
   '254789631', '445566', '1011201', 'J', 'SC', 'Rodovia SC-283', 'km 2', 'Distrito Industrial', '89809-000',
   'Chapecó', '(49) 3500-4000', 'FRIG', '1237', 1, 1, 3, 'faturamento@frigodemo.example',
   'financeiro@frigodemo.example', 0, 0, 1);

INSERT INTO xelpa_fis.filial (codigo_empresa, codigo_empresa_filial, coligada) VALUES
  (1, 2, 0), (1, 3, 0), (1, 4, 0);

-- Storerooms, one per company.
INSERT INTO xelpa_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES
  (1, 'ALMOXARIFADO GERAL - TOLEDO', 1), (2, 'ALMOXARIFADO GERAL - CASCAVEL', 2),
  (3, 'ALMOXARIFADO GERAL - CAMPO GRANDE', 3), (4, 'ALMOXARIFADO GERAL - CHAPECÓ', 4);

-- Sales and NF-e parameters: own NF-e in homologation; own entries and returns share series 2,
-- rural producers' entries use series 920.
INSERT INTO xelpa_ven.parametros
  (codigo_empresa, utiliza_nfe, identificacao_ambiente_nfe, tipo_emissor, versao_xml_nfe, ativar_integracao_multi_cte,
   serie_materia_prima, especie_materia_prima, serie_devolucao_saida, especie_devolucao_saida,
   serie_nfe_ent_produtor_rural, especie_nfe_ent_produtor_rural, controla_numeracao_nota, uf)
SELECT e.codigo_empresa, 1, 2, 1, '4.00', 0, '2', 'NFe', '2', 'NFe', '920', 'NFe', 0, e.uf
  FROM xelpa_fis.empresa e;

-- The register: several purchase orders per invoice, the divergence console (so the states
-- "waiting for analysis" and "analysed" are listed), no key check at the tax authority.
INSERT INTO xelpa_mat.nota_entrada_parametros
  (codigo_empresa, permite_varias_ordens_compra, utiliza_console_divergencia, consulta_chave_acesso_sefaz)
SELECT e.codigo_empresa, 1, 1, 0 FROM xelpa_fis.empresa e;

-- Electronic documents: homologation, layout 4.00. The document manager of the companies the demo
-- user works for is the manifest package's stand-in (xelpa_fis_pkg_mde), which answers from rows
-- and is never reached over the network: its address is a reserved name, and its password is made
-- at random when the demo is built, kept nowhere else.
INSERT INTO xelpa_nfe.parametros (codigo_empresa, identificacao_ambiente_nfe, versao_xml, edoc_delimitador,
                                  qtd_dias_notificacao, xml_host, xml_porta, xml_grupo, xml_usuario, xml_senha,
                                  xml_https)
SELECT e.codigo_empresa, 2, '4.00', '|', 50,
       CASE WHEN e.codigo_empresa <= 3 THEN 'gerenciador.frigodemo.example' END,
       CASE WHEN e.codigo_empresa <= 3 THEN '8443' END,
       CASE WHEN e.codigo_empresa <= 3 THEN 'FRIGODEMO' END,
       CASE WHEN e.codigo_empresa <= 3 THEN 'xelpa' END,
       CASE WHEN e.codigo_empresa <= 3 THEN md5(random()::text || clock_timestamp()::text) END,
       1
  FROM xelpa_fis.empresa e;

INSERT INTO xelpa_fin.parametros (codigo_empresa, id_parametro, utiliza_compensacao_financeira)
SELECT e.codigo_empresa, e.codigo_empresa, 0 FROM xelpa_fis.empresa e;

INSERT INTO xelpa_mat.parametro_materiais (codigo_empresa, ressarcimento_automatico)
SELECT e.codigo_empresa, 'N' FROM xelpa_fis.empresa e;
