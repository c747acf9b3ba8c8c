-- What the payment modality editor needs on the demo: the banks of its pages with their
-- electronic-payment settings (a bank already registered keeps what it has; only settings it
-- lacks are filled), the Banrisul, Safra, Sofisa and SICOOB lists, a bank account for the
-- first suppliers and modality rows on three open payables of closed invoices: a Bradesco CNAB 240
-- credit to account, a Banrisul PIX transfer and an Itaú slip.

INSERT INTO xelpa_fin.banco AS b (codigo_banco, nome, remessa_pagamento_eletronico, leiaute_pagfor) VALUES
  (1, 'BANCO DO BRASIL S.A.', 'REMESSA_BB', 'CNAB 240'),
  (33, 'BANCO SANTANDER (BRASIL) S.A.', 'REMESSA_SANTANDER', 'CNAB 240'),
  (41, 'BANCO DO ESTADO DO RIO GRANDE DO SUL S.A.', 'REMESSA_BANRISUL', 'CNAB 240'),
  (104, 'CAIXA ECONÔMICA FEDERAL', NULL, NULL),
  (237, 'BANCO BRADESCO S.A.', 'REMESSA_BRADESCO', 'CNAB 240'),
  (341, 'ITAÚ UNIBANCO S.A.', 'REMESSA_ITAU', 'CNAB 240'),
  (356, 'BANCO REAL S.A.', 'REMESSA_REAL', 'CNAB 240'),
  (399, 'HSBC BANK BRASIL S.A.', 'REMESSA_HSBC', 'CNAB 240'),
  (409, 'UNIBANCO S.A.', 'REMESSA_UNIBANCO', 'CNAB 240'),
  (422, 'BANCO SAFRA S.A.', 'REMESSA_SAFRA', 'CNAB 240'),
  (637, 'BANCO SOFISA S.A.', 'REMESSA_SOFISA', 'CNAB 240'),
  (745, 'BANCO CITIBANK S.A.', 'REMESSA_CITIBANK', 'CNAB 240'),
  (756, 'BANCO COOPERATIVO SICOOB S.A.', 'REMESSA_SICOOB', 'CNAB 240')
ON CONFLICT (codigo_banco) DO UPDATE
  SET remessa_pagamento_eletronico = coalesce(b.remessa_pagamento_eletronico, EXCLUDED.remessa_pagamento_eletronico),
      leiaute_pagfor = coalesce(b.leiaute_pagfor, EXCLUDED.leiaute_pagfor)
  WHERE EXCLUDED.remessa_pagamento_eletronico IS NOT NULL;

INSERT INTO xelpa_fin.descricao_modalidade_pagto (codigo_banco, modalidade_pagamento, descricao_modalidade, tipo) VALUES
  (41, '01', 'Crédito em Conta Corrente', 'CC'), (41, '03', 'DOC/TED', 'CC'), (41, '05', 'Crédito em Conta Poupança', 'CC'),
  (41, '10', 'OP à Disposição', 'CC'), (41, '11', 'Pagamento de Contas e Tributos com Código de Barras', 'CB'),
  (41, '16', 'Tributo - DARF Normal', 'TR'), (41, '17', 'Tributo - GPS', 'TR'), (41, '18', 'Tributo - DARF Simples', 'TR'),
  (41, '20', 'Pagamento com Autenticação', 'CC'), (41, '30', 'Liquidação de Títulos do Próprio Banco', 'TT'),
  (41, '31', 'Pagamento de Títulos de Outros Bancos', 'TT'), (41, '41', 'TED - Outra Titularidade', 'CC'),
  (41, '43', 'TED - Mesma Titularidade', 'CC'), (41, '45', 'Transferências via PIX', 'CC'),
  (422, 'CC', 'Crédito em Conta Corrente', 'CC'), (422, 'DOC', 'DOC', 'CC'), (422, 'TED', 'TED', 'CC'),
  (422, 'CHQ', 'Cheque', 'CC'), (422, 'COB', 'Cobrança', 'TT'), (422, 'CAB', 'Cobrança de outros bancos', 'TT'),
  (637, '01', 'Crédito em Conta Corrente', 'CC'), (637, '03', 'DOC/TED', 'CC'),
  (637, '11', 'Pagamento de Contas e Tributos com Código de Barras', 'CB'),
  (637, '30', 'Liquidação de Títulos do Próprio Banco', 'TT'), (637, '31', 'Pagamento de Títulos de Outros Bancos', 'TT'),
  (637, '45', 'Pix Transferência', 'PX'), (637, '47', 'Pix QR-CODE', 'PX'),
  (756, '01', 'Crédito em Conta Corrente', 'CC'), (756, '03', 'DOC/TED', 'CC'),
  (756, '11', 'Pagamento de Contas e Tributos com Código de Barras', 'CB'), (756, '16', 'Tributo - DARF Normal', 'TR'),
  (756, '30', 'Liquidação de Títulos do Próprio Banco', 'TT'), (756, '31', 'Pagamento de Títulos de Outros Bancos', 'TT'),
  (756, '41', 'TED - Outra Titularidade', 'CC'), (756, '43', 'TED - Mesma Titularidade', 'CC')
ON CONFLICT DO NOTHING;

INSERT INTO xelpa_fin.finalidade_doc_pagto (codigo_banco, finalidade_doc, descricao_finalidade_doc) VALUES
  (41, '20', 'Pagamento a Fornecedores'), (41, '22', 'Pagamento de Contas, Tributos e Impostos'),
  (41, '98', 'Pagamentos Diversos'), (637, '20', 'Pagamento a Fornecedores'), (756, '20', 'Pagamento a Fornecedores')
ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fin.comp_tipo_servico_pagto (codigo_banco, comp_tipo_servico, descricao_comp_tipo_servico) VALUES
  (41, '01', 'Crédito em Conta'), (41, '05', 'Pagamento de Tributos'), (756, '01', 'Crédito em Conta')
ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fin.finalidade_ted_pagto (codigo_banco, finalidade_ted, descricao_finalidade_ted) VALUES
  (41, '00005', 'Pagamento a Fornecedores'), (41, '00010', 'Crédito em Conta'), (756, '00005', 'Pagamento a Fornecedores')
ON CONFLICT DO NOTHING;

-- A bank account for the first three suppliers that have none.
UPDATE xelpa_mat.fornecedor f
   SET codigo_banco = 237, codigo_agencia = '3391', digito_agencia = '4',
       conta_corrente_fornecedor = '0012' || lpad(f.codigo_fornecedor::text, 4, '0'), digito_conta_corrente = '7',
       tipo_conta = '1'
 WHERE f.codigo_fornecedor IN (SELECT codigo_fornecedor FROM xelpa_mat.fornecedor
                                WHERE codigo_banco IS NULL ORDER BY codigo_fornecedor LIMIT 3);

-- The modality rows of three open payables of closed invoices.
INSERT INTO xelpa_fin.titulo_pagar_modalidade
  (id_titulo_pagar_modalidade, sequencial_titulo_pagar, valor, modalidade_pagamento, descricao_modalidade,
   codigo_banco_modalidade, codigo_banco_fornecedor, codigo_agencia_fornecedor, digito_agencia_fornecedor,
   conta_corrente_fornecedor, digito_conta_fornecedor, tipo_pessoa_favorecido, razao_social_favorecido,
   cnpj_cpf_favorecido, tipo_conta, codigo_compensacao, tipo_chave, chave_pix, valor_receita_bruta_acumulada,
   pagamento_fgts, valor_outras_entidades, codigo_indice)
SELECT nextval('xelpa_fin.sq_titulo_pagar_modalidade'), t.sequencial_titulo_pagar, t.valor,
       CASE t.k WHEN 1 THEN '01' WHEN 2 THEN '45' ELSE '31' END,
       CASE t.k WHEN 1 THEN E'Crédito em Conta Corrente\t' WHEN 2 THEN 'Transferências via PIX'
                ELSE 'PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS' END,
       CASE t.k WHEN 1 THEN 237 WHEN 2 THEN 41 ELSE 341 END,
       CASE t.k WHEN 2 THEN NULL ELSE coalesce(f.codigo_banco, 237) END,
       CASE t.k WHEN 2 THEN NULL ELSE coalesce(f.codigo_agencia, '3391') END,
       CASE t.k WHEN 2 THEN NULL ELSE coalesce(f.digito_agencia, '4') END,
       CASE t.k WHEN 2 THEN NULL ELSE coalesce(f.conta_corrente_fornecedor, '00120001') END,
       CASE t.k WHEN 2 THEN NULL ELSE coalesce(f.digito_conta_corrente, '7') END,
       coalesce(f.tipo_pessoa, 'J'), upper(f.razao_social), f.cgc, '1',
       CASE t.k WHEN 2 THEN '009' END, CASE t.k WHEN 2 THEN '03' END, CASE t.k WHEN 2 THEN f.cgc END,
       0, 0, 0, 1
  FROM (SELECT p.*, row_number() OVER (ORDER BY p.sequencial_titulo_pagar) k
          FROM xelpa_fin.titulo_pagar p
          JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = p.sequencial_nota_entrada AND n.situacao = 'F'
          JOIN xelpa_mat.fornecedor fo ON fo.codigo_fornecedor = p.codigo_fornecedor
         WHERE p.data_baixa IS NULL AND p.codigo_empresa = 1
           AND NOT EXISTS (SELECT 1 FROM xelpa_fin.pagamento_titulo g WHERE g.sequencial_titulo_pagar = p.sequencial_titulo_pagar)
         ORDER BY p.sequencial_titulo_pagar
         LIMIT 3) t
  JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = t.codigo_fornecedor;

-- The demo user may write a supplier's bank account and PIX key from a payment modality.
UPDATE xelpa_rh.funcionario SET permite_alterar_conta_fornecedor = 1 WHERE username = 'XELPA_DEMO';
