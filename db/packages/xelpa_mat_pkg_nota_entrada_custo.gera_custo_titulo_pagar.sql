-- The cost distribution of a payable from its invoice (XELPA_FIN.CUSTO_TITULO_PAGAR, origin 'N'):
-- the invoice's cost rows (XELPA_MAT.OBJETO_CUSTO_ITEM_ENTRADA) grouped by account and cost object,
-- each group's share of the payable's value one exact quotient rounded to cents, halves to even
-- (value x group / all groups), the last group (by account, then cost object) taking what the
-- others left so that the shares add up to the payable. The payable's earlier rows of origin 'N' are
-- replaced, so a second run writes the same; a payable that already has rows of another origin (an
-- advance title distributed on its own) keeps them and gets none. An invoice without cost rows (stock
-- items only) gives none. The caller commits.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_nota_entrada_custo;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_nota_entrada_custo TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_mat_pkg_nota_entrada_custo.gera_custo_titulo_pagar(
  p_sequencial_nota_entrada numeric, p_sequencial_titulo_pagar numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  DELETE FROM xelpa_fin.custo_titulo_pagar
   WHERE sequencial_titulo_pagar = p_sequencial_titulo_pagar AND origem = 'N';
  INSERT INTO xelpa_fin.custo_titulo_pagar
    (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho, codigo_objeto_custo, valor, origem)
  SELECT nextval('xelpa_fin.sq_custo_titulo_pagar'), p_sequencial_titulo_pagar, g.codigo_empenho,
         g.codigo_objeto_custo,
         CASE WHEN g.ultimo THEN g.titulo - (sum(g.parte) OVER () - g.parte) ELSE g.parte END, 'N'
    FROM (SELECT c.codigo_empenho, c.codigo_objeto_custo, t.valor AS titulo,
                 xelpa.arredonda_par(t.valor * c.valor, 2, nullif(sum(c.valor) OVER (), 0)) AS parte,
                 row_number() OVER (ORDER BY c.codigo_empenho DESC NULLS FIRST,
                                             c.codigo_objeto_custo DESC NULLS FIRST) = 1 AS ultimo,
                 c.codigo_empenho AS ordem_empenho, c.codigo_objeto_custo AS ordem_objeto
            FROM (SELECT codigo_empenho, codigo_objeto_custo, sum(valor) AS valor
                    FROM xelpa_mat.objeto_custo_item_entrada
                   WHERE sequencial_nota_entrada = p_sequencial_nota_entrada
                   GROUP BY codigo_empenho, codigo_objeto_custo
                  HAVING sum(valor) <> 0) c
            JOIN xelpa_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p_sequencial_titulo_pagar
           WHERE coalesce(t.valor, 0) <> 0
             AND NOT EXISTS (SELECT 1 FROM xelpa_fin.custo_titulo_pagar o
                              WHERE o.sequencial_titulo_pagar = p_sequencial_titulo_pagar
                                AND o.origem IS DISTINCT FROM 'N')) g
   ORDER BY g.ordem_empenho NULLS LAST, g.ordem_objeto NULLS LAST;
$$;

GRANT EXECUTE ON FUNCTION xelpa_mat_pkg_nota_entrada_custo.gera_custo_titulo_pagar(numeric, numeric) TO xelpa_user;
