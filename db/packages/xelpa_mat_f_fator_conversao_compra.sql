-- The factor that turns a quantity of a material in a purchase unit into its stock unit: 1 for the
-- stock unit itself, else the material's conversion to that unit; Null when the material has no
-- such conversion (the caller then takes a stock quantity of 0).
CREATE OR REPLACE FUNCTION xelpa_mat.f_fator_conversao_compra(p_codigo_material numeric, p_unidade varchar)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT CASE
           WHEN EXISTS (SELECT 1 FROM xelpa_mat.material m
                         WHERE m.codigo_material = p_codigo_material AND m.codigo_unidade_medida = p_unidade)
           THEN 1
           ELSE (SELECT c.fator_conversao FROM xelpa_mat.conversao_unidade c
                  WHERE c.codigo_material = p_codigo_material AND c.unidade_medida_conversao = p_unidade)
         END;
$$;
