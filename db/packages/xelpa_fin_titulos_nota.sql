-- The payables an inbound invoice raises from its editor.

-- The number of the invoice's next payable: the invoice number, "-" and the invoice's complement
-- number when it has one, then, when the company sets a complement of payable numbers
-- (PARAMETRO_MATERIAIS.COMPLEMENTO_TITULO), that text and the payable's order among the invoice's
-- payables (1 for the first).
CREATE OR REPLACE FUNCTION xelpa_fin.complemento_titulo(p_sequencial_nota_entrada numeric,
                                                        p_complemento_titulo varchar,
                                                        p_numero_complemento numeric,
                                                        OUT p_complemento_titulo_numero varchar)
LANGUAGE sql STABLE
AS $$
  SELECT n.nota_entrada::text
         || CASE WHEN coalesce(p_numero_complemento, 0) > 0 THEN '-' || p_numero_complemento::text ELSE '' END
         || CASE WHEN nullif(btrim(p_complemento_titulo), '') IS NULL THEN ''
                 ELSE btrim(p_complemento_titulo)
                      || ((SELECT count(*) FROM xelpa_fin.titulo_pagar t
                            WHERE t.sequencial_nota_entrada = n.sequencial_nota_entrada) + 1)::text
            END
    FROM xelpa_mat.nota_entrada n
   WHERE n.sequencial_nota_entrada = p_sequencial_nota_entrada;
$$;

-- After a payable of the invoice was deleted: the invoice's withheld-tax payables of that company
-- (of that tax row when one is given) fall due with the invoice's earliest own payable that is left;
-- they stay as they are when none is left.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.atualizaimpostotitulodatapgto(p_sequencial_nota_entrada numeric,
                                                                                    p_seq_tributacao_entrada numeric,
                                                                                    p_codigo_empresa numeric)
RETURNS void
LANGUAGE sql
AS $$
  UPDATE xelpa_fin.titulo_pagar t
     SET data_vencimento = v.data_vencimento
    FROM (SELECT min(p.data_vencimento) AS data_vencimento
            FROM xelpa_fin.titulo_pagar p
           WHERE p.sequencial_nota_entrada = p_sequencial_nota_entrada
             AND p.sequencial_tributacao_entrada IS NULL
             AND p.data_baixa IS NULL) v
   WHERE t.sequencial_nota_entrada = p_sequencial_nota_entrada
     AND t.sequencial_tributacao_entrada IS NOT NULL
     AND (p_seq_tributacao_entrada IS NULL OR t.sequencial_tributacao_entrada = p_seq_tributacao_entrada)
     AND t.codigo_empresa = p_codigo_empresa
     AND t.data_baixa IS NULL
     AND v.data_vencimento IS NOT NULL
     AND t.data_vencimento IS DISTINCT FROM v.data_vencimento;
$$;

GRANT EXECUTE ON FUNCTION
  xelpa_fin.complemento_titulo(numeric, varchar, numeric),
  xelpa_fin_pkg_titulo_pagar.atualizaimpostotitulodatapgto(numeric, numeric, numeric)
  TO xelpa_user;
