-- Tax situation codes of the demo: the ICMS CSTs (national origin, three digits: origin and
-- situation) and the Simples Nacional CSOSNs, the IPI and PIS/COFINS CSTs of entries and exits, and
-- the NCM of the demo materials. CODIGO_TIPO_TRIBUTACAO is the column of the tax book the code
-- falls in: 1 taxed, 2 exempt or not taxed, 3 other.
INSERT INTO xelpa_fis.situacao_tributaria
  (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao, diferimento, codigo_tipo_diferimento,
   substituicao_tributaria, codigo_tipo_reducao)
VALUES
  ('000', 'Tributada integralmente', 1, 0, NULL, 0, NULL),
  ('010', 'Tributada e com cobrança do ICMS por substituição tributária', 1, 0, NULL, 1, NULL),
  ('020', 'Com redução de base de cálculo', 1, 0, NULL, 0, 1),
  ('030', 'Isenta ou não tributada e com cobrança do ICMS por substituição tributária', 2, 0, NULL, 1, NULL),
  ('040', 'Isenta', 2, 0, NULL, 0, NULL),
  ('041', 'Não tributada', 2, 0, NULL, 0, NULL),
  ('050', 'Suspensão', 3, 0, NULL, 0, NULL),
  ('051', 'Diferimento', 3, 1, 1, 0, NULL),
  ('060', 'ICMS cobrado anteriormente por substituição tributária', 3, 0, NULL, 1, NULL),
  ('070', 'Com redução de base de cálculo e cobrança do ICMS por substituição tributária', 1, 0, NULL, 1, 1),
  ('090', 'Outras', 3, 0, NULL, 0, NULL),
  ('101', 'Simples Nacional - tributada com permissão de crédito', 1, 0, NULL, 0, NULL),
  ('102', 'Simples Nacional - tributada sem permissão de crédito', 3, 0, NULL, 0, NULL),
  ('103', 'Simples Nacional - isenção do ICMS para faixa de receita bruta', 2, 0, NULL, 0, NULL),
  ('201', 'Simples Nacional - com permissão de crédito e cobrança do ICMS por substituição tributária', 1, 0,
   NULL, 1, NULL),
  ('202', 'Simples Nacional - sem permissão de crédito e com cobrança do ICMS por substituição tributária', 3,
   0, NULL, 1, NULL),
  ('203', 'Simples Nacional - isenção para faixa de receita bruta e cobrança do ICMS por substituição '
          'tributária', 2, 0, NULL, 1, NULL),
  ('300', 'Simples Nacional - imune', 2, 0, NULL, 0, NULL),
  ('400', 'Simples Nacional - não tributada', 2, 0, NULL, 0, NULL),
  ('500', 'Simples Nacional - ICMS cobrado anteriormente por substituição tributária', 3, 0, NULL, 1, NULL),
  ('900', 'Simples Nacional - outros', 3, 0, NULL, 0, NULL);

INSERT INTO xelpa_fis.situacao_tributaria_ipi
  (codigo_situacao_ipi, descricao, operacao, codigo_tipo_tributacao, tributado_aliquota_zero)
VALUES
  ('00', 'Entrada com recuperação de crédito', 'E', 1, 0),
  ('01', 'Entrada tributada com alíquota zero', 'E', 1, 1),
  ('02', 'Entrada isenta', 'E', 2, 0),
  ('03', 'Entrada não-tributada', 'E', 2, 0),
  ('04', 'Entrada imune', 'E', 2, 0),
  ('05', 'Entrada com suspensão', 'E', 3, 0),
  ('49', 'Outras entradas', 'E', 3, 0),
  ('50', 'Saída tributada', 'S', 1, 0),
  ('51', 'Saída tributada com alíquota zero', 'S', 1, 1),
  ('52', 'Saída isenta', 'S', 2, 0),
  ('53', 'Saída não-tributada', 'S', 2, 0),
  ('54', 'Saída imune', 'S', 2, 0),
  ('55', 'Saída com suspensão', 'S', 3, 0),
  ('99', 'Outras saídas', 'S', 3, 0);

-- PIS/COFINS: exits 01 to 49, entries 50 to 99; the rates are the non-cumulative and cumulative
-- regimes' (the demo companies are non-cumulative). Acquisitions from natural persons may take
-- the codes without credit.
INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins
  (codigo_situacao_pis_cofins, descricao, operacao, codigo_tipo_tributacao, tributado_aliquota_zero,
   permite_pessoa_fisica, incide_custo_medio, aliq_pis_nao_cumulativo, aliq_pis_cumulativo,
   aliq_cofins_nao_cumulativo, aliq_cofins_cumulativo, possui_excecao_base_pis_cofins, deduz_icms_base_pis,
   deduz_icms_base_cofins, deduz_fecp_base_pis, deduz_fecp_base_cofins)
SELECT c.codigo, c.descricao, c.operacao, c.tipo, c.zero, c.pessoa_fisica, 0,
       CASE WHEN c.tipo = 1 AND c.zero = 0 THEN 1.65 ELSE 0 END,
       CASE WHEN c.tipo = 1 AND c.zero = 0 THEN 0.65 ELSE 0 END,
       CASE WHEN c.tipo = 1 AND c.zero = 0 THEN 7.6 ELSE 0 END, CASE WHEN c.tipo = 1 AND c.zero = 0 THEN 3 ELSE 0 END,
       0, 0, 0, 0, 0
  FROM (VALUES
    ('01', 'Operação tributável com alíquota básica', 'S', 1, 0, 1),
    ('02', 'Operação tributável com alíquota diferenciada', 'S', 1, 0, 1),
    ('04', 'Operação tributável monofásica - revenda a alíquota zero', 'S', 2, 1, 1),
    ('06', 'Operação tributável a alíquota zero', 'S', 2, 1, 1),
    ('07', 'Operação isenta da contribuição', 'S', 2, 0, 1),
    ('08', 'Operação sem incidência da contribuição', 'S', 2, 0, 1),
    ('09', 'Operação com suspensão da contribuição', 'S', 3, 0, 1),
    ('49', 'Outras operações de saída', 'S', 3, 0, 1),
    ('50', 'Operação com direito a crédito - vinculada exclusivamente a receita tributada no mercado interno',
     'E', 1, 0, 0),
    ('51', 'Operação com direito a crédito - vinculada exclusivamente a receita não tributada no mercado '
           'interno', 'E', 1, 0, 0),
    ('53', 'Operação com direito a crédito - vinculada a receitas tributadas e não-tributadas no mercado '
           'interno', 'E', 1, 0, 0),
    ('60', 'Crédito presumido - operação de aquisição vinculada exclusivamente a receita tributada no mercado '
           'interno', 'E', 1, 0, 1),
    ('70', 'Operação de aquisição sem direito a crédito', 'E', 3, 0, 1),
    ('71', 'Operação de aquisição com isenção', 'E', 2, 0, 1),
    ('72', 'Operação de aquisição com suspensão', 'E', 3, 0, 1),
    ('73', 'Operação de aquisição a alíquota zero', 'E', 2, 1, 1),
    ('74', 'Operação de aquisição sem incidência da contribuição', 'E', 2, 0, 1),
    ('75', 'Operação de aquisição por substituição tributária', 'E', 3, 0, 1),
    ('98', 'Outras operações de entrada', 'E', 3, 0, 1),
    ('99', 'Outras operações', 'E', 3, 0, 1)
  ) AS c (codigo, descricao, operacao, tipo, zero, pessoa_fisica);

-- NCM of the demo materials.
INSERT INTO xelpa_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, codigo_classificacao,
                                            possui_excecao_regra_difal, credito_presumido_pis_cofins)
VALUES
  (1, '01022990', '0102.29.90', 0, NULL), (2, '48191000', '4819.10.00', 0, NULL),
  (3, '39204390', '3920.43.90', 0, NULL), (4, '39232190', '3923.21.90', 0, NULL),
  (5, '48211000', '4821.10.00', 0, NULL), (6, '25010020', '2501.00.20', 0, NULL),
  (7, '21039021', '2103.90.21', 0, NULL), (8, '34022000', '3402.20.00', 0, NULL),
  (9, '38089419', '3808.94.19', 0, NULL), (10, '40151900', '4015.19.00', 0, NULL),
  (11, '64019200', '6401.92.00', 0, NULL), (12, '39262000', '3926.20.00', 0, NULL),
  (13, '27101921', '2710.19.21', 0, NULL), (14, '44011100', '4401.11.00', 0, NULL),
  (15, '84385000', '8438.50.00', 0, NULL), (16, '84271011', '8427.10.11', 0, NULL),
  (17, '84821010', '8482.10.10', 0, NULL), (18, '40103200', '4010.32.00', 0, NULL),
  (19, '82029990', '8202.99.90', 0, NULL), (20, '02022090', '0202.20.90', 0, NULL),
  (21, '02013000', '0201.30.00', 0, NULL), (22, '16010000', '1601.00.00', 0, NULL);
