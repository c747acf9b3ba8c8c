-- Transfer orders between the company's plants: the boxes an imported invoice brings in. The
-- installation keeps no transfer orders yet, so an import has none to update; the routine is the
-- import's call point, run inside the import's transaction.
CREATE SCHEMA IF NOT EXISTS xelpa_pcp_pkg_ordem_transferencia;
GRANT USAGE ON SCHEMA xelpa_pcp_pkg_ordem_transferencia TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_pcp_pkg_ordem_transferencia.atualiza_qtde_cx_nota_entrada(
  p_sequencial_nota_entrada numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF p_sequencial_nota_entrada IS NULL THEN
    RAISE EXCEPTION 'Nota de entrada não informada';
  END IF;
END $$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_pcp_pkg_ordem_transferencia TO xelpa_user;
