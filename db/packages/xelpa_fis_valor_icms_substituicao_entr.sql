-- The ICMS ST value of an inbound invoice: the header's own when stored, else the sum of its
-- items' ST values (0 without any).
CREATE OR REPLACE FUNCTION xelpa_fis.valor_icms_substituicao_entr(p_sequencial numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(n.substituicao_icms,
                  (SELECT sum(i.valor_icms_st) FROM xelpa_mat.item_entrada i
                    WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada), 0)
    FROM xelpa_mat.nota_entrada n
   WHERE n.sequencial_nota_entrada = p_sequencial;
$$;

GRANT EXECUTE ON FUNCTION xelpa_fis.valor_icms_substituicao_entr(numeric) TO xelpa_user;
