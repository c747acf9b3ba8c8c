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
                THEN xelpa_mat.arredonda_par(p_desconto_nota * coalesce(sum(i.valor_total), 0) / p_total_produtos, 2)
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

-- Rounds to `casas` decimals with halves to the even neighbour.
CREATE OR REPLACE FUNCTION xelpa_mat.arredonda_par(p_valor numeric, p_casas integer)
RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE WHEN abs(v.x - trunc(v.x)) = 0.5
              THEN round((trunc(v.x) + CASE WHEN mod(trunc(v.x), 2) = 0 THEN 0 ELSE sign(v.x) END) / v.escala, p_casas)
              ELSE round(p_valor, p_casas) END
    FROM (SELECT p_valor * power(10::numeric, p_casas) x, power(10::numeric, p_casas) escala) v;
$$;
GRANT EXECUTE ON FUNCTION xelpa_mat.calcula_valor_unitario(numeric, numeric, numeric, numeric) TO xelpa_user;
GRANT EXECUTE ON FUNCTION xelpa_mat.calcula_valores_unitarios(numeric, numeric, numeric) TO xelpa_user;
GRANT EXECUTE ON FUNCTION xelpa_mat.arredonda_par(numeric, integer) TO xelpa_user;
