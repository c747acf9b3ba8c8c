-- The invoice's observation on the payables it raised (origin 'M'): copied when the invoice is
-- closed, taken away again when it is reopened.
CREATE SCHEMA IF NOT EXISTS xelpa_fin_pkg_titulo_pagar;
GRANT USAGE ON SCHEMA xelpa_fin_pkg_titulo_pagar TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.concatena_itens_obs_titulo(p_sequencial_nota numeric)
RETURNS void LANGUAGE sql AS $$
  UPDATE xelpa_fin.titulo_pagar t
     SET observacao = n.observacoes
    FROM xelpa_mat.nota_entrada n
   WHERE n.sequencial_nota_entrada = p_sequencial_nota
     AND t.sequencial_nota_entrada = n.sequencial_nota_entrada
     AND t.origem = 'M'
     AND n.observacoes IS NOT NULL
$$;

CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.apagar_itens_obs_titulo(p_sequencial_nota numeric)
RETURNS void LANGUAGE sql AS $$
  UPDATE xelpa_fin.titulo_pagar t
     SET observacao = NULL
   WHERE t.sequencial_nota_entrada = p_sequencial_nota
     AND t.origem = 'M'
     AND t.observacao IS NOT NULL
$$;

GRANT EXECUTE ON FUNCTION xelpa_fin_pkg_titulo_pagar.concatena_itens_obs_titulo(numeric),
  xelpa_fin_pkg_titulo_pagar.apagar_itens_obs_titulo(numeric) TO xelpa_user;
