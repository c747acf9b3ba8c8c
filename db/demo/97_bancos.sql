-- The banks of the payment modality pages, with the electronic-payment settings that make each one a
-- modality bank, a default bar-code type per bank (the published slip layout: issuing bank, currency,
-- general check digit, due-date factor, value and free field, in the bar code and in the typed line),
-- a second type for the banks whose free field carries portfolio and slip number, the statement
-- descriptions of two banks and the catalogue of financial products. A bank another file already
-- holds keeps its row; what it lacks of these settings is filled in.

INSERT INTO xelpa_fin.banco (codigo_banco, nome, home_page) VALUES
  (1, 'BANCO DO BRASIL S.A.', 'www.bb.com.br'),
  (33, 'BANCO SANTANDER (BRASIL) S.A.', 'www.santander.com.br'),
  (41, 'BANCO DO ESTADO DO RIO GRANDE DO SUL S.A.', 'www.banrisul.com.br'),
  (237, 'BANCO BRADESCO S.A.', 'www.bradesco.com.br'),
  (341, 'ITAÚ UNIBANCO S.A.', 'www.itau.com.br'),
  (356, 'BANCO REAL S.A.', NULL),
  (399, 'HSBC BANK BRASIL S.A.', NULL),
  (409, 'UNIBANCO - UNIÃO DE BANCOS BRASILEIROS S.A.', NULL),
  (422, 'BANCO SAFRA S.A.', 'www.safra.com.br'),
  (637, 'BANCO SOFISA S.A.', 'www.sofisa.com.br'),
  (745, 'BANCO CITIBANK S.A.', 'www.citibank.com.br'),
  (756, 'BANCO COOPERATIVO SICOOB S.A.', 'www.sicoob.com.br')
ON CONFLICT (codigo_banco) DO NOTHING;

UPDATE xelpa_fin.banco b
   SET home_page = coalesce(b.home_page, v.home_page),
       codigo_ispb = coalesce(b.codigo_ispb, v.ispb),
       banco_correspondente = coalesce(b.banco_correspondente, 0),
       remessa_pagamento_eletronico = coalesce(b.remessa_pagamento_eletronico, v.remessa),
       retorno_pagamento_eletronico = coalesce(b.retorno_pagamento_eletronico, v.retorno),
       leiaute_pagfor = coalesce(b.leiaute_pagfor, 'CNAB 240'),
       versao_leiaute_arquivo_pagfor = coalesce(b.versao_leiaute_arquivo_pagfor, v.versao),
       densidade_gravacao_pagfor = coalesce(b.densidade_gravacao_pagfor, '01600'),
       numero_inicial_remessa_pagfor = coalesce(b.numero_inicial_remessa_pagfor, 1),
       tipo_numeracao_boleto = coalesce(b.tipo_numeracao_boleto, 'B'),
       numero_documento_boleto = coalesce(b.numero_documento_boleto, 'T'),
       quantidade_cheques = coalesce(b.quantidade_cheques, 1),
       quantidade_linhas = coalesce(b.quantidade_linhas, 24),
       largura = coalesce(b.largura, 80),
       impressao_oitavos = coalesce(b.impressao_oitavos, 0),
       linha_valor = coalesce(b.linha_valor, 2), coluna_valor = coalesce(b.coluna_valor, 62),
       linha_extenso1 = coalesce(b.linha_extenso1, 5), coluna_extenso1 = coalesce(b.coluna_extenso1, 14),
       linha_extenso2 = coalesce(b.linha_extenso2, 7), coluna_extenso2 = coalesce(b.coluna_extenso2, 2),
       linha_nominal = coalesce(b.linha_nominal, 9), coluna_nominal = coalesce(b.coluna_nominal, 8),
       linha_data = coalesce(b.linha_data, 11), coluna_data = coalesce(b.coluna_data, 34),
       linha_ano = coalesce(b.linha_ano, 11), coluna_ano = coalesce(b.coluna_ano, 66),
       ano_quantidade_casas = coalesce(b.ano_quantidade_casas, 4),
       descricao_vencimento = coalesce(b.descricao_vencimento, 'BOM PARA '),
       coluna_valor_cheque2 = coalesce(b.coluna_valor_cheque2, 0),
       coluna_extenso1_cheque2 = coalesce(b.coluna_extenso1_cheque2, 0),
       coluna_extenso2_cheque2 = coalesce(b.coluna_extenso2_cheque2, 0),
       coluna_nominal_cheque2 = coalesce(b.coluna_nominal_cheque2, 0),
       coluna_data_cheque2 = coalesce(b.coluna_data_cheque2, 0),
       coluna_ano_cheque2 = coalesce(b.coluna_ano_cheque2, 0),
       coluna_valor_cheque3 = coalesce(b.coluna_valor_cheque3, 0),
       coluna_extenso1_cheque3 = coalesce(b.coluna_extenso1_cheque3, 0),
       coluna_extenso2_cheque3 = coalesce(b.coluna_extenso2_cheque3, 0),
       coluna_nominal_cheque3 = coalesce(b.coluna_nominal_cheque3, 0),
       coluna_data_cheque3 = coalesce(b.coluna_data_cheque3, 0),
       coluna_ano_cheque3 = coalesce(b.coluna_ano_cheque3, 0)
  FROM (VALUES
    (1, 'www.bb.com.br', '00000000', 'pagfor_bb', 'retorno_bb', '030'),
    (33, 'www.santander.com.br', '90400888', 'pagfor_santander', 'retorno_santander', '030'),
    (41, 'www.banrisul.com.br', '92702067', 'pagfor_banrisul', 'retorno_banrisul', '040'),
    (237, 'www.bradesco.com.br', '60746948', 'pagfor_bradesco', 'retorno_bradesco', '089'),
    (341, 'www.itau.com.br', '60701190', 'sispag_itau', 'retorno_itau', '040'),
    (356, NULL, '33066408', 'pagfor_real', 'retorno_real', '030'),
    (399, NULL, '01701201', 'pagfor_hsbc', 'retorno_hsbc', '020'),
    (409, NULL, '33700394', 'pagfor_unibanco', 'retorno_unibanco', '030'),
    (422, 'www.safra.com.br', '58160789', 'pagfor_safra', 'retorno_safra', '040'),
    (637, 'www.sofisa.com.br', '60889128', 'pagfor_sofisa', 'retorno_sofisa', '040'),
    (745, 'www.citibank.com.br', '33479023', 'pagfor_citibank', 'retorno_citibank', '030'),
    (756, 'www.sicoob.com.br', '02038232', 'pagfor_sicoob', 'retorno_sicoob', '081')
  ) AS v (codigo, home_page, ispb, remessa, retorno, versao)
 WHERE b.codigo_banco = v.codigo;

-- The types: the published layout as each bank's default, and the portfolio and slip number of the
-- free field where the bank's own layout puts them.
INSERT INTO xelpa_fin.tipo_codbar (id_tipo_codbar, codigo_banco, descricao, codigo_barra_padrao)
SELECT nextval('xelpa_fin.sq_tipo_codbar'), b.codigo_banco, t.descricao, t.padrao
  FROM xelpa_fin.banco b
 CROSS JOIN (VALUES ('BOLETO PADRÃO FEBRABAN', 1), ('CARTEIRA E NOSSO NÚMERO', 0)) AS t (descricao, padrao)
 WHERE b.codigo_banco IN (1, 33, 41, 237, 341, 356, 399, 409, 422, 637, 745, 756)
   AND (t.padrao = 1 OR b.codigo_banco IN (237, 341, 33))
   AND NOT EXISTS (SELECT 1 FROM xelpa_fin.tipo_codbar x
                    WHERE x.codigo_banco = b.codigo_banco AND x.descricao = t.descricao)
 ORDER BY b.codigo_banco, t.padrao DESC;

INSERT INTO xelpa_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, codigo_banco, tipo, ordem, descricao,
                                     nome_campo, posicao, tamanho)
SELECT nextval('xelpa_fin.sq_config_boleto'), t.id_tipo_codbar, t.codigo_banco, c.tipo, c.ordem, c.descricao,
       c.nome_campo, c.posicao, c.tamanho
  FROM xelpa_fin.tipo_codbar t
  JOIN (VALUES
    ('BOLETO PADRÃO FEBRABAN', NULL::numeric, 0, 1, 'Banco emissor', 'CODIGO_BANCO', 1, 3),
    ('BOLETO PADRÃO FEBRABAN', NULL, 0, 2, 'Moeda', 'MOEDA', 4, 1),
    ('BOLETO PADRÃO FEBRABAN', NULL, 0, 3, 'Dígito geral', 'DIGITO_CODIGO_BARRA', 5, 1),
    ('BOLETO PADRÃO FEBRABAN', NULL, 0, 4, 'Fator de vencimento', 'FATOR_VENCIMENTO', 6, 4),
    ('BOLETO PADRÃO FEBRABAN', NULL, 0, 5, 'Valor do documento', 'VALOR_DOCUMENTO', 10, 10),
    ('BOLETO PADRÃO FEBRABAN', NULL, 0, 6, 'Campo livre', 'CAMPO_LIVRE', 20, 25),
    ('BOLETO PADRÃO FEBRABAN', NULL, 1, 1, 'Banco emissor', 'CODIGO_BANCO', 1, 3),
    ('BOLETO PADRÃO FEBRABAN', NULL, 1, 2, 'Moeda', 'MOEDA', 4, 1),
    ('BOLETO PADRÃO FEBRABAN', NULL, 1, 3, 'Dígito geral', 'DIGITO_CODIGO_BARRA', 33, 1),
    ('BOLETO PADRÃO FEBRABAN', NULL, 1, 4, 'Fator de vencimento', 'FATOR_VENCIMENTO', 34, 4),
    ('BOLETO PADRÃO FEBRABAN', NULL, 1, 5, 'Valor do documento', 'VALOR_DOCUMENTO', 38, 10),
    ('CARTEIRA E NOSSO NÚMERO', 237, 0, 1, 'Carteira', 'CARTEIRA', 24, 2),
    ('CARTEIRA E NOSSO NÚMERO', 237, 0, 2, 'Nosso número', 'NOSSO_NUMERO', 26, 11),
    ('CARTEIRA E NOSSO NÚMERO', 341, 0, 1, 'Carteira', 'CARTEIRA', 20, 3),
    ('CARTEIRA E NOSSO NÚMERO', 341, 0, 2, 'Nosso número', 'NOSSO_NUMERO', 23, 8),
    ('CARTEIRA E NOSSO NÚMERO', 33, 0, 1, 'Nosso número', 'NOSSO_NUMERO', 28, 13),
    ('CARTEIRA E NOSSO NÚMERO', 33, 0, 2, 'Carteira', 'CARTEIRA', 42, 3)
  ) AS c (tipo_descricao, banco, tipo, ordem, descricao, nome_campo, posicao, tamanho)
    ON c.tipo_descricao = t.descricao AND (c.banco IS NULL OR c.banco = t.codigo_banco)
 WHERE t.codigo_banco IN (1, 33, 41, 237, 341, 356, 399, 409, 422, 637, 745, 756)
   AND NOT EXISTS (SELECT 1 FROM xelpa_fin.config_boleto x WHERE x.id_tipo_codbar = t.id_tipo_codbar)
 ORDER BY t.id_tipo_codbar, c.tipo, c.ordem;

-- Kinds of bank movement and the histories the statement descriptions name.
INSERT INTO xelpa_fin.especie_movimento (codigo_especie_movimento, tipo) VALUES (2, 'C')
ON CONFLICT (codigo_especie_movimento) DO NOTHING;
INSERT INTO xelpa_fin.historico_bancario (codigo_historico_bancario, descricao, codigo_especie_movimento) VALUES
  (101, 'DEPÓSITO EM CONTA', 2),
  (102, 'TRANSFERÊNCIA RECEBIDA', 2),
  (103, 'LIQUIDAÇÃO DE COBRANÇA', 2),
  (201, 'PAGAMENTO DE TÍTULO', 1),
  (202, 'TARIFA BANCÁRIA', 1),
  (203, 'TRANSFERÊNCIA ENVIADA', 1)
ON CONFLICT (codigo_historico_bancario) DO NOTHING;

INSERT INTO xelpa_fin.historico_conciliacao_extrato (id_histor_conciliacao_extrato, codigo_banco,
  historico_correspondente, forma_busca_hist_bancario, codigo_historico_bancario, codigo_historico_bancario_deb,
  atualiza_extrato)
SELECT nextval('xelpa_fin.sq_histor_conciliacao_extrato'), v.banco, v.texto, v.forma, v.credito, v.debito, v.atualiza
  FROM (VALUES
    (1, 'DEP DINHEIRO', 0, 101, NULL::numeric, 1),
    (1, 'TED RECEBIDA', 1, 102, NULL, 1),
    (1, 'PAGTO TITULO', 1, NULL, 201, 1),
    (1, 'TARIFA', 1, NULL, 202, 0),
    (237, 'LIQUIDACAO COBRANCA', 1, 103, NULL, 1),
    (237, 'TED ENVIADA', 1, NULL, 203, 1)
  ) AS v (banco, texto, forma, credito, debito, atualiza)
 WHERE NOT EXISTS (SELECT 1 FROM xelpa_fin.historico_conciliacao_extrato x
                    WHERE x.codigo_banco = v.banco AND x.historico_correspondente = v.texto);

INSERT INTO xelpa_fin.produto_financeiro (id_produto_financeiro, descricao) VALUES
  (1, 'CONTA GARANTIDA'),
  (2, 'CAPITAL DE GIRO'),
  (3, 'DESCONTO DE DUPLICATAS'),
  (4, 'APLICAÇÃO CDB'),
  (5, 'COBRANÇA REGISTRADA')
ON CONFLICT (id_produto_financeiro) DO NOTHING;
INSERT INTO xelpa_fin.banco_produto_financeiro (id_banco_produto_financeiro, id_produto_financeiro, codigo_banco)
SELECT nextval('xelpa_fin.sq_banco_produto_financeiro'), v.produto, v.banco
  FROM (VALUES (1, 1), (1, 3), (237, 2), (237, 5), (341, 4)) AS v (banco, produto)
 WHERE NOT EXISTS (SELECT 1 FROM xelpa_fin.banco_produto_financeiro x
                    WHERE x.codigo_banco = v.banco AND x.id_produto_financeiro = v.produto);
