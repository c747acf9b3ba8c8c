-- The database side of the NF-e states the console writes after the document manager's reply.
CREATE SCHEMA IF NOT EXISTS xelpa_nfe_pkg_nota_fiscal;
GRANT USAGE ON SCHEMA xelpa_nfe_pkg_nota_fiscal TO xelpa_user;

-- Marks one NF-e denied by the tax authority. An unknown row raises. The caller commits.
CREATE OR REPLACE FUNCTION xelpa_nfe_pkg_nota_fiscal.denegar_nfe_facade(p_id_nota numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  UPDATE xelpa_nfe.nota_fiscal SET situacao = 'G' WHERE id_nota_fiscal = p_id_nota;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Nota fiscal % não encontrada.', p_id_nota;
  END IF;
END;
$$;
GRANT EXECUTE ON FUNCTION xelpa_nfe_pkg_nota_fiscal.denegar_nfe_facade(numeric) TO xelpa_user;

-- The carrier rule checked before an NF-e goes to the manager; here only that the NF-e exists (the
-- plant's own carrier rules come with the carriers' settings). Writes nothing.
CREATE OR REPLACE FUNCTION xelpa_nfe_pkg_nota_fiscal.validaregratransportadora(p_id_nota numeric)
RETURNS void
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM xelpa_nfe.nota_fiscal n WHERE n.id_nota_fiscal = p_id_nota) THEN
    RAISE EXCEPTION 'Nota fiscal % não encontrada.', p_id_nota;
  END IF;
END;
$$;
GRANT EXECUTE ON FUNCTION xelpa_nfe_pkg_nota_fiscal.validaregratransportadora(numeric) TO xelpa_user;
