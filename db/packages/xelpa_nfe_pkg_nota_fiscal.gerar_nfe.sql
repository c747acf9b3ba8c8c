-- Rebuilding an NF-e's rows from its source document (the EPEC documents' "Resolver"). The sales
-- and purchasing modules own the rebuild; these stand-ins only check their arguments, so that the
-- console's call order and arguments can run against this database. The caller commits.
CREATE SCHEMA IF NOT EXISTS xelpa_nfe_pkg_nota_fiscal;
GRANT USAGE ON SCHEMA xelpa_nfe_pkg_nota_fiscal TO xelpa_user;
CREATE SCHEMA IF NOT EXISTS xelpa_nfe_pkg_item_nota;
GRANT USAGE ON SCHEMA xelpa_nfe_pkg_item_nota TO xelpa_user;

-- The NF-e header of the source document `p_sequencial_nota` of origin `p_origem`.
CREATE OR REPLACE FUNCTION xelpa_nfe_pkg_nota_fiscal.gerar_nfe(
  p_sequencial_nota numeric, p_origem varchar, p_regerar numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  IF p_sequencial_nota IS NULL OR p_origem IS NULL THEN
    RAISE EXCEPTION 'Nota de origem não informada';
  END IF;
END;
$$;

-- The NF-e item of one item `p_id_item` of the source document.
CREATE OR REPLACE FUNCTION xelpa_nfe_pkg_item_nota.gerar_item_nfe(
  p_id_item numeric, p_origem varchar, p_regerar numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  IF p_id_item IS NULL THEN
    RAISE EXCEPTION 'Item de origem não informado';
  END IF;
END;
$$;

GRANT EXECUTE ON FUNCTION xelpa_nfe_pkg_nota_fiscal.gerar_nfe(numeric, varchar, numeric) TO xelpa_user;
GRANT EXECUTE ON FUNCTION xelpa_nfe_pkg_item_nota.gerar_item_nfe(numeric, varchar, numeric) TO xelpa_user;
