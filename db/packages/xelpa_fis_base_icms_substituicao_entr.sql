-- The ICMS ST base of an inbound invoice: the sum of its items' ST bases (0 without any).
CREATE OR REPLACE FUNCTION xelpa_fis.base_icms_substituicao_entr(p_sequencial numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(sum(i.base_calculo_icms_st), 0)
    FROM xelpa_mat.item_entrada i
   WHERE i.sequencial_nota_entrada = p_sequencial;
$$;

GRANT EXECUTE ON FUNCTION xelpa_fis.base_icms_substituicao_entr(numeric) TO xelpa_user;
