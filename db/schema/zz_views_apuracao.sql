-- Invoice items as the ICMS/IPI and PIS/COFINS books see them: the items of the invoices that
-- count in the books (closed ones); the book's item id is the invoice item's key. Read by the check
-- that keeps an invoice of a closed assessment period from being reopened, and by the editor's item
-- list for the item's book values. Both read with the reader's rights (security_invoker), so the
-- company policy of the invoices applies through them.
--
-- An item's exempt and other values are its total, by the kind of its CST as the tax book takes it
-- (1 taxed, 2 exempt, 3 other; 'other' when the code has no kind). Its PIS/COFINS credit is its
-- base and value when its CST is taxed and the item credits the tax; the installation keeps no
-- apportionment of revenue between markets, so the whole credit is the domestic market's (MI) and
-- the non-taxed (NT) and export (EX) shares are 0. An item counts in the PIS/COFINS book when it
-- carries a PIS or COFINS rate (the item's own rates, or the asset credit's).
CREATE OR REPLACE VIEW xelpa_fis.v_nota_entrada_icms WITH (security_invoker = true) AS
SELECT ie.sequencial_item_entrada id_item_nota, ie.sequencial_nota_entrada, n.codigo_empresa, n.data_entrada,
       CAST(CASE WHEN k.icms = 2 THEN coalesce(ie.valor_total, 0) ELSE 0 END AS numeric(15,2)) valor_icms_isentas,
       CAST(CASE WHEN k.icms = 3 THEN coalesce(ie.valor_total, 0) ELSE 0 END AS numeric(15,2)) valor_icms_outras,
       CAST(CASE WHEN k.ipi = 2 THEN coalesce(ie.valor_total, 0) ELSE 0 END AS numeric(15,2)) valor_ipi_isentas,
       CAST(CASE WHEN k.ipi = 3 THEN coalesce(ie.valor_total, 0) ELSE 0 END AS numeric(15,2)) valor_ipi_outras
  FROM xelpa_mat.item_entrada ie
  JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = ie.sequencial_nota_entrada
  LEFT JOIN xelpa_fis.situacao_tributaria si ON si.codigo_situacao_tributaria = ie.codigo_situacao_tributaria
  LEFT JOIN xelpa_fis.situacao_tributaria_ipi sp ON sp.codigo_situacao_ipi = ie.situacao_tributaria_ipi
 CROSS JOIN LATERAL (
   SELECT CASE WHEN si.codigo_tipo_tributacao IN (1, 2, 3) THEN si.codigo_tipo_tributacao ELSE 3 END icms,
          CASE WHEN sp.codigo_tipo_tributacao IN (1, 2, 3) THEN sp.codigo_tipo_tributacao ELSE 3 END ipi) k
 WHERE n.situacao = 'F';

CREATE OR REPLACE VIEW xelpa_fis.v_nota_entrada_pis_cofins WITH (security_invoker = true) AS
SELECT ie.sequencial_item_entrada id_item_nota, ie.sequencial_nota_entrada, n.codigo_empresa, n.data_entrada,
       c.base_pis base_pis_mi, CAST(0 AS numeric(15,2)) base_pis_nt, CAST(0 AS numeric(15,2)) base_pis_ex,
       c.valor_pis valor_pis_mi, CAST(0 AS numeric(15,2)) valor_pis_nt, CAST(0 AS numeric(15,2)) valor_pis_ex,
       c.base_cofins base_cofins_mi, CAST(0 AS numeric(15,2)) base_cofins_nt,
       CAST(0 AS numeric(15,2)) base_cofins_ex,
       c.valor_cofins valor_cofins_mi, CAST(0 AS numeric(15,2)) valor_cofins_nt,
       CAST(0 AS numeric(15,2)) valor_cofins_ex,
       c.base_pis base_credito_pis, c.valor_pis valor_credito_pis,
       c.base_cofins base_credito_cofins, c.valor_cofins valor_credito_cofins
  FROM xelpa_mat.item_entrada ie
  JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = ie.sequencial_nota_entrada
  LEFT JOIN xelpa_fis.situacao_tributaria_pis_cofins sq ON sq.codigo_situacao_pis_cofins = ie.situacao_tributaria_pis
  LEFT JOIN xelpa_fis.situacao_tributaria_pis_cofins sc ON sc.codigo_situacao_pis_cofins = ie.situacao_tributaria_cofins
 CROSS JOIN LATERAL (
   SELECT CAST(CASE WHEN sq.codigo_tipo_tributacao = 1 AND ie.credita_pis = 1
                    THEN coalesce(ie.base_calculo_pis, 0) ELSE 0 END AS numeric(15,2)) base_pis,
          CAST(CASE WHEN sq.codigo_tipo_tributacao = 1 AND ie.credita_pis = 1
                    THEN coalesce(ie.valor_pis_nfe, 0) ELSE 0 END AS numeric(15,2)) valor_pis,
          CAST(CASE WHEN sc.codigo_tipo_tributacao = 1 AND ie.credita_cofins = 1
                    THEN coalesce(ie.base_calculo_cofins, 0) ELSE 0 END AS numeric(15,2)) base_cofins,
          CAST(CASE WHEN sc.codigo_tipo_tributacao = 1 AND ie.credita_cofins = 1
                    THEN coalesce(ie.valor_cofins_nfe, 0) ELSE 0 END AS numeric(15,2)) valor_cofins) c
 WHERE n.situacao = 'F'
   AND (COALESCE(ie.aliquota_percentual_pis, 0) <> 0 OR COALESCE(ie.aliquota_percentual_cofins, 0) <> 0
        OR COALESCE(ie.aliquota_pis, 0) <> 0 OR COALESCE(ie.aliquota_cofins, 0) <> 0);

GRANT SELECT ON xelpa_fis.v_nota_entrada_icms, xelpa_fis.v_nota_entrada_pis_cofins TO xelpa_user;
