-- Reference tables of the demo: country, states with their tax-authority codes, cities, currency,
-- fiscal document models, units and the entry CFOPs the demo invoices use.
-- Brazil's country code is 55, the code the system's rules compare; the central bank's 1058, which
-- fiscal documents carry, is its own column.
INSERT INTO xelpa_fis.pais (id_pais, codigo_pais, codigo_bacen, nome) VALUES (1, 55, 1058, 'BRASIL');

-- States: the tax-authority code is the state's IBGE code (the first two digits of an access key).
INSERT INTO xelpa_mat.estado (uf, nome, codigo_orgao_sefaz, fuso_horario) VALUES
  ('RO', 'Rondônia', 11, '-04:00'), ('AC', 'Acre', 12, '-05:00'), ('AM', 'Amazonas', 13, '-04:00'),
  ('RR', 'Roraima', 14, '-04:00'), ('PA', 'Pará', 15, '-03:00'), ('AP', 'Amapá', 16, '-03:00'),
  ('TO', 'Tocantins', 17, '-03:00'), ('MA', 'Maranhão', 21, '-03:00'), ('PI', 'Piauí', 22, '-03:00'),
  ('CE', 'Ceará', 23, '-03:00'), ('RN', 'Rio Grande do Norte', 24, '-03:00'), ('PB', 'Paraíba', 25, '-03:00'),
  ('PE', 'Pernambuco', 26, '-03:00'), ('AL', 'Alagoas', 27, '-03:00'), ('SE', 'Sergipe', 28, '-03:00'),
  ('BA', 'Bahia', 29, '-03:00'), ('MG', 'Minas Gerais', 31, '-03:00'), ('ES', 'Espírito Santo', 32, '-03:00'),
  ('RJ', 'Rio de Janeiro', 33, '-03:00'), ('SP', 'São Paulo', 35, '-03:00'), ('PR', 'Paraná', 41, '-03:00'),
  ('SC', 'Santa Catarina', 42, '-03:00'), ('RS', 'Rio Grande do Sul', 43, '-03:00'),
  ('MS', 'Mato Grosso do Sul', 50, '-04:00'), ('MT', 'Mato Grosso', 51, '-04:00'), ('GO', 'Goiás', 52, '-03:00'),
  ('DF', 'Distrito Federal', 53, '-03:00');

-- Cities of the companies and parties (key = IBGE municipality code).
INSERT INTO xelpa_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge) VALUES
  (4127700, 'Toledo', 'PR', 4127700), (4104808, 'Cascavel', 'PR', 4104808), (4106902, 'Curitiba', 'PR', 4106902),
  (4114609, 'Marechal Cândido Rondon', 'PR', 4114609), (4113700, 'Londrina', 'PR', 4113700),
  (4115200, 'Maringá', 'PR', 4115200), (4118204, 'Paranaguá', 'PR', 4118204),
  (4102000, 'Assis Chateaubriand', 'PR', 4102000), (4204202, 'Chapecó', 'SC', 4204202),
  (4205407, 'Florianópolis', 'SC', 4205407), (4305108, 'Caxias do Sul', 'RS', 4305108),
  (4314100, 'Passo Fundo', 'RS', 4314100), (3509502, 'Campinas', 'SP', 3509502),
  (3550308, 'São Paulo', 'SP', 3550308), (2408003, 'Mossoró', 'RN', 2408003),
  (5002704, 'Campo Grande', 'MS', 5002704), (5003702, 'Dourados', 'MS', 5003702),
  (5005707, 'Naviraí', 'MS', 5005707), (5208707, 'Goiânia', 'GO', 5208707), (5103403, 'Cuiabá', 'MT', 5103403);

INSERT INTO xelpa_fin.indice (codigo_indice, descricao, cifra, mascara) VALUES (1, 'REAL', 'R$', ',0.00');

-- Fiscal document models. Electronic models take a numeric series and an access key.
INSERT INTO xelpa_fis.modelo_documento_efd
  (id_modelo_documento_efd, codigo, descricao, especie_padrao, serie_padrao, formato_serie, eletronico)
VALUES
  (1, '01', 'Nota Fiscal, modelo 1', 'NF', '1', '000', 0),
  (2, '1A', 'Nota Fiscal, modelo 1-A', 'NF', '1', NULL, 0),
  (3, '04', 'Nota Fiscal de Produtor', 'NFP', NULL, NULL, 0),
  (4, '55', 'Nota Fiscal Eletrônica (NF-e)', 'NFe', '1', '999', 1),
  (5, '57', 'Conhecimento de Transporte Eletrônico (CT-e)', 'CTe', '1', '999', 1),
  (6, '67', 'Conhecimento de Transporte Eletrônico para Outros Serviços (CT-e OS)', 'CTeOS', '1', '999', 1);

INSERT INTO xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES
  ('KG', 'Quilograma'), ('UN', 'Unidade'), ('CX', 'Caixa'), ('RL', 'Rolo'), ('MIL', 'Milheiro'),
  ('SC', 'Saco'), ('GL', 'Galão'), ('PR', 'Par'), ('L', 'Litro'), ('M3', 'Metro cúbico'), ('SV', 'Serviço');

-- Entry CFOPs: 1xxx inside the state ('DE'), 2xxx from another state ('FE'); those the demo
-- invoices use and the other usual purchases of a plant.
INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, operacao) VALUES
  (1101, 'Compra para industrialização', 'DE', 'E'),
  (2101, 'Compra para industrialização', 'FE', 'E'),
  (1201, 'Devolução de venda de produção do estabelecimento', 'DE', 'E'),
  (2201, 'Devolução de venda de produção do estabelecimento', 'FE', 'E'),
  (1352, 'Aquisição de serviço de transporte por estabelecimento industrial', 'DE', 'E'),
  (2352, 'Aquisição de serviço de transporte por estabelecimento industrial', 'FE', 'E'),
  (1551, 'Compra de bem para o ativo imobilizado', 'DE', 'E'),
  (2551, 'Compra de bem para o ativo imobilizado', 'FE', 'E'),
  (1556, 'Compra de material para uso ou consumo', 'DE', 'E'),
  (2556, 'Compra de material para uso ou consumo', 'FE', 'E'),
  (1933, 'Aquisição de serviço tributado pelo ISSQN', 'DE', 'E'),
  (2933, 'Aquisição de serviço tributado pelo ISSQN', 'FE', 'E'),
  (1102, 'Compra para comercialização', 'DE', 'E'),
  (2102, 'Compra para comercialização', 'FE', 'E'),
  (1401, 'Compra para industrialização em operação com mercadoria sujeita ao regime de substituição tributária',
   'DE', 'E'),
  (2401, 'Compra para industrialização em operação com mercadoria sujeita ao regime de substituição tributária',
   'FE', 'E'),
  (1403, 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária',
   'DE', 'E'),
  (2403, 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária',
   'FE', 'E'),
  (1407, 'Compra de mercadoria para uso ou consumo cuja mercadoria está sujeita ao regime de substituição '
         'tributária', 'DE', 'E'),
  (2407, 'Compra de mercadoria para uso ou consumo cuja mercadoria está sujeita ao regime de substituição '
         'tributária', 'FE', 'E'),
  (1410, 'Devolução de venda de produção do estabelecimento em operação com produto sujeito ao regime de '
         'substituição tributária', 'DE', 'E'),
  (2410, 'Devolução de venda de produção do estabelecimento em operação com produto sujeito ao regime de '
         'substituição tributária', 'FE', 'E'),
  (1653, 'Compra de combustível ou lubrificante por consumidor ou usuário final', 'DE', 'E'),
  (2653, 'Compra de combustível ou lubrificante por consumidor ou usuário final', 'FE', 'E'),
  (1949, 'Outra entrada de mercadoria ou prestação de serviço não especificada', 'DE', 'E'),
  (2949, 'Outra entrada de mercadoria ou prestação de serviço não especificada', 'FE', 'E');

-- PIS/COFINS credit bases and types, and the ones each entry CFOP allows.
INSERT INTO xelpa_fis.base_credito_pis_cofins (codigo_credito, descricao) VALUES
  ('01', 'Aquisição de bens para revenda'),
  ('02', 'Aquisição de bens utilizados como insumo'),
  ('03', 'Aquisição de serviços utilizados como insumo'),
  ('09', 'Depreciação de bens do ativo imobilizado'),
  ('13', 'Outras operações com direito a crédito');
INSERT INTO xelpa_fis.tipo_credito_pis_cofins (codigo_credito, descricao) VALUES
  ('101', 'Crédito vinculado à receita tributada no mercado interno, alíquota básica');
INSERT INTO xelpa_fis.base_credito_cfop (codigo_base_credito, codigo_natureza_operacao)
SELECT CASE WHEN n.codigo_natureza_operacao % 1000 IN (102, 403) THEN '01'
            WHEN n.codigo_natureza_operacao % 1000 IN (101, 201, 401, 410) THEN '02'
            WHEN n.codigo_natureza_operacao % 1000 IN (352, 933) THEN '03'
            WHEN n.codigo_natureza_operacao % 1000 = 551 THEN '09' ELSE '13' END,
       n.codigo_natureza_operacao
  FROM xelpa_mat.natureza_operacao n;
INSERT INTO xelpa_fis.tipo_credito_cfop (codigo_tipo_credito, codigo_natureza_operacao)
SELECT '101', n.codigo_natureza_operacao FROM xelpa_mat.natureza_operacao n;
