-- Demo materials of a meat plant, by family and group: live cattle, packaging, industrial
-- supplies, consumables, fixed assets, maintenance parts, services taken, and the plant's own
-- products (which come back in sales returns).
INSERT INTO xelpa_mat.grupo (codigo_familia, codigo_grupo) VALUES
  (1, 1), (2, 1), (2, 2), (3, 1), (3, 2), (4, 1), (4, 2), (5, 1), (5, 2), (6, 1), (6, 2), (7, 1);

INSERT INTO xelpa_mat.material
  (codigo_material, nome, codigo_unidade_medida, situacao, codigo_almoxarifado, tipo_material, codigo_familia,
   codigo_grupo, destaca_ipi_base_calculo_icms, utiliza_lote_validade, aplicacao_direta)
VALUES
  (1001, 'BOI GORDO VIVO', 'KG', 'A', 1, 'M', 1, 1, 0, 'N', 0),
  (1002, 'VACA GORDA VIVA', 'KG', 'A', 1, 'M', 1, 1, 0, 'N', 0),
  (1003, 'NOVILHA GORDA VIVA', 'KG', 'A', 1, 'M', 1, 1, 0, 'N', 0),
  (2001, 'CAIXA DE PAPELÃO ONDULADO 60X40X20', 'UN', 'A', 1, 'M', 2, 1, 0, 'N', 0),
  (2002, 'FILME PVC ESTICÁVEL 38CM', 'RL', 'A', 1, 'M', 2, 2, 0, 'N', 0),
  (2003, 'SACO PLÁSTICO PARA VÁCUO 25X35', 'MIL', 'A', 1, 'M', 2, 2, 0, 'N', 0),
  (2004, 'ETIQUETA TÉRMICA 100X80', 'RL', 'A', 1, 'M', 2, 2, 0, 'N', 0),
  (3001, 'SAL REFINADO IODADO 25KG', 'SC', 'A', 1, 'M', 3, 1, 0, 'S', 0),
  (3002, 'CONDIMENTO PARA LINGUIÇA TOSCANA', 'KG', 'A', 1, 'M', 3, 1, 0, 'S', 0),
  (3003, 'DETERGENTE ALCALINO CLORADO 50L', 'GL', 'A', 1, 'M', 3, 2, 0, 'S', 0),
  (3004, 'SANITIZANTE ÁCIDO PERACÉTICO 50L', 'GL', 'A', 1, 'M', 3, 2, 0, 'S', 0),
  (4001, 'LUVA NITRÍLICA DESCARTÁVEL', 'CX', 'A', 1, 'C', 4, 1, 0, 'N', 1),
  (4002, 'BOTA DE PVC BRANCA CANO LONGO', 'PR', 'A', 1, 'C', 4, 1, 0, 'N', 1),
  (4003, 'AVENTAL DE PVC BRANCO', 'UN', 'A', 1, 'C', 4, 1, 0, 'N', 1),
  (4004, 'ÓLEO DIESEL S10', 'L', 'A', 1, 'C', 4, 2, 0, 'N', 1),
  (4005, 'LENHA DE EUCALIPTO', 'M3', 'A', 1, 'C', 4, 2, 0, 'N', 1),
  (5001, 'SERRA ELÉTRICA PARA CARCAÇA', 'UN', 'A', 1, 'P', 5, 1, 0, 'N', 0),
  (5002, 'EMPILHADEIRA ELÉTRICA 2,5T', 'UN', 'A', 1, 'P', 5, 1, 0, 'N', 0),
  (5101, 'ROLAMENTO 6205 2RS', 'UN', 'A', 1, 'C', 5, 2, 0, 'N', 1),
  (5102, 'CORREIA EM V A-42', 'UN', 'A', 1, 'C', 5, 2, 0, 'N', 1),
  (5103, 'LÂMINA PARA SERRA DE CARCAÇA', 'UN', 'A', 1, 'C', 5, 2, 0, 'N', 1),
  (6001, 'MANUTENÇÃO DE CÂMARA FRIA', 'SV', 'A', 1, 'S', 6, 1, 0, 'N', 1),
  (6002, 'SERVIÇO DE LIMPEZA INDUSTRIAL', 'SV', 'A', 1, 'S', 6, 1, 0, 'N', 1),
  (6003, 'FRETE SOBRE COMPRAS', 'SV', 'A', 1, 'S', 6, 2, 0, 'N', 1),
  (6004, 'TRANSPORTE DE FUNCIONÁRIOS', 'SV', 'A', 1, 'S', 6, 2, 0, 'N', 1),
  (7001, 'CARNE BOVINA DIANTEIRO CONGELADO', 'KG', 'A', 1, 'A', 7, 1, 0, 'S', 0),
  (7002, 'PICANHA BOVINA RESFRIADA', 'KG', 'A', 1, 'A', 7, 1, 0, 'S', 0),
  (7003, 'COSTELA BOVINA CONGELADA', 'KG', 'A', 1, 'A', 7, 1, 0, 'S', 0),
  (7004, 'LINGUIÇA TOSCANA', 'KG', 'A', 1, 'A', 7, 1, 0, 'S', 0);
