-- The tax book of an inbound invoice (xelpa_mat.tributacao_entrada), generated from its items.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_tributacao_entrada;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_tributacao_entrada TO xelpa_user;

-- Replaces the generated rows (origem 'A', or Null) of each invoice of the list by one row per
-- tax, taxation kind, CFOP and rate of its items; manual rows ('M') stay. Taxes: 1 ICMS (kind of
-- the item's CST: 1 taxed, 2 exempt, 3 other; 5 the substitution; 4 the rate differential), 2 IPI,
-- 3 PIS, 4 COFINS (kind of their CSTs), 11 ISS. A taxed row carries the items' base and tax,
-- credited when the item credits that tax; an exempt or other row carries the items' total as its
-- base. Rows whose base and tax are both 0 are not written. One statement of each kind whatever the
-- number of invoices; runs in the caller's transaction.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_tributacao_entrada.gera_tributacao_notas(p_notas numeric[])
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  DELETE FROM xelpa_mat.tributacao_entrada
   WHERE sequencial_nota_entrada = ANY (p_notas) AND coalesce(origem, 'A') = 'A';

  INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,
         codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao, base_calculo, aliquota,
         imposto_creditado, reducao_base_icms, imposto_calculado, diferencial_aliquota, origem)
  SELECT nextval('xelpa_mat.sq_tributacao_entrada'), l.nota, l.imposto, l.tipo, l.cfop,
         sum(l.base), l.aliquota, sum(l.creditado), l.reducao, sum(l.calculado), l.difal, 'A'
    FROM (
      -- The items added up by everything a line of the book is keyed by (one pass; an invoice's
      -- items mostly share their codes and rates, so few groups)...
      SELECT g.nota, g.cfop, v.*
        FROM (
          SELECT i.sequencial_nota_entrada nota, i.codigo_natureza_operacao cfop,
                 k.icms, k.ipi, k.pis, k.cofins,
                 CASE WHEN k.icms = 1 THEN coalesce(i.icms, 0) ELSE 0 END icms_aliquota,
                 CASE WHEN k.icms = 1 THEN coalesce(i.reducao_icms, 0) ELSE 0 END icms_reducao,
                 coalesce(i.aliquota_icms_st, 0) st_aliquota, coalesce(i.aliquota_reducao_icms_st, 0) st_reducao,
                 i.diferencial_aliquota difal,
                 CASE WHEN k.ipi = 1 THEN coalesce(i.ipi, 0) ELSE 0 END ipi_aliquota,
                 CASE WHEN k.pis = 1 THEN coalesce(i.aliquota_percentual_pis, 0) ELSE 0 END pis_aliquota,
                 CASE WHEN k.cofins = 1 THEN coalesce(i.aliquota_percentual_cofins, 0) ELSE 0 END cofins_aliquota,
                 coalesce(i.aliquota_iss, 0) iss_aliquota,
                 sum(CASE WHEN k.icms = 1 THEN coalesce(i.base_calculo_icms, 0) ELSE coalesce(i.valor_total, 0) END) icms_base,
                 sum(CASE WHEN k.icms = 1 AND i.credita_icms = 1 THEN coalesce(i.valor_icms_nfe, 0) ELSE 0 END) icms_creditado,
                 sum(CASE WHEN k.icms = 1 THEN coalesce(i.valor_icms_nfe, 0) ELSE 0 END) icms_calculado,
                 count(*) FILTER (WHERE i.valor_icms_st > 0) st_itens,
                 sum(coalesce(i.base_calculo_icms_st, 0)) FILTER (WHERE i.valor_icms_st > 0) st_base,
                 sum(CASE WHEN i.credita_icms_st = 1 THEN i.valor_icms_st ELSE 0 END) FILTER (WHERE i.valor_icms_st > 0) st_creditado,
                 sum(i.valor_icms_st) FILTER (WHERE i.valor_icms_st > 0) st_calculado,
                 count(*) FILTER (WHERE i.valor_diferencial_aliquota > 0) difal_itens,
                 sum(coalesce(i.base_diferencial_aliquota, 0)) FILTER (WHERE i.valor_diferencial_aliquota > 0) difal_base,
                 sum(CASE WHEN i.credita_diferencial_aliquota = 1 THEN i.valor_diferencial_aliquota ELSE 0 END)
                   FILTER (WHERE i.valor_diferencial_aliquota > 0) difal_creditado,
                 sum(i.valor_diferencial_aliquota) FILTER (WHERE i.valor_diferencial_aliquota > 0) difal_calculado,
                 sum(CASE WHEN k.ipi = 1 THEN coalesce(i.base_calculo_ipi, 0) ELSE coalesce(i.valor_total, 0) END) ipi_base,
                 sum(CASE WHEN k.ipi = 1 AND i.credita_ipi = 1 THEN coalesce(i.valor_ipi_nfe, 0) ELSE 0 END) ipi_creditado,
                 sum(CASE WHEN k.ipi = 1 THEN coalesce(i.valor_ipi_nfe, 0) ELSE 0 END) ipi_calculado,
                 sum(CASE WHEN k.pis = 1 THEN coalesce(i.base_calculo_pis, 0) ELSE coalesce(i.valor_total, 0) END) pis_base,
                 sum(CASE WHEN k.pis = 1 AND i.credita_pis = 1 THEN coalesce(i.valor_pis_nfe, 0) ELSE 0 END) pis_creditado,
                 sum(CASE WHEN k.pis = 1 THEN coalesce(i.valor_pis_nfe, 0) ELSE 0 END) pis_calculado,
                 sum(CASE WHEN k.cofins = 1 THEN coalesce(i.base_calculo_cofins, 0) ELSE coalesce(i.valor_total, 0) END) cofins_base,
                 sum(CASE WHEN k.cofins = 1 AND i.credita_cofins = 1 THEN coalesce(i.valor_cofins_nfe, 0) ELSE 0 END) cofins_creditado,
                 sum(CASE WHEN k.cofins = 1 THEN coalesce(i.valor_cofins_nfe, 0) ELSE 0 END) cofins_calculado,
                 count(*) FILTER (WHERE i.valor_iss > 0 OR i.base_calculo_iss > 0) iss_itens,
                 sum(coalesce(i.base_calculo_iss, 0)) FILTER (WHERE i.valor_iss > 0 OR i.base_calculo_iss > 0) iss_base,
                 sum(coalesce(i.valor_iss, 0)) FILTER (WHERE i.valor_iss > 0 OR i.base_calculo_iss > 0) iss_valor
            FROM xelpa_mat.item_entrada i
            LEFT JOIN xelpa_fis.situacao_tributaria si ON si.codigo_situacao_tributaria = i.codigo_situacao_tributaria
            LEFT JOIN xelpa_fis.situacao_tributaria_ipi sp ON sp.codigo_situacao_ipi = i.situacao_tributaria_ipi
            LEFT JOIN xelpa_fis.situacao_tributaria_pis_cofins sq ON sq.codigo_situacao_pis_cofins = i.situacao_tributaria_pis
            LEFT JOIN xelpa_fis.situacao_tributaria_pis_cofins sc
                   ON sc.codigo_situacao_pis_cofins = i.situacao_tributaria_cofins
            -- the kind of each tax: its CST's, 'other' (3) when it has none
            CROSS JOIN LATERAL (
              SELECT CASE WHEN si.codigo_tipo_tributacao IN (1, 2, 3) THEN si.codigo_tipo_tributacao ELSE 3 END icms,
                     CASE WHEN sp.codigo_tipo_tributacao IN (1, 2, 3) THEN sp.codigo_tipo_tributacao ELSE 3 END ipi,
                     CASE WHEN sq.codigo_tipo_tributacao IN (1, 2, 3) THEN sq.codigo_tipo_tributacao ELSE 3 END pis,
                     CASE WHEN sc.codigo_tipo_tributacao IN (1, 2, 3) THEN sc.codigo_tipo_tributacao ELSE 3 END cofins) k
           WHERE i.sequencial_nota_entrada = ANY (p_notas)
           GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
        ) g
        -- ...then each group's lines of the book
        CROSS JOIN LATERAL (VALUES
          (1, g.icms, true, g.icms_base, g.icms_aliquota, g.icms_creditado, g.icms_reducao, g.icms_calculado,
           NULL::numeric),
          (1, 5, g.st_itens > 0, g.st_base, g.st_aliquota, g.st_creditado, g.st_reducao, g.st_calculado, NULL),
          (1, 4, g.difal_itens > 0, g.difal_base, coalesce(g.difal, 0), g.difal_creditado, 0, g.difal_calculado,
           g.difal),
          (2, g.ipi, true, g.ipi_base, g.ipi_aliquota, g.ipi_creditado, 0, g.ipi_calculado, NULL),
          (3, g.pis, true, g.pis_base, g.pis_aliquota, g.pis_creditado, 0, g.pis_calculado, NULL),
          (4, g.cofins, true, g.cofins_base, g.cofins_aliquota, g.cofins_creditado, 0, g.cofins_calculado, NULL),
          (11, 1, g.iss_itens > 0, g.iss_base, g.iss_aliquota, g.iss_valor, 0, g.iss_valor, NULL)
        ) v (imposto, tipo, existe, base, aliquota, creditado, reducao, calculado, difal)
       WHERE v.existe
    ) l
   GROUP BY l.nota, l.imposto, l.tipo, l.cfop, l.aliquota, l.reducao, l.difal
  HAVING sum(l.base) <> 0 OR sum(l.calculado) <> 0
   ORDER BY l.nota, l.imposto, l.tipo, l.cfop, l.aliquota;
END;
$$;
GRANT EXECUTE ON FUNCTION xelpa_mat_pkg_tributacao_entrada.gera_tributacao_notas(numeric[]) TO xelpa_user;

-- The same for one invoice (PL/pgSQL: its call is planned once per session).
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item(p_sequencial_nota numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM xelpa_mat_pkg_tributacao_entrada.gera_tributacao_notas(ARRAY[p_sequencial_nota]);
END;
$$;
GRANT EXECUTE ON FUNCTION xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item(numeric) TO xelpa_user;
