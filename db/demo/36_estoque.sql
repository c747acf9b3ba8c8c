-- Stock rows: every demo company receives every demo material (the invoice generator draws any
-- category for any company), so each material is active in each company's storeroom.
INSERT INTO xelpa_mat.estoque (codigo_almoxarifado, codigo_material, ativo)
SELECT a.codigo_almoxarifado, m.codigo_material, 1
  FROM xelpa_mat.almoxarifado a
 CROSS JOIN xelpa_mat.material m
    ON CONFLICT DO NOTHING;
