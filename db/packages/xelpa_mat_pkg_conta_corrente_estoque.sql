-- Stock quantities of the materials.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_conta_corrente_estoque;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_conta_corrente_estoque TO xelpa_user;

-- A quantity in the unit `p_unidade` expressed in the material's stock unit: as it is when the
-- unit is the stock unit (or not given), times the material's conversion factor for that unit
-- otherwise; 0 when the unit has no conversion.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_conta_corrente_estoque.quantidade_convertida(
    p_codigo_material numeric, p_quantidade numeric, p_unidade varchar)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN p_unidade IS NULL OR p_unidade = m.codigo_unidade_medida THEN coalesce(p_quantidade, 0)
              ELSE coalesce(p_quantidade, 0) * coalesce((SELECT c.fator_conversao FROM xelpa_mat.conversao_unidade c
                                                          WHERE c.codigo_material = p_codigo_material
                                                            AND c.unidade_medida_conversao = p_unidade), 0) END
    FROM (SELECT (SELECT codigo_unidade_medida FROM xelpa_mat.material WHERE codigo_material = p_codigo_material)
                   codigo_unidade_medida) m;
$$;
GRANT EXECUTE ON FUNCTION xelpa_mat_pkg_conta_corrente_estoque.quantidade_convertida(numeric, numeric, varchar)
  TO xelpa_user;
