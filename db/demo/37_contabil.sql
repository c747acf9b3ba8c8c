-- The plant's accounting: the chart of accounts of the head office (its branches post to it), the
-- commitments (one per postable expense or investment account, under the unified chart its code
-- is the account number), the cost objects, which of them each account and commitment takes, the
-- commitment and accounts of each material group, and the species of the payables.
INSERT INTO xelpa_ger.grupo_empenho (codigo_grupo_empenho, tipo) VALUES
  (1, 'D'), -- costs and expenses
  (2, 'I'), -- investments
  (3, 'R'); -- revenues

-- Accounts: CONTA is the number without dots, CLASSIFICACAO the dotted one; a synthetic account
-- has children, only the leaves are posted to. Stock accounts carry no commitment group.
INSERT INTO xelpa_fis.conta_contabil (codigo_conta_contabil, conta, classificacao, descricao, ativa,
                                      possui_centro_custo, codigo_empresa, codigo_grupo_empenho,
                                      codigo_conta_contabil_pai)
VALUES
  (1, '1', '1', 'ATIVO', 1, 0, 1, NULL, NULL),
  (2, '11', '1.1', 'ATIVO CIRCULANTE', 1, 0, 1, NULL, 1),
  (3, '114', '1.1.4', 'ESTOQUES', 1, 0, 1, NULL, 2),
  (4, '11401', '1.1.4.01', 'ESTOQUE DE MATÉRIA-PRIMA - GADO', 1, 0, 1, NULL, 3),
  (5, '11402', '1.1.4.02', 'ESTOQUE DE EMBALAGENS', 1, 0, 1, NULL, 3),
  (6, '11403', '1.1.4.03', 'ESTOQUE DE INSUMOS INDUSTRIAIS', 1, 0, 1, NULL, 3),
  (7, '11404', '1.1.4.04', 'ESTOQUE DE MATERIAL DE CONSUMO', 1, 0, 1, NULL, 3),
  (8, '11405', '1.1.4.05', 'ESTOQUE DE PEÇAS DE MANUTENÇÃO', 1, 0, 1, NULL, 3),
  (9, '11406', '1.1.4.06', 'ESTOQUE DE PRODUTOS ACABADOS', 1, 0, 1, NULL, 3),
  (10, '12', '1.2', 'ATIVO NÃO CIRCULANTE', 1, 0, 1, NULL, 1),
  (11, '123', '1.2.3', 'IMOBILIZADO', 1, 0, 1, NULL, 10),
  (12, '12301', '1.2.3.01', 'MÁQUINAS E EQUIPAMENTOS INDUSTRIAIS', 1, 1, 1, 2, 11),
  (13, '12302', '1.2.3.02', 'VEÍCULOS E EMPILHADEIRAS', 1, 1, 1, 2, 11),
  (20, '3', '3', 'CUSTOS E DESPESAS', 1, 0, 1, NULL, NULL),
  (21, '31', '3.1', 'CUSTO DOS PRODUTOS VENDIDOS', 1, 0, 1, NULL, 20),
  (22, '311', '3.1.1', 'CUSTO DE PRODUÇÃO', 1, 0, 1, NULL, 21),
  (23, '31101', '3.1.1.01', 'MATÉRIA-PRIMA - GADO PARA ABATE', 1, 1, 1, 1, 22),
  (24, '31102', '3.1.1.02', 'EMBALAGENS', 1, 1, 1, 1, 22),
  (25, '31103', '3.1.1.03', 'INGREDIENTES E CONDIMENTOS', 1, 1, 1, 1, 22),
  (26, '31104', '3.1.1.04', 'MATERIAL DE USO E CONSUMO - EPI', 1, 1, 1, 1, 22),
  (27, '31105', '3.1.1.05', 'COMBUSTÍVEIS E LENHA', 1, 1, 1, 1, 22),
  (28, '31106', '3.1.1.06', 'MANUTENÇÃO DE MÁQUINAS E INSTALAÇÕES', 1, 1, 1, 1, 22),
  (29, '31107', '3.1.1.07', 'SERVIÇOS DE LIMPEZA E HIGIENIZAÇÃO', 1, 1, 1, 1, 22),
  (30, '31108', '3.1.1.08', 'FRETES SOBRE COMPRAS', 1, 1, 1, 1, 22),
  (31, '31109', '3.1.1.09', 'TRANSPORTE DE PESSOAL', 1, 1, 1, 1, 22),
  (32, '31110', '3.1.1.10', 'PRODUTOS DE LIMPEZA E SANITIZAÇÃO', 1, 1, 1, 1, 22),
  (33, '32', '3.2', 'DESPESAS OPERACIONAIS', 1, 0, 1, NULL, 20),
  (34, '321', '3.2.1', 'DESPESAS ADMINISTRATIVAS', 1, 0, 1, NULL, 33),
  (35, '32101', '3.2.1.01', 'MATERIAL DE ESCRITÓRIO', 1, 1, 1, 1, 34),
  (40, '4', '4', 'RECEITAS', 1, 0, 1, NULL, NULL),
  (41, '41', '4.1', 'RECEITA OPERACIONAL', 1, 0, 1, NULL, 40),
  (42, '412', '4.1.2', 'DEDUÇÕES DA RECEITA', 1, 0, 1, NULL, 41),
  (43, '41201', '4.1.2.01', 'DEVOLUÇÕES DE VENDAS', 1, 1, 1, 1, 42);

-- One active commitment per account of a commitment group, under the account's number.
INSERT INTO xelpa_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, codigo_conta_contabil,
                               codigo_grupo_empenho)
SELECT c.conta::numeric, c.descricao, 1, '1', c.codigo_conta_contabil, c.codigo_grupo_empenho
  FROM xelpa_fis.conta_contabil c
 WHERE c.codigo_grupo_empenho IS NOT NULL;

INSERT INTO xelpa_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES
  (1, 'RECEPÇÃO E CURRAIS', 1), (2, 'ABATE', 1), (3, 'DESOSSA', 1), (4, 'INDUSTRIALIZADOS', 1),
  (5, 'EMBALAGEM E EXPEDIÇÃO', 1), (6, 'CÂMARAS FRIAS', 1), (7, 'HIGIENIZAÇÃO', 1), (8, 'CALDEIRA', 1),
  (9, 'MANUTENÇÃO INDUSTRIAL', 1), (10, 'LOGÍSTICA E FROTA', 1), (11, 'ADMINISTRAÇÃO', 1), (12, 'COMERCIAL', 1),
  (13, 'RECURSOS HUMANOS', 1), (14, 'GRAXARIA (DESATIVADA)', 0);

-- The cost objects each account takes, and the commitment-company-object-account combinations
-- (every company posts to the head office's accounts).
INSERT INTO xelpa_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo)
SELECT c.codigo_conta_contabil, o.objeto
  FROM xelpa_fis.conta_contabil c
  JOIN (VALUES ('12301', ARRAY[2, 3, 4, 6, 8]), ('12302', ARRAY[5, 10]), ('31101', ARRAY[1, 2]),
               ('31102', ARRAY[3, 4, 5]), ('31103', ARRAY[4]), ('31104', ARRAY[1, 2, 3, 4, 5, 6, 7]),
               ('31105', ARRAY[8, 10]), ('31106', ARRAY[2, 3, 6, 8, 9]), ('31107', ARRAY[7]),
               ('31108', ARRAY[1, 5, 10]), ('31109', ARRAY[13]), ('31110', ARRAY[7]), ('32101', ARRAY[11, 12, 13]),
               ('41201', ARRAY[12])) AS a (conta, objetos)
    ON a.conta = c.conta
 CROSS JOIN LATERAL unnest(a.objetos) AS o (objeto);

INSERT INTO xelpa_ger.empenho_conta (codigo_empenho, codigo_empresa, codigo_objeto_custo, codigo_conta_contabil)
SELECT e.codigo_empenho, f.codigo_empresa, o.codigo_objeto_custo, e.codigo_conta_contabil
  FROM xelpa_ger.empenho e
  JOIN xelpa_fis.conta_contabil_objeto_custo o ON o.codigo_conta_contabil = e.codigo_conta_contabil
 CROSS JOIN xelpa_fis.empresa f;

-- The demo user and the administrator may use every cost object.
INSERT INTO xelpa_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario)
SELECT o.codigo_objeto_custo, f.codigo_funcionario
  FROM xelpa_ger.objeto_custo o
 CROSS JOIN (VALUES (1), (2)) AS f (codigo_funcionario);

-- Material groups: the commitment of the group (assets, services and transport choose among
-- theirs), and the head office's stock account and expense account of a stock withdrawal (its
-- branches use the head office's).
UPDATE xelpa_mat.grupo g
   SET codigo_empenho = x.empenho, permite_todas_contas_consumo = 0
  FROM (VALUES (1, 1, 31101), (2, 1, 31102), (2, 2, 31102), (3, 1, 31103), (3, 2, 31110), (4, 1, 31104),
               (4, 2, 31105), (5, 1, NULL), (5, 2, 31106), (6, 1, NULL), (6, 2, NULL), (7, 1, 41201))
       AS x (codigo_familia, codigo_grupo, empenho)
 WHERE g.codigo_familia = x.codigo_familia AND g.codigo_grupo = x.codigo_grupo;

INSERT INTO xelpa_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho) VALUES
  (5, 1, 12301), (5, 1, 12302), (6, 1, 31106), (6, 1, 31107), (6, 2, 31108), (6, 2, 31109);

INSERT INTO xelpa_mat.grupo_conta_contabil (codigo_empresa, codigo_familia, codigo_grupo, conta_despesa_estoque,
                                            conta_estoque)
SELECT 1, x.codigo_familia, x.codigo_grupo, d.codigo_conta_contabil, s.codigo_conta_contabil
  FROM (VALUES (1, 1, '31101', '11401'), (2, 1, '31102', '11402'), (2, 2, '31102', '11402'),
               (3, 1, '31103', '11403'), (3, 2, '31110', '11403'), (4, 1, '31104', '11404'),
               (4, 2, '31105', '11404'), (5, 2, '31106', '11405'), (7, 1, '41201', '11406'))
       AS x (codigo_familia, codigo_grupo, despesa, estoque)
  JOIN xelpa_fis.conta_contabil d ON d.conta = x.despesa
  JOIN xelpa_fis.conta_contabil s ON s.conta = x.estoque;

-- Payable species; the invoices' payables are trade bills.
INSERT INTO xelpa_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao, necessita_aprovacao,
                                      id_tipo_alcada, obrigatorio_rateio_custo_pagar)
VALUES
  (1, 'DP', 'DUPLICATA', 0, NULL, 0),
  (2, 'BOL', 'BOLETO BANCÁRIO', 0, NULL, 0),
  (3, 'RPA', 'RECIBO DE PRODUTOR RURAL', 0, NULL, 0);
UPDATE xelpa_mat.parametro_materiais SET sequencial_especie_default = 1;

-- The invoices carry a cost distribution (the financial tab shows it) from the start of the demo's
-- records. The chart stays per company (PLANO_CONTAS_UNIFICADO unset); the commitments' codes are
-- their accounts' numbers all the same, so the unified chart finds them too.
UPDATE xelpa.config_xelpa SET data_sistema_custo_ne = DATE '2015-01-01';

-- Asset categories: machines depreciate over ten years, vehicles and forklifts over five.
INSERT INTO xelpa_fis.categoria (id_categoria, descricao, calcular_depreciacao, taxa_depreciacao, vida_util) VALUES
  (1, 'MÁQUINAS E EQUIPAMENTOS INDUSTRIAIS', 1, 10, 10),
  (2, 'VEÍCULOS E EMPILHADEIRAS', 1, 20, 5);
