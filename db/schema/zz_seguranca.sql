-- What the application role may reach, enforced by the database for every client: the companies
-- of the login user, read-only configuration, audit lines only through their routine, secrets
-- only through the routines that need them, and no access to the server's message pipes. Loaded
-- after every schema, since it spans them. The rules are in docs/database.md ("Protection").

-- ---------------------------------------------------------------------------------------------
-- Companies. A table that carries the company of a document shows, and lets be written, only the
-- rows of the companies that xelpa.empresas_permitidas lists for the session's login user. A row
-- without a company (an e-mail queued outside any company's work) belongs to no company and is
-- not hidden. The owner of the tables (who installs and migrates) is not bound. Master and configuration tables
-- keyed by company (companies, parameters, charts, storerooms) stay readable: the module reads
-- them by the session company, and hiding a company's name helps nobody.
-- ---------------------------------------------------------------------------------------------

-- xelpa.ve_todas_empresas() (xelpa_fis.sql) tells whether the login user sees every company. Both subqueries are uncorrelated: each runs once per statement, and the company list becomes an
-- index condition where an index leads with the company.
DO $$
DECLARE
  v_tabela text;
BEGIN
  FOREACH v_tabela IN ARRAY ARRAY[
    'xelpa.notificacao',
    'xelpa_fin.contrato', 'xelpa_fin.conversao_titulo_pagar', 'xelpa_fin.titulo_pagar',
    'xelpa_fin.titulo_receber',
    'xelpa_fis.apuracao_icms', 'xelpa_fis.apuracao_pis_cofins', 'xelpa_fis.bem',
    'xelpa_fis.comprovante_retencao_iva', 'xelpa_fis.cte', 'xelpa_fis.cte_inutilizacao',
    'xelpa_fis.mde_consultaretorno', 'xelpa_fis.mdfe', 'xelpa_fis.reinf_processo',
    'xelpa_mat.divergencia_xml', 'xelpa_mat.inutilizacao_nfe', 'xelpa_mat.nota_entrada',
    'xelpa_mat.nota_saida', 'xelpa_mat.ordem_compra',
    'xelpa_nfe.nota_fiscal',
    'xelpa_pdv.cupom',
    'xelpa_ven.boletim_ocorrencia_dev', 'xelpa_ven.pedido', 'xelpa_ven.recepcao_produto',
    'xelpa_ven.retorno_roteirizador', 'xelpa_ven.retorno_roteirizador_inconsis',
    'xelpa_ven.retorno_roteirizador_pedido', 'xelpa_ven.romaneio']
  LOOP
    EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', v_tabela);
    EXECUTE format('DROP POLICY IF EXISTS empresa_permitida ON %s', v_tabela);
    EXECUTE format(
      'CREATE POLICY empresa_permitida ON %s'
      '  USING (codigo_empresa IS NULL OR (SELECT xelpa.ve_todas_empresas())'
      '         OR codigo_empresa = ANY (ARRAY(SELECT e.codigo_empresa FROM xelpa.empresas_permitidas e)))',
      v_tabela);
  END LOOP;
END;
$$;

-- Rows that belong to a document carry no company of their own (an invoice's items, tax rows,
-- costs, divergences, attachments, freight apportionment and referenced documents; an item's lots
-- and assets; a payable's distribution and attachments): each is bound through the column that
-- names its parent, whose own policy decides. Found by the column, so a table added later under
-- an invoice, an item or a payable is bound without being named here. A row that goes with its
-- parent (a cascading reference) is seen only through it; one that merely may name a document
-- (a supply order not yet attached) is not hidden while it names none.
-- The columns that name the document a row belongs to, with that document's table and key. The
-- policies below and test_security read the same list.
CREATE OR REPLACE FUNCTION xelpa.documento_pai(OUT coluna name, OUT pai regclass, OUT chave name)
RETURNS SETOF record LANGUAGE sql STABLE AS $$
  VALUES ('sequencial_nota_entrada'::name, 'xelpa_mat.nota_entrada'::regclass, 'sequencial_nota_entrada'::name),
         ('sequencial_nota_frete', 'xelpa_mat.nota_entrada', 'sequencial_nota_entrada'),
         ('sequencial_item_entrada', 'xelpa_mat.item_entrada', 'sequencial_item_entrada'),
         ('id_nota_entrada_divergencia', 'xelpa_mat.nota_entrada_divergencia', 'id_nota_entrada_divergencia'),
         ('sequencial_titulo_pagar', 'xelpa_fin.titulo_pagar', 'sequencial_titulo_pagar')
$$;

DO $$
DECLARE
  v record;
BEGIN
  FOR v IN
    SELECT c.oid::regclass AS tabela,
           string_agg(format(CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k
                                                WHERE k.conrelid = c.oid AND k.contype = 'f'
                                                  AND k.confdeltype = 'c' AND k.conkey = ARRAY[a.attnum])
                                  THEN 'EXISTS (SELECT 1 FROM %2$s p WHERE p.%3$I = %4$I.%1$I)'
                                  ELSE '(%1$I IS NULL OR EXISTS (SELECT 1 FROM %2$s p WHERE p.%3$I = %4$I.%1$I))' END,
                             a.attname, p.pai, p.chave, c.relname), ' AND ' ORDER BY a.attnum) AS condicao
      FROM xelpa.documento_pai() p
      JOIN pg_catalog.pg_attribute a ON a.attname = p.coluna AND a.attnum > 0 AND NOT a.attisdropped
      JOIN pg_catalog.pg_class c ON c.oid = a.attrelid AND c.relkind = 'r' AND c.oid <> p.pai
      JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace AND n.nspname LIKE 'xelpa%'
     WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute e
                        WHERE e.attrelid = c.oid AND e.attname = 'codigo_empresa' AND NOT e.attisdropped)
     GROUP BY c.oid
    UNION ALL
    -- A received document's XML and its manifest events are keyed by the access key: they are
    -- seen through the company's inbox row or invoice of that key.
    SELECT t.tabela::regclass,
           format('EXISTS (SELECT 1 FROM xelpa_fis.mde_consultaretorno m WHERE m.chave = %2$I.%1$I)'
                  ' OR EXISTS (SELECT 1 FROM xelpa_mat.nota_entrada n WHERE n.chave_acesso_nfe = %2$I.%1$I)',
                  t.coluna, split_part(t.tabela, '.', 2))
      FROM (VALUES ('xelpa_fis.mde_xmlnfe', 'chave'),
                   ('xelpa_nfe.historico_manifesto', 'chave_acesso')) AS t (tabela, coluna)
  LOOP
    EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', v.tabela);
    EXECUTE format('DROP POLICY IF EXISTS empresa_permitida ON %s', v.tabela);
    EXECUTE format('CREATE POLICY empresa_permitida ON %s USING (%s)', v.tabela, v.condicao);
  END LOOP;
END;
$$;

-- A policy runs before the reader's own conditions, and only comparisons known not to leak the
-- values they see may pass it to serve as index conditions. The comparisons of numbers and of
-- dates with timestamps raise no error and have no effect for any pair of values: they are
-- marked so, or every lookup of an invoice by its numeric key, and every period of the list
-- (bound as dates), would read the whole table. LIKE on text is marked too, or the access-key
-- search by fragment would read every permitted row instead of its trigram index (25 times
-- slower on 100,000 invoices): its only error, a pattern ending in an escape character, depends on
-- the pattern alone, which in the module is always its own bound value; a pattern taken from a
-- hidden row could tell no more than that its value ends so.
ALTER FUNCTION pg_catalog.numeric_eq(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ne(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_lt(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_le(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_gt(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ge(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.timestamp_eq_date(timestamp, date) LEAKPROOF;
ALTER FUNCTION pg_catalog.timestamp_ne_date(timestamp, date) LEAKPROOF;
ALTER FUNCTION pg_catalog.timestamp_lt_date(timestamp, date) LEAKPROOF;
ALTER FUNCTION pg_catalog.timestamp_le_date(timestamp, date) LEAKPROOF;
ALTER FUNCTION pg_catalog.timestamp_gt_date(timestamp, date) LEAKPROOF;
ALTER FUNCTION pg_catalog.timestamp_ge_date(timestamp, date) LEAKPROOF;
ALTER FUNCTION pg_catalog.date_eq_timestamp(date, timestamp) LEAKPROOF;
ALTER FUNCTION pg_catalog.date_ne_timestamp(date, timestamp) LEAKPROOF;
ALTER FUNCTION pg_catalog.date_lt_timestamp(date, timestamp) LEAKPROOF;
ALTER FUNCTION pg_catalog.date_le_timestamp(date, timestamp) LEAKPROOF;
ALTER FUNCTION pg_catalog.date_gt_timestamp(date, timestamp) LEAKPROOF;
ALTER FUNCTION pg_catalog.date_ge_timestamp(date, timestamp) LEAKPROOF;
ALTER FUNCTION pg_catalog.textlike(text, text) LEAKPROOF;

-- ---------------------------------------------------------------------------------------------
-- Configuration is read-only to the application; audit lines are added only by
-- xelpa.grava_log_xelpa, which records the session's login user itself.
-- ---------------------------------------------------------------------------------------------

REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON xelpa.config_xelpa, xelpa.parameters FROM xelpa_user;
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON xelpa.log_xelpa FROM xelpa_user;

-- ---------------------------------------------------------------------------------------------
-- Secrets: passwords, tokens and the technical manager's CSRT. The application role may write
-- them but reads every other column only; a routine that needs a secret is SECURITY DEFINER and
-- reads it for a company the user may use (xelpa_nfe.senha_xml). Each listed column must exist.
-- ---------------------------------------------------------------------------------------------

DO $$
DECLARE
  v record;
  v_colunas text;
BEGIN
  FOR v IN
    SELECT t.tabela::regclass AS tabela, t.segredos
      FROM (VALUES
        ('xelpa_nfe.parametros', ARRAY['xml_senha', 'edoc_senha', 'csrt_resp_tecnico']),
        ('xelpa_mat.integracao_api', ARRAY['senha', 'token']),
        ('xelpa_fis.seguradora', ARRAY['senha_web_service']),
        ('xelpa_ven.parametros', ARRAY['senha_safe_trace', 'web_service_senha']),
        ('xelpa_ven.item_multicte', ARRAY['token_nf']),
        ('xelpa_pdv.parametros', ARRAY['edoc_senha']),
        ('xelpa_pdv.cupom', ARRAY['senha_chave_acesso'])) AS t (tabela, segredos)
  LOOP
    IF (SELECT count(*) FROM pg_catalog.pg_attribute a
         WHERE a.attrelid = v.tabela AND a.attname = ANY (v.segredos) AND NOT a.attisdropped)
       <> cardinality(v.segredos) THEN
      RAISE EXCEPTION 'coluna secreta inexistente em %: %', v.tabela, v.segredos;
    END IF;
    SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO v_colunas
      FROM pg_catalog.pg_attribute a
     WHERE a.attrelid = v.tabela AND a.attnum > 0 AND NOT a.attisdropped
       AND a.attname <> ALL (v.segredos);
    EXECUTE format('REVOKE SELECT ON %s FROM xelpa_user', v.tabela);
    EXECUTE format('GRANT SELECT (%s) ON %s TO xelpa_user', v_colunas, v.tabela);
  END LOOP;
END;
$$;

-- ---------------------------------------------------------------------------------------------
-- The server's message pipes are one pool for every session of the cluster: any session could
-- list them, read (and so take away) another's messages, or fill the pool. Only routines of the
-- owner use them (the accounting problems of xelpa_fis_pkg_inconsistencia_contabil, each session
-- on its own pipe).
-- ---------------------------------------------------------------------------------------------

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA dbms_pipe FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA dbms_pipe FROM PUBLIC;
REVOKE ALL ON SCHEMA dbms_pipe FROM PUBLIC;
