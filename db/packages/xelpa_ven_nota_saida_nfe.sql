-- The outbound invoice's figures that its NF-e text names, from its tax rows
-- (XELPA_FIS.TRIBUTACAO_SAIDA: tax type 1 ICMS, 3 PIS, 4 COFINS) and its items.

-- The operation natures of an outbound invoice: the names of its tax rows' distinct operation
-- codes (the code itself where the code has no name), in code order, joined by " / ".
CREATE OR REPLACE FUNCTION xelpa_ven.concatena_cfop_saida(p_sequencial numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT string_agg(coalesce(nullif(trim(n.nome), ''), c.codigo::text), ' / ' ORDER BY c.codigo)
    FROM (SELECT DISTINCT trunc(t.codigo_natureza_operacao) codigo
            FROM xelpa_fis.tributacao_saida t
           WHERE t.sequencial_nota_saida = p_sequencial
             AND t.codigo_natureza_operacao IS NOT NULL) c
    LEFT JOIN xelpa_mat.natureza_operacao n ON n.codigo_natureza_operacao = c.codigo;
$$;

-- The invoice's operation code: the highest of its tax rows, truncated; Null without any.
CREATE OR REPLACE FUNCTION xelpa_ven.codigo_natureza(p_sequencial numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT trunc(max(t.codigo_natureza_operacao))
    FROM xelpa_fis.tributacao_saida t
   WHERE t.sequencial_nota_saida = p_sequencial;
$$;

-- The ICMS base and value of an outbound invoice (its ICMS tax rows; Null without any).
CREATE OR REPLACE FUNCTION xelpa_fis.base_icms(p_sequencial numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT sum(t.base_calculo)
    FROM xelpa_fis.tributacao_saida t
   WHERE t.sequencial_nota_saida = p_sequencial AND t.codigo_tipo_imposto = 1;
$$;

CREATE OR REPLACE FUNCTION xelpa_fis.valor_icms(p_sequencial numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT sum(t.imposto_debitado)
    FROM xelpa_fis.tributacao_saida t
   WHERE t.sequencial_nota_saida = p_sequencial AND t.codigo_tipo_imposto = 1;
$$;

-- The ICMS ST base and value of an outbound invoice: the sums of its items' (0 without any).
CREATE OR REPLACE FUNCTION xelpa_fis.base_icms_substituicao(p_sequencial numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT coalesce((SELECT sum(i.base_calculo_icms_st) FROM xelpa_mat.item_nota_servico i
                    WHERE i.sequencial_nota_saida = p_sequencial), 0) +
         coalesce((SELECT sum(i.base_calculo_icms_st) FROM xelpa_ven.item_saida_produto i
                    WHERE i.sequencial_nota_saida = p_sequencial), 0);
$$;

CREATE OR REPLACE FUNCTION xelpa_fis.valor_icms_substituicao(p_sequencial numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT coalesce((SELECT sum(i.valor_icms_st) FROM xelpa_mat.item_nota_servico i
                    WHERE i.sequencial_nota_saida = p_sequencial), 0) +
         coalesce((SELECT sum(i.valor_icms_st) FROM xelpa_ven.item_saida_produto i
                    WHERE i.sequencial_nota_saida = p_sequencial), 0);
$$;

GRANT EXECUTE ON FUNCTION xelpa_ven.concatena_cfop_saida(numeric), xelpa_ven.codigo_natureza(numeric),
  xelpa_fis.base_icms(numeric), xelpa_fis.valor_icms(numeric), xelpa_fis.base_icms_substituicao(numeric),
  xelpa_fis.valor_icms_substituicao(numeric) TO xelpa_user;

-- An amount in Brazilian notation, thousands "." and decimals "," with two decimals ("1.234,50");
-- Null for Null.
CREATE OR REPLACE FUNCTION xelpa.valor_brasileiro(p_valor numeric)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$
  SELECT translate(to_char(round(p_valor, 2), 'FM999,999,999,999,990.00'), ',.', '.,');
$$;

GRANT EXECUTE ON FUNCTION xelpa.valor_brasileiro(numeric) TO xelpa_user;
