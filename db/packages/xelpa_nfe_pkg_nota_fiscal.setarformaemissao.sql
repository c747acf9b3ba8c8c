-- Emission mode of the company's own NF-e.
CREATE SCHEMA IF NOT EXISTS xelpa_nfe_pkg_nota_fiscal;
GRANT USAGE ON SCHEMA xelpa_nfe_pkg_nota_fiscal TO xelpa_user;

-- Stores on one NF-e row the mode it goes out with (the tpEmis code: 1 Normal, 4 EPEC, 5 FS-DA,
-- 6 SVC-AN, 7 SVC-RS) and the contingency justification (Null in the normal mode). An unknown row
-- or a code outside the list raises. The caller commits.
CREATE OR REPLACE FUNCTION xelpa_nfe_pkg_nota_fiscal.setarformaemissao(
  p_id_nota numeric, p_forma_emissao numeric, p_justificativa varchar)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  IF p_forma_emissao IS NULL OR p_forma_emissao NOT IN (1, 3, 4, 5, 6, 7, 8) THEN
    RAISE EXCEPTION 'Forma de emissão inválida: %', p_forma_emissao;
  END IF;
  UPDATE xelpa_nfe.nota_fiscal
     SET forma_emissao = p_forma_emissao,
         justificativa_contingencia = CASE WHEN p_forma_emissao = 1 THEN NULL ELSE p_justificativa END
   WHERE id_nota_fiscal = p_id_nota;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Nota fiscal % não encontrada.', p_id_nota;
  END IF;
END;
$$;
GRANT EXECUTE ON FUNCTION xelpa_nfe_pkg_nota_fiscal.setarformaemissao(numeric, numeric, varchar) TO xelpa_user;
