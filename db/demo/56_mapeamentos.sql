-- What the purchase categories of the demo inbox's documents remember of earlier imports: the
-- suppliers' CFOP, ICMS, IPI and PIS/COFINS codes taken to the plant's entry codes, and the freight
-- item of a CT-e on purchases. With them a clerk imports each document of the inbox by giving the
-- entry date, the category and, for the suppliers whose products are not remembered yet, the
-- material of each item.

-- CFOP: a purchase for industrialisation or resale keeps its kind (5101 gives 1101, 6101 gives
-- 2101), a consumable is taken into use and consumption (1556/2556, fuel 1653), freight is taken
-- on the CT-e's own kind (1352/2352).
INSERT INTO xelpa_mat.depara_natureza_operacao
  (id_depara_natureza_operacao, sequencial_categoria_entrada, codigo_natureza_operacao_de,
   codigo_natureza_operacao_para)
SELECT 700000 + row_number() OVER (ORDER BY c.categoria, c.de), c.categoria, c.de, c.para
  FROM (VALUES (4, 5101, 1101), (4, 6101, 2101), (4, 5102, 1102), (4, 6102, 2102),
               (5, 5101, 1101), (5, 6101, 2101), (5, 5102, 1102), (5, 6102, 2102),
               (6, 5101, 1556), (6, 6101, 2556), (6, 5102, 1556), (6, 6102, 2556), (6, 5656, 1653), (6, 6656, 2653),
               (15, 5101, 1556), (15, 6101, 2556), (15, 5102, 1556), (15, 6102, 2556),
               (9, 5353, 1352), (9, 6353, 2352)) AS c (categoria, de, para);

-- ICMS: the supplier's situation is the plant's (an NF-e gives origin and CST, a CT-e the CST).
INSERT INTO xelpa_mat.depara_situacao_tributaria
  (id_depara_st, sequencial_categoria_entrada, codigo_st_de, codigo_st_para)
SELECT 700000 + row_number() OVER (ORDER BY c.categoria, d.de), c.categoria, d.de, d.para
  FROM (VALUES (4), (5), (6), (15)) AS c (categoria)
 CROSS JOIN (VALUES ('000', '000'), ('020', '020'), ('040', '040'), ('041', '041'), ('060', '060'),
                    ('090', '090')) AS d (de, para)
UNION ALL
SELECT 700100 + row_number() OVER (ORDER BY d.de), 9, d.de, d.para
  FROM (VALUES ('00', '000'), ('20', '020'), ('40', '040'), ('90', '090')) AS d (de, para);

-- IPI: an exit's situation becomes the entry's (53 not taxed gives 03); an item without IPI,
-- remembered under 049, is not taxed either.
INSERT INTO xelpa_mat.depara_situacao_tributaria_ipi
  (id_depara_st_ipi, sequencial_categoria_entrada, codigo_situacao_ipi_de, codigo_situacao_ipi_para)
SELECT 700000 + row_number() OVER (ORDER BY c.categoria, d.de), c.categoria, d.de, d.para
  FROM (VALUES (4), (5), (6), (9), (15)) AS c (categoria)
 CROSS JOIN (VALUES ('050', '00'), ('052', '02'), ('053', '03'), ('054', '04'), ('055', '05'),
                    ('099', '49'), ('049', '03')) AS d (de, para);

-- PIS/COFINS: taxed purchases give the credit of a non-cumulative company (01 gives 50);
-- the others are taken without credit.
INSERT INTO xelpa_mat.depara_st_pis_cofins
  (id_depara_st_pis_cofins, sequencial_categoria_entrada, codigo_st_pis_cofins_de, codigo_st_pis_cofins_para)
SELECT 700000 + row_number() OVER (ORDER BY c.categoria, d.de), c.categoria, d.de, d.para
  FROM (VALUES (4), (5), (6), (9), (15)) AS c (categoria)
 CROSS JOIN (VALUES ('01', '50'), ('02', '50'), ('04', '70'), ('06', '73'), ('07', '71'), ('08', '74'),
                    ('09', '72'), ('49', '98')) AS d (de, para);

-- The freight item of a CT-e on purchases: the freight material, ICMS credited at the CT-e's rate,
-- IPI not taxed, PIS/COFINS with credit.
INSERT INTO xelpa_mat.parametro_import_xml_cte
  (id_parametro_import_xml_cte, sequencial_categoria_entrada, material_descricao_de, codigo_material, unidade_medida,
   cst_icms, aliquota_icms, cst_ipi, aliquota_ipi, cst_pis_cofins, aliquota_pis, aliquota_cofins)
VALUES (700109, 9, 'FRETE', 6003, 'SV', '000', 12, '03', 0, '50', 1.65, 7.6);
