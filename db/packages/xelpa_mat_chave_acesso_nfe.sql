-- The 44-digit access key of an invoice's NF-e: of an inbound invoice for p_tipo 'E' (and 'EG', the
-- inbound invoice of a cattle settlement), of an outbound one for 'S'. The key the invoice holds
-- when it holds a whole one; otherwise the key made from the invoice: the company's state
-- code, the issue's year and month (YYMM), the company's CNPJ, the model (the category's, else 55),
-- the series (3 digits), the number (9), the emission type 1, the invoice's key as the 8-digit
-- numeric code, and the check digit (modulo 11 over weights 2 to 9 from the right; a remainder of
-- 0 or 1 gives 0). Null for an unknown invoice or another kind.
CREATE OR REPLACE FUNCTION xelpa_mat.chave_acesso_nfe(p_sequencial numeric, p_tipo varchar)
RETURNS varchar
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  v_chave varchar;
  v_soma  integer := 0;
  v_peso  integer := 2;
  v_resto integer;
BEGIN
  IF p_tipo IS DISTINCT FROM 'E' AND p_tipo IS DISTINCT FROM 'EG' AND p_tipo IS DISTINCT FROM 'S' THEN
    RETURN NULL;
  END IF;
  SELECT CASE WHEN n.chave_acesso_nfe ~ '^[0-9]{44}$' THEN n.chave_acesso_nfe ELSE
           lpad(coalesce(xelpa.codigo_uf_ibge(e.uf)::text, '0'), 2, '0') ||
           coalesce(to_char(n.data_emissao, 'YYMM'), '0000') ||
           lpad(coalesce(xelpa.so_numero(e.cgc), '0'), 14, '0') ||
           lpad(coalesce(xelpa.so_numero(n.codigo), '55'), 2, '0') ||
           lpad(coalesce(xelpa.so_numero(n.serie), '1'), 3, '0') ||
           lpad(coalesce(n.numero, 0)::text, 9, '0') || '1' ||
           lpad((n.sequencial % 100000000)::text, 8, '0') END
    INTO v_chave
    FROM (SELECT ne.sequencial_nota_entrada sequencial, ne.codigo_empresa, ne.data_emissao, ne.serie,
                 ne.nota_entrada numero, ne.chave_acesso_nfe, m.codigo
            FROM xelpa_mat.nota_entrada ne
            LEFT JOIN xelpa_mat.categoria_nota_entrada c
                   ON c.sequencial_categoria_entrada = ne.sequencial_categoria_entrada
            LEFT JOIN xelpa_fis.modelo_documento_efd m ON m.id_modelo_documento_efd = c.id_modelo_documento_efd
           WHERE p_tipo IN ('E', 'EG') AND ne.sequencial_nota_entrada = p_sequencial
          UNION ALL
          SELECT ns.sequencial_nota_saida, ns.codigo_empresa, ns.data_emissao, ns.serie, ns.nota_saida,
                 ns.chave_acesso_nfe, NULL
            FROM xelpa_mat.nota_saida ns
           WHERE p_tipo = 'S' AND ns.sequencial_nota_saida = p_sequencial) n
    JOIN xelpa_fis.empresa e ON e.codigo_empresa = n.codigo_empresa;
  IF v_chave IS NULL OR length(v_chave) = 44 THEN
    RETURN v_chave;
  END IF;
  FOR i IN REVERSE 43..1 LOOP
    v_soma := v_soma + substr(v_chave, i, 1)::integer * v_peso;
    v_peso := CASE WHEN v_peso = 9 THEN 2 ELSE v_peso + 1 END;
  END LOOP;
  v_resto := v_soma % 11;
  RETURN v_chave || CASE WHEN v_resto < 2 THEN 0 ELSE 11 - v_resto END;
END;
$$;

GRANT EXECUTE ON FUNCTION xelpa_mat.chave_acesso_nfe(numeric, varchar) TO xelpa_user;
