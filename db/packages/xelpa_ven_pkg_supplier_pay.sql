-- The supplier-pay arrangement's routines that the console calls for the invoices of clients whose
-- credit runs through it. The sales module owns the arrangement's rules and its peer; these stand
-- in for them: revalidating, sending the invoicing and requesting the slips accept every invoice,
-- and cancelling the invoicing stamps the invoice's order as cancelled at the supplier, so that it is
-- cancelled there once.
CREATE SCHEMA IF NOT EXISTS xelpa_ven_pkg_supplier_pay;
GRANT USAGE ON SCHEMA xelpa_ven_pkg_supplier_pay TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_ven_pkg_supplier_pay.revalidarpreautorizacao(p_id_nota_fiscal numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT NULL::void WHERE p_id_nota_fiscal IS NOT NULL;
$$;

CREATE OR REPLACE FUNCTION xelpa_ven_pkg_supplier_pay.enviarfaturamento(p_id_nota_fiscal numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT NULL::void WHERE p_id_nota_fiscal IS NOT NULL;
$$;

CREATE OR REPLACE FUNCTION xelpa_ven_pkg_supplier_pay.solicitarboletos(p_id_nota_fiscal numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT NULL::void WHERE p_id_nota_fiscal IS NOT NULL;
$$;

CREATE OR REPLACE FUNCTION xelpa_ven_pkg_supplier_pay.cancelarfaturamento(p_id_nota_fiscal numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  UPDATE xelpa_ven.pedido p
     SET supplier_pay_data_cancelada = localtimestamp(0)
   WHERE p.sequencial_pedido IN (SELECT s.sequencial_pedido FROM xelpa_mat.nota_saida s
                                  WHERE s.id_nota_fiscal = p_id_nota_fiscal);
$$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_ven_pkg_supplier_pay TO xelpa_user;
