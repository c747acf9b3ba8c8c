-- Demo companies: a meat plant and its branch.
INSERT INTO xelpa_fis.empresa
  (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, inscricao_municipal, cnae,
   tipo_pessoa, uf, endereco, numero, bairro, cep, cidade, fone, ramo_atividade, sif, regime_tributario,
   mail_faturamento_saida, email_financeiro, deduz_icms_pis, deduz_icms_cofins, incidencia_trib_pis_cofins)
VALUES
  (1, 'Frigorífico Demonstração Ltda', 'Frigo Demo', '11.222.333/0001-81', '9012345678', '123456', '1011201',
   'J', 'PR', 'Rodovia PR-317', 'km 12', 'Distrito Industrial', '85900-000', 'Toledo', '(45) 3200-1000',
   'FRIG', '1234', 3, 'faturamento@frigodemo.example', 'financeiro@frigodemo.example', 0, 0, 1),
  (2, 'Frigorífico Demonstração Ltda - Filial Cascavel', 'Frigo Demo Cascavel', '11.222.333/0002-62',
   '9012345679', '654321', '1011201', 'J', 'PR', 'Avenida das Indústrias', '1500', 'Parque Industrial',
   '85818-000', 'Cascavel', '(45) 3300-2000', 'FRIG', '1235', 3, 'faturamento@frigodemo.example',
   'financeiro@frigodemo.example', 0, 0, 1);
