-- The console's CT-e page lists the company's own CT-e by their category: the demo's trip CT-e are
-- of an electronic category issued by this system (neither a manual document nor one issued
-- elsewhere), so the page ticks them for sending.
INSERT INTO xelpa_fis.categoria_cte (id_categoria_cte, documento_manual, documento_emitido_fora_sistema)
VALUES (920001, 0, 0);
UPDATE xelpa_fis.cte SET id_categoria_cte = 920001 WHERE id_cte IN (920201, 920202) AND id_categoria_cte IS NULL;
