-- Invoice items as the ICMS/IPI and PIS/COFINS books see them: the items of the invoices that
-- count in the books (closed ones); the book's item id is the invoice item's key. Read by the check
-- that keeps an invoice of a closed assessment period from being reopened. Both read with the
-- reader's rights (security_invoker), so the company policy of the invoices applies through them.
CREATE OR REPLACE VIEW xelpa_fis.v_nota_entrada_icms WITH (security_invoker = true) AS
SELECT ie.sequencial_item_entrada id_item_nota, ie.sequencial_nota_entrada, n.codigo_empresa, n.data_entrada
  FROM xelpa_mat.item_entrada ie
  JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = ie.sequencial_nota_entrada
 WHERE n.situacao = 'F';

CREATE OR REPLACE VIEW xelpa_fis.v_nota_entrada_pis_cofins WITH (security_invoker = true) AS
SELECT ie.sequencial_item_entrada id_item_nota, ie.sequencial_nota_entrada, n.codigo_empresa, n.data_entrada
  FROM xelpa_mat.item_entrada ie
  JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = ie.sequencial_nota_entrada
 WHERE n.situacao = 'F'
   AND (COALESCE(ie.aliquota_pis, 0) <> 0 OR COALESCE(ie.aliquota_cofins, 0) <> 0);

GRANT SELECT ON xelpa_fis.v_nota_entrada_icms, xelpa_fis.v_nota_entrada_pis_cofins TO xelpa_user;
