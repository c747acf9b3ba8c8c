-- Demo materials of a meat plant, by family and group: live cattle, packaging, industrial
-- supplies, consumables, fixed assets, maintenance parts, services taken, and the plant's own
-- products (which come back in sales returns). Every material is released (SITUACAO 'D'): the
-- importers take no other.
INSERT INTO xelpa_mat.grupo (codigo_familia, codigo_grupo) VALUES
  (1, 1), (2, 1), (2, 2), (3, 1), (3, 2), (4, 1), (4, 2), (5, 1), (5, 2), (6, 1), (6, 2), (7, 1);

INSERT INTO xelpa_mat.material
  (codigo_material, nome, codigo_unidade_medida, situacao, codigo_almoxarifado, tipo_material, codigo_familia,
   codigo_grupo, destaca_ipi_base_calculo_icms, utiliza_lote_validade, aplicacao_direta)
VALUES
  (1001, 'BOI GORDO VIVO', 'KG', 'D', 1, 'M', 1, 1, 0, 'N', 0),
  (1002, 'VACA GORDA VIVA', 'KG', 'D', 1, 'M', 1, 1, 0, 'N', 0),
  (1003, 'NOVILHA GORDA VIVA', 'KG', 'D', 1, 'M', 1, 1, 0, 'N', 0),
  (2001, 'CAIXA DE PAPELÃO ONDULADO 60X40X20', 'UN', 'D', 1, 'M', 2, 1, 0, 'N', 0),
  (2002, 'FILME PVC ESTICÁVEL 38CM', 'RL', 'D', 1, 'M', 2, 2, 0, 'N', 0),
  (2003, 'SACO PLÁSTICO PARA VÁCUO 25X35', 'MIL', 'D', 1, 'M', 2, 2, 0, 'N', 0),
  (2004, 'ETIQUETA TÉRMICA 100X80', 'RL', 'D', 1, 'M', 2, 2, 0, 'N', 0),
  (3001, 'SAL REFINADO IODADO 25KG', 'SC', 'D', 1, 'M', 3, 1, 0, 'S', 0),
  (3002, 'CONDIMENTO PARA LINGUIÇA TOSCANA', 'KG', 'D', 1, 'M', 3, 1, 0, 'S', 0),
  (3003, 'DETERGENTE ALCALINO CLORADO 50L', 'GL', 'D', 1, 'M', 3, 2, 0, 'S', 0),
  (3004, 'SANITIZANTE ÁCIDO PERACÉTICO 50L', 'GL', 'D', 1, 'M', 3, 2, 0, 'S', 0),
  (4001, 'LUVA NITRÍLICA DESCARTÁVEL', 'CX', 'D', 1, 'C', 4, 1, 0, 'N', 1),
  (4002, 'BOTA DE PVC BRANCA CANO LONGO', 'PR', 'D', 1, 'C', 4, 1, 0, 'N', 1),
  (4003, 'AVENTAL DE PVC BRANCO', 'UN', 'D', 1, 'C', 4, 1, 0, 'N', 1),
  (4004, 'ÓLEO DIESEL S10', 'L', 'D', 1, 'C', 4, 2, 0, 'N', 1),
  (4005, 'LENHA DE EUCALIPTO', 'M3', 'D', 1, 'C', 4, 2, 0, 'N', 1),
  (5001, 'SERRA ELÉTRICA PARA CARCAÇA', 'UN', 'D', 1, 'P', 5, 1, 0, 'N', 0),
  (5002, 'EMPILHADEIRA ELÉTRICA 2,5T', 'UN', 'D', 1, 'P', 5, 1, 0, 'N', 0),
  (5101, 'ROLAMENTO 6205 2RS', 'UN', 'D', 1, 'C', 5, 2, 0, 'N', 1),
  (5102, 'CORREIA EM V A-42', 'UN', 'D', 1, 'C', 5, 2, 0, 'N', 1),
  (5103, 'LÂMINA PARA SERRA DE CARCAÇA', 'UN', 'D', 1, 'C', 5, 2, 0, 'N', 1),
  (6001, 'MANUTENÇÃO DE CÂMARA FRIA', 'SV', 'D', 1, 'S', 6, 1, 0, 'N', 1),
  (6002, 'SERVIÇO DE LIMPEZA INDUSTRIAL', 'SV', 'D', 1, 'S', 6, 1, 0, 'N', 1),
  (6003, 'FRETE SOBRE COMPRAS', 'SV', 'D', 1, 'S', 6, 2, 0, 'N', 1),
  (6004, 'TRANSPORTE DE FUNCIONÁRIOS', 'SV', 'D', 1, 'S', 6, 2, 0, 'N', 1),
  (7001, 'CARNE BOVINA DIANTEIRO CONGELADO', 'KG', 'D', 1, 'A', 7, 1, 0, 'S', 0),
  (7002, 'PICANHA BOVINA RESFRIADA', 'KG', 'D', 1, 'A', 7, 1, 0, 'S', 0),
  (7003, 'COSTELA BOVINA CONGELADA', 'KG', 'D', 1, 'A', 7, 1, 0, 'S', 0),
  (7004, 'LINGUIÇA TOSCANA', 'KG', 'D', 1, 'A', 7, 1, 0, 'S', 0);

-- NCM of each material.
UPDATE xelpa_mat.material m
   SET id_classificacao_fiscal = c.id
  FROM (VALUES (1001, 1), (1002, 1), (1003, 1), (2001, 2), (2002, 3), (2003, 4), (2004, 5), (3001, 6), (3002, 7),
               (3003, 8), (3004, 9), (4001, 10), (4002, 11), (4003, 12), (4004, 13), (4005, 14), (5001, 15),
               (5002, 16), (5101, 17), (5102, 18), (5103, 19), (7001, 20), (7002, 21), (7003, 20), (7004, 22))
       AS c (codigo_material, id)
 WHERE m.codigo_material = c.codigo_material;

-- The units in which a material is bought or counted (the item's purchase-unit list):
-- FATOR_CONVERSAO turns a quantity in that unit into the stock unit. Every material is bought in
-- its stock unit, by default; corrugated boxes and seasoning by the thousand and by the 25 kg bag.
INSERT INTO xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao, unidade_default)
SELECT m.codigo_material, m.codigo_unidade_medida, 1, CASE WHEN m.codigo_material IN (2001, 3002) THEN 0 ELSE 1 END
  FROM xelpa_mat.material m;
INSERT INTO xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao, unidade_default)
VALUES
  (2001, 'MIL', 1000, 1),
  (2003, 'UN', 0.001, 0),
  (3001, 'KG', 0.04, 0),
  (3002, 'SC', 25, 1),
  (3003, 'L', 0.02, 0),
  (3004, 'L', 0.02, 0),
  (4001, 'UN', 0.01, 0),
  (4004, 'M3', 1000, 0),
  (7001, 'CX', 20, 0),
  (7003, 'CX', 20, 0);

-- Products of the materials weighed or kept by lot (live cattle, supplies with expiry dates, the
-- plant's own products that come back in returns), each in its material's unit and with its net
-- weight per unit: the lots of an item and the invoice's weights are counted through them.
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_produto, codigo_material, descricao, codigo_unidade_medida,
                               peso_liquido, peso_bruto, apuracao_quantidade_expedida, comestivel)
SELECT row_number() OVER (ORDER BY m.codigo_material), lpad(m.codigo_material::text, 6, '0'), m.codigo_material,
       m.nome, m.codigo_unidade_medida, p.peso, p.peso, 0, p.comestivel
  FROM xelpa_mat.material m
  JOIN (VALUES (1001, 1, 0), (1002, 1, 0), (1003, 1, 0), (3001, 25, 1), (3002, 1, 1), (3003, 50, 0), (3004, 50, 0),
               (7001, 1, 1), (7002, 1, 1), (7003, 1, 1), (7004, 1, 1)) AS p (codigo_material, peso, comestivel)
    ON p.codigo_material = m.codigo_material;

-- The cuts a frozen forequarter comes back as when a client returns it (the conference tab counts
-- them against the forequarter): kept by lot like the plant's other products, bought in no
-- invoice of their own.
INSERT INTO xelpa_mat.material
  (codigo_material, nome, codigo_unidade_medida, situacao, codigo_almoxarifado, tipo_material, codigo_familia,
   codigo_grupo, destaca_ipi_base_calculo_icms, utiliza_lote_validade, aplicacao_direta, id_classificacao_fiscal)
VALUES
  (7011, 'ACÉM BOVINO CONGELADO', 'KG', 'D', 1, 'A', 7, 1, 0, 'S', 0, 20),
  (7012, 'PALETA BOVINA CONGELADA', 'KG', 'D', 1, 'A', 7, 1, 0, 'S', 0, 20),
  (7013, 'PEITO BOVINO CONGELADO', 'KG', 'D', 1, 'A', 7, 1, 0, 'S', 0, 20);
INSERT INTO xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao, unidade_default)
VALUES (7011, 'KG', 1, 1), (7012, 'KG', 1, 1), (7013, 'KG', 1, 1);
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_produto, codigo_material, descricao, codigo_unidade_medida,
                               peso_liquido, peso_bruto, apuracao_quantidade_expedida, comestivel)
SELECT (SELECT max(sequencial_produto) FROM xelpa_ven.produto) + row_number() OVER (ORDER BY m.codigo_material),
       lpad(m.codigo_material::text, 6, '0'), m.codigo_material, m.nome, m.codigo_unidade_medida, 1, 1, 0, 1
  FROM xelpa_mat.material m
 WHERE m.codigo_material IN (7011, 7012, 7013);
