-- The total value of each material's items of an invoice for its stock cost: goods total plus IPI,
-- freight, expenses and substitution ICMS, less the material's share of the header discount
-- (discount x its total / products total, rounded to cents, halves to even). The caller divides it
-- by the quantity. One pass over the invoice's items.
CREATE OR REPLACE FUNCTION xelpa_mat.calcula_valores_unitarios(p_sequencial_nota numeric, p_desconto_nota numeric,
                                                               p_total_produtos numeric)
RETURNS TABLE (codigo_material numeric, valor numeric)
LANGUAGE sql STABLE
AS $$
  SELECT i.codigo_material,
         coalesce(sum(i.valor_total), 0) + coalesce(sum(i.valor_ipi), 0) + coalesce(sum(i.valor_frete), 0)
         + coalesce(sum(i.despesas_acessorias), 0) + coalesce(sum(i.valor_icms_st), 0)
         - CASE WHEN coalesce(p_total_produtos, 0) > 0 AND coalesce(p_desconto_nota, 0) > 0
                THEN xelpa.arredonda_par(p_desconto_nota * coalesce(sum(i.valor_total), 0), 2, p_total_produtos)
                ELSE 0 END
    FROM xelpa_mat.item_entrada i
   WHERE i.sequencial_nota_entrada = p_sequencial_nota AND i.codigo_material IS NOT NULL
   GROUP BY i.codigo_material;
$$;

-- The same for one material (0 when the invoice has no item of it).
CREATE OR REPLACE FUNCTION xelpa_mat.calcula_valor_unitario(p_sequencial_nota numeric, p_codigo_material numeric,
                                                            p_desconto_nota numeric, p_total_produtos numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT coalesce((SELECT v.valor
                     FROM xelpa_mat.calcula_valores_unitarios(p_sequencial_nota, p_desconto_nota, p_total_produtos) v
                    WHERE v.codigo_material = p_codigo_material), 0);
$$;

GRANT EXECUTE ON FUNCTION xelpa_mat.calcula_valor_unitario(numeric, numeric, numeric, numeric) TO xelpa_user;
GRANT EXECUTE ON FUNCTION xelpa_mat.calcula_valores_unitarios(numeric, numeric, numeric) TO xelpa_user;
