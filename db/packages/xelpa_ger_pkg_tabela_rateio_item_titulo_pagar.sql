-- Apportionment tables applied to payables, and the account of a commitment.
CREATE SCHEMA IF NOT EXISTS xelpa_ger_pkg_tabela_rateio_item;
GRANT USAGE ON SCHEMA xelpa_ger_pkg_tabela_rateio_item TO xelpa_user;

-- Distributes what is left of a payable's value (its value less what its cost lines already hold)
-- over the lines of an apportionment table: one row of XELPA_FIN.CUSTO_TITULO_PAGAR per line, each
-- its percentage rounded to cents (halves to even), the last line taking the remainder so the rows
-- add up exactly. The payable's lines are added to, never replaced. Nothing is written when nothing
-- is left or the table has no lines. The caller commits.
CREATE OR REPLACE FUNCTION xelpa_ger_pkg_tabela_rateio_item.incluir_custo_titulo_pagar(
  p_id_tabela_rateio numeric, p_sequencial_titulo_pagar numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_saldo numeric;
BEGIN
  SELECT coalesce(t.valor, 0) - coalesce((SELECT sum(c.valor) FROM xelpa_fin.custo_titulo_pagar c
                                           WHERE c.sequencial_titulo_pagar = t.sequencial_titulo_pagar), 0)
    INTO v_saldo
    FROM xelpa_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar = p_sequencial_titulo_pagar;
  IF coalesce(v_saldo, 0) <= 0 THEN
    RETURN;
  END IF;
  INSERT INTO xelpa_fin.custo_titulo_pagar
    (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho, codigo_objeto_custo, valor)
  SELECT nextval('xelpa_fin.sq_custo_titulo_pagar'), p_sequencial_titulo_pagar, l.codigo_empenho,
         l.codigo_objeto_custo, l.valor
    FROM xelpa_ger_pkg_tabela_rateio_item.partes(p_id_tabela_rateio, v_saldo) WITH ORDINALITY l
   ORDER BY l.ordinality;
END;
$$;

GRANT EXECUTE ON FUNCTION xelpa_ger_pkg_tabela_rateio_item.incluir_custo_titulo_pagar(numeric, numeric)
  TO xelpa_user;

-- The number of the ledger account a commitment posts to for a company and a cost object: the
-- account of the commitment's company link for that cost object, else the commitment's own, else
-- the account of the company (or of a company it is a branch of) whose number is the code; Null
-- when there is none.
CREATE OR REPLACE FUNCTION xelpa_fin.procura_conta_empenho(
  p_codigo_empenho numeric, p_codigo_empresa numeric, p_codigo_objeto_custo numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(
    (SELECT c.conta FROM xelpa_ger.empenho_conta ec
       JOIN xelpa_fis.conta_contabil c ON c.codigo_conta_contabil = ec.codigo_conta_contabil
      WHERE ec.codigo_empenho = p_codigo_empenho AND ec.codigo_empresa = p_codigo_empresa
        AND ec.codigo_objeto_custo = p_codigo_objeto_custo
      ORDER BY c.codigo_conta_contabil LIMIT 1),
    (SELECT c.conta FROM xelpa_ger.empenho e
       JOIN xelpa_fis.conta_contabil c ON c.codigo_conta_contabil = e.codigo_conta_contabil
      WHERE e.codigo_empenho = p_codigo_empenho),
    (SELECT c.conta FROM xelpa_fis.conta_contabil c
      WHERE c.conta = CAST(p_codigo_empenho AS varchar)
        AND (c.codigo_empresa = p_codigo_empresa
             OR c.codigo_empresa IN (SELECT f.codigo_empresa FROM xelpa_fis.filial f
                                      WHERE f.codigo_empresa_filial = p_codigo_empresa))
      ORDER BY c.codigo_conta_contabil LIMIT 1));
$$;

GRANT EXECUTE ON FUNCTION xelpa_fin.procura_conta_empenho(numeric, numeric, numeric) TO xelpa_user;
