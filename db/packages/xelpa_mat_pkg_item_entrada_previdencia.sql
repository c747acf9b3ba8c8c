-- Item routines of inbound invoices: the social-security withholding of a service item.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_item_entrada;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_item_entrada TO xelpa_user;

-- The withholdings of an item: the principal is base x rate / 100; the additional for special
-- retirement is the sum of its three bases times their rates / 100. Each is rounded once to
-- cents, halves away from zero; a Null base or rate counts as 0. The two value arguments are
-- in and out: their incoming values are ignored.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.calcular_impostos_previdencia(
  p_prev_base_calculo numeric, p_prev_aliquota numeric, INOUT p_valor_principal numeric,
  p_prev_base_15_anos numeric, p_prev_aliquota_15_anos numeric,
  p_prev_base_20_anos numeric, p_prev_aliquota_20_anos numeric,
  p_prev_base_25_anos numeric, p_prev_aliquota_25_anos numeric, INOUT p_valor_adicional numeric)
LANGUAGE sql IMMUTABLE
AS $$
  SELECT round(coalesce(p_prev_base_calculo, 0) * coalesce(p_prev_aliquota, 0) / 100, 2),
         round((coalesce(p_prev_base_15_anos, 0) * coalesce(p_prev_aliquota_15_anos, 0)
              + coalesce(p_prev_base_20_anos, 0) * coalesce(p_prev_aliquota_20_anos, 0)
              + coalesce(p_prev_base_25_anos, 0) * coalesce(p_prev_aliquota_25_anos, 0)) / 100, 2);
$$;
