-- The purchase unit of a material on an inbound invoice: the unit of the approved purchase-order
-- item of the material on an order the invoice delivers (the lowest item when there are several),
-- else the material's default conversion unit, else its stock unit. Null for an unknown material.
CREATE OR REPLACE FUNCTION xelpa_mat.f_unidade_compra("sequencial_nota_entrada#" numeric,
                                                      "codigo_material#" numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(
           (SELECT ic.codigo_unidade_medida
              FROM xelpa_mat.ordem_compra_entregue e
              JOIN xelpa_mat.item_compra ic
                ON ic.numero_ordem_compra = e.numero_ordem_compra AND ic.ano_ordem_compra = e.ano_ordem_compra
             WHERE e.sequencial_nota_entrada = "sequencial_nota_entrada#"
               AND ic.codigo_material = "codigo_material#" AND ic.aprovado = 1
               AND ic.codigo_unidade_medida IS NOT NULL
             ORDER BY ic.id_item_compra
             LIMIT 1),
           (SELECT c.unidade_medida_conversao
              FROM xelpa_mat.conversao_unidade c
             WHERE c.codigo_material = "codigo_material#" AND c.unidade_default = 1
             ORDER BY c.unidade_medida_conversao
             LIMIT 1),
           (SELECT m.codigo_unidade_medida FROM xelpa_mat.material m
             WHERE m.codigo_material = "codigo_material#"));
$$;
