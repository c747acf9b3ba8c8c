-- Inbound invoices.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_nota_entrada;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_nota_entrada TO xelpa_user;

-- Marks the session as working in the supply-invoice register (1) or not (0; so does anything
-- but 1). Session state: it lasts until the session ends or is set again.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_nota_entrada.set_nota_suprimento(p_valor numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$ SELECT set_config('xelpa.nota_suprimento', CASE WHEN p_valor = 1 THEN '1' ELSE '0' END, false); $$;

-- 1 while the session works in the supply-invoice register, else 0.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_nota_entrada.get_nota_suprimento()
RETURNS numeric
LANGUAGE sql STABLE
AS $$ SELECT CASE WHEN current_setting('xelpa.nota_suprimento', true) = '1' THEN 1 ELSE 0 END::numeric; $$;

-- Which accounts the cost distribution of an invoice may use, judged by the documents it
-- references (XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS):
--   1  it references inbound invoices whose cost distribution names accounts: only those;
--   2  it references other documents, and the material groups of its items have a stock expense
--      account (GRUPO_CONTA_CONTABIL.CONTA_DESPESA_ESTOQUE) for its company or for a company of
--      which it is a branch: only those;
--   0  no restriction (nothing referenced, or nothing to restrict to).
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_nota_entrada.verificanotareferenciada(p_sequencial_nota_entrada numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT (CASE
            WHEN EXISTS (SELECT 1
                           FROM xelpa_mat.nota_entrada_documentos d
                           JOIN xelpa_mat.nota_entrada_custo c
                             ON c.sequencial_nota_entrada = d.nota_entrada_relacionada
                          WHERE d.sequencial_nota_entrada = p_sequencial_nota_entrada
                            AND c.codigo_conta_contabil IS NOT NULL)
              THEN 1
            WHEN EXISTS (SELECT 1
                           FROM xelpa_mat.nota_entrada_documentos d
                          WHERE d.sequencial_nota_entrada = p_sequencial_nota_entrada)
             AND EXISTS (SELECT 1
                           FROM xelpa_mat.nota_entrada n
                           JOIN xelpa_mat.item_entrada i ON i.sequencial_nota_entrada = n.sequencial_nota_entrada
                           JOIN xelpa_mat.material m ON m.codigo_material = i.codigo_material
                           JOIN xelpa_mat.grupo_conta_contabil g
                             ON g.codigo_familia = m.codigo_familia
                            AND g.codigo_grupo = m.codigo_grupo
                          WHERE n.sequencial_nota_entrada = p_sequencial_nota_entrada
                            AND g.conta_despesa_estoque IS NOT NULL
                            AND (g.codigo_empresa = n.codigo_empresa
                                 OR g.codigo_empresa IN (SELECT f.codigo_empresa
                                                           FROM xelpa_fis.filial f
                                                          WHERE f.codigo_empresa_filial = n.codigo_empresa)))
              THEN 2
            ELSE 0
          END)::numeric;
$$;
