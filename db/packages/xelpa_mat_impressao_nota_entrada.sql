-- Values the printed inbound invoice shows, each by the invoice's key.

-- The operation natures (CFOP) of the invoice's items, distinct, in order, joined by '/'.
CREATE OR REPLACE FUNCTION xelpa_mat.f_natureza_operacao(p_sequencial numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT string_agg(DISTINCT i.codigo_natureza_operacao::text, '/' ORDER BY i.codigo_natureza_operacao::text)
    FROM xelpa_mat.item_entrada i
   WHERE i.sequencial_nota_entrada = p_sequencial
     AND i.codigo_natureza_operacao IS NOT NULL;
$$;

-- The operation nature whose name the invoice prints: the one of its item of largest total
-- (the lowest item key among equals).
CREATE OR REPLACE FUNCTION xelpa_mat.natureza_devolucao(p_sequencial numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT i.codigo_natureza_operacao
    FROM xelpa_mat.item_entrada i
   WHERE i.sequencial_nota_entrada = p_sequencial
     AND i.codigo_natureza_operacao IS NOT NULL
   ORDER BY i.valor_total DESC NULLS LAST, i.sequencial_item_entrada
   LIMIT 1;
$$;

-- ICMS base, ICMS value and IPI value: the invoice's own when stored, else the sums of its items
-- (0 when it has none).
CREATE OR REPLACE FUNCTION xelpa_mat.f_base_icms(p_sequencial numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(n.base_icms,
                  (SELECT sum(i.base_calculo_icms) FROM xelpa_mat.item_entrada i
                    WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada), 0)
    FROM xelpa_mat.nota_entrada n
   WHERE n.sequencial_nota_entrada = p_sequencial;
$$;

CREATE OR REPLACE FUNCTION xelpa_mat.f_valor_icms(p_sequencial numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(n.valor_icms,
                  (SELECT sum(i.valor_icms_nfe) FROM xelpa_mat.item_entrada i
                    WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada), 0)
    FROM xelpa_mat.nota_entrada n
   WHERE n.sequencial_nota_entrada = p_sequencial;
$$;

CREATE OR REPLACE FUNCTION xelpa_mat.f_valor_ipi(p_sequencial numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(n.valor_ipi,
                  (SELECT sum(i.valor_ipi) FROM xelpa_mat.item_entrada i
                    WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada), 0)
    FROM xelpa_mat.nota_entrada n
   WHERE n.sequencial_nota_entrada = p_sequencial;
$$;
