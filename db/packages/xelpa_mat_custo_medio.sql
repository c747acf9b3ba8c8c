-- The average stock unit cost of a material in a company on a date: the stock unit cost of the items
-- of the company's closed invoices entered up to that date, weighted by their quantities; Null while
-- there is none. Six decimals, halves away from zero (the database's round). The invoice editor's
-- item list shows it. In PL/pgSQL so that its statement is planned once per session, not at every
-- statement that calls it (a SQL function that cannot be inlined is planned again at each one).
CREATE OR REPLACE FUNCTION xelpa_mat.custo_medio(p_codigo_material numeric, p_data timestamp,
                                                 p_codigo_empresa numeric)
RETURNS numeric
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  RETURN (SELECT round(sum(i.valor_unitario * i.quantidade) / nullif(sum(i.quantidade), 0), 6)
            FROM xelpa_mat.item_entrada i
            JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
           WHERE i.codigo_material = p_codigo_material AND n.codigo_empresa = p_codigo_empresa
             AND n.situacao = 'F' AND n.data_entrada <= p_data AND i.quantidade > 0);
END;
$$;
GRANT EXECUTE ON FUNCTION xelpa_mat.custo_medio(numeric, timestamp, numeric) TO xelpa_user;
