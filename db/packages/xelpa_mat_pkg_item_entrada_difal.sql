-- Inbound items: the differential rate (DIFAL) of an item and of a CT-e.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_item_entrada;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_item_entrada TO xelpa_user;

-- Base of the differential, to cents (halves away from zero). A base released for typing stays as
-- typed. Single base ('U'): the goods value. Double base (any other method): the goods value net
-- of the origin state's ICMS, grossed up by the internal rate ("por dentro"); an internal rate of
-- 100 % or more has no such base and gives the goods value.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.calcula_base_dif_aliquota(
  p_forma_calculo_difal varchar, p_valor_mercadoria numeric, p_diferencial_aliquota numeric,
  p_aliquota_estado_origem numeric, p_aliquota_icms_interno numeric, p_libera_base_dif_aliquota numeric,
  p_base_diferencial_aliquota numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE
AS $$
  SELECT CASE
           WHEN coalesce(p_libera_base_dif_aliquota, 0) = 1 THEN coalesce(p_base_diferencial_aliquota, 0)
           WHEN coalesce(p_forma_calculo_difal, '') = 'U' OR coalesce(p_aliquota_icms_interno, 0) >= 100
             THEN round(coalesce(p_valor_mercadoria, 0), 2)
           ELSE round((coalesce(p_valor_mercadoria, 0)
                       - coalesce(p_valor_mercadoria, 0) * coalesce(p_aliquota_estado_origem, 0) / 100)
                      / (1 - coalesce(p_aliquota_icms_interno, 0) / 100), 2)
         END;
$$;

-- Value of the differential over its base, to cents, never below 0. Single base: base x the
-- differential rate. Double base: the internal ICMS of the base less the origin state's ICMS of
-- the goods value.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.calcula_valor_dif_aliquota(
  p_forma_calculo_difal varchar, p_valor_mercadoria numeric, p_base_diferencial_aliquota numeric,
  p_diferencial_aliquota numeric, p_aliquota_icms_interno numeric, p_aliquota_estado_origem numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE
AS $$
  SELECT greatest(0, CASE
           WHEN coalesce(p_forma_calculo_difal, '') = 'U'
             THEN round(coalesce(p_base_diferencial_aliquota, 0) * coalesce(p_diferencial_aliquota, 0) / 100, 2)
           ELSE round(coalesce(p_base_diferencial_aliquota, 0) * coalesce(p_aliquota_icms_interno, 0) / 100
                      - coalesce(p_valor_mercadoria, 0) * coalesce(p_aliquota_estado_origem, 0) / 100, 2)
         END);
$$;

-- 1 when a transport document (CT-e) carries a differential: its service starts and ends in two
-- different states of the country; 0 otherwise, and for an unknown invoice.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_item_entrada.calcula_difal_cte(p_sequencial_nota_entrada numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT coalesce((SELECT CASE
                            WHEN coalesce(n.uf, '') NOT IN ('', 'EX')
                                 AND coalesce(n.uf_destino, '') NOT IN ('', 'EX')
                                 AND n.uf <> n.uf_destino THEN 1
                            ELSE 0
                          END
                     FROM xelpa_mat.nota_entrada n
                    WHERE n.sequencial_nota_entrada = p_sequencial_nota_entrada), 0)::numeric;
$$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_mat_pkg_item_entrada TO xelpa_user;
