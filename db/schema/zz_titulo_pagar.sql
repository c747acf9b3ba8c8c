-- Payables: what the database itself keeps of their rules, for every client of the application
-- role (the owner of the tables, who installs and migrates, is not bound). Loaded after the
-- company policies (zz_seguranca.sql), which bind xelpa_fin.titulo_pagar to the user's companies
-- and the rows of a payable through it.

-- The day of a bank movement: a reversal's line counts from the reversed movement's day to the
-- day of the movement the reversal generated (xelpa_fin_pkg_titulo_pagar.valor_liquidado).
ALTER TABLE xelpa_fin.movimento_bancario ADD COLUMN IF NOT EXISTS data timestamp(0);

CREATE INDEX IF NOT EXISTS pagamento_titulo_titulo ON xelpa_fin.pagamento_titulo (sequencial_titulo_pagar);
CREATE INDEX IF NOT EXISTS pagamento_fatura_titulo ON xelpa_fin.pagamento_fatura (sequencial_titulo_pagar);
CREATE INDEX IF NOT EXISTS estorno_pagamento_titulo_titulo
  ON xelpa_fin.estorno_pagamento_titulo (sequencial_titulo_pagar);
CREATE INDEX IF NOT EXISTS titulo_pagar_aprovacao_titulo
  ON xelpa_fin.titulo_pagar_aprovacao (sequencial_titulo_pagar);
CREATE INDEX IF NOT EXISTS titulo_pagar_modalidade_titulo
  ON xelpa_fin.titulo_pagar_modalidade (sequencial_titulo_pagar);
CREATE INDEX IF NOT EXISTS historico_ocorrencia_titulo ON xelpa_fin.historico_ocorrencia (sequencial_titulo_pagar);

-- A payable that was paid, wholly or in part, stays: its payments and the books refer to it.
CREATE OR REPLACE FUNCTION xelpa_fin.impede_exclusao_titulo_liquidado()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF (OLD.data_baixa IS NOT NULL
      OR EXISTS (SELECT 1 FROM xelpa_fin.pagamento_titulo p WHERE p.sequencial_titulo_pagar = OLD.sequencial_titulo_pagar)
      OR EXISTS (SELECT 1 FROM xelpa_fin.pagamento_fatura f WHERE f.sequencial_titulo_pagar = OLD.sequencial_titulo_pagar))
     AND NOT pg_has_role(current_user, (SELECT c.relowner FROM pg_class c WHERE c.oid = TG_RELID), 'MEMBER') THEN
    RAISE EXCEPTION 'Atenção! Não é permitido excluir um título liquidado ou com pagamentos!';
  END IF;
  RETURN OLD;
END;
$$;

DROP TRIGGER IF EXISTS titulo_pagar_liquidado ON xelpa_fin.titulo_pagar;
CREATE TRIGGER titulo_pagar_liquidado BEFORE DELETE ON xelpa_fin.titulo_pagar
  FOR EACH ROW EXECUTE FUNCTION xelpa_fin.impede_exclusao_titulo_liquidado();

-- The money documents of other modules that name a payable, by the names a clerk knows them by
-- (', ' between them; '' for none), leaving out the rows of the invoice p_nota, which go with it.
-- The database refuses to delete a payable they name (zz_integridade.sql); the payable engine and
-- the register say which before they try. It sees every company's rows, as the reference does,
-- and tells only their kind.
CREATE OR REPLACE FUNCTION xelpa_fin.documentos_do_titulo(p_titulo numeric, p_nota numeric DEFAULT NULL)
RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT array_to_string(ARRAY[
    CASE WHEN EXISTS (SELECT 1 FROM xelpa_fin.adiantamento_fornecedor x WHERE x.sequencial_titulo_pagar = p_titulo)
         THEN 'Adiantamento a Fornecedor' END,
    CASE WHEN EXISTS (SELECT 1 FROM xelpa_fin.contrato_cambio x WHERE x.sequencial_titulo_pagar = p_titulo)
         THEN 'Contrato de Câmbio' END,
    CASE WHEN EXISTS (SELECT 1 FROM xelpa_fin.estorno_pagamento_titulo x WHERE x.sequencial_titulo_pagar = p_titulo)
         THEN 'Estorno de Pagamento' END,
    CASE WHEN EXISTS (SELECT 1 FROM xelpa_fin.historico_cancelamento_pagfor x
                       WHERE x.sequencial_titulo_pagar = p_titulo)
           OR EXISTS (SELECT 1 FROM xelpa_fin.item_pagamento_eletronico x WHERE x.sequencial_titulo_pagar = p_titulo)
         THEN 'Pagamento Eletrônico' END,
    CASE WHEN EXISTS (SELECT 1 FROM xelpa_fin.pagamento_tit_com_adiantamento x
                       WHERE p_titulo IN (x.sequencial_titulo_pagar, x.sequencial_titulo_adiantamento))
         THEN 'Pagamento com Adiantamento' END,
    CASE WHEN EXISTS (SELECT 1 FROM xelpa_ger.pagamento_fatura_wf x WHERE x.sequencial_titulo_pagar = p_titulo)
         THEN 'Aprovação de Pagamento de Fatura' END,
    CASE WHEN EXISTS (SELECT 1 FROM xelpa_mat.nota_devolucao_abatimento x WHERE x.sequencial_titulo_pagar = p_titulo)
         THEN 'Abatimento de Nota de Devolução' END,
    CASE WHEN EXISTS (SELECT 1 FROM xelpa_mat.nota_entrada x
                       WHERE x.sequencial_titulo_pagar = p_titulo
                         AND x.sequencial_nota_entrada IS DISTINCT FROM p_nota)
         THEN 'Parcela de Contrato de Nota de Entrada' END,
    CASE WHEN EXISTS (SELECT 1 FROM xelpa_mat.nota_entrada_compensacao x
                       WHERE x.sequencial_titulo_pagar = p_titulo
                         AND x.sequencial_nota_entrada IS DISTINCT FROM p_nota)
         THEN 'Compensação de Nota de Entrada' END,
    CASE WHEN EXISTS (SELECT 1 FROM xelpa_pec.acerto_forma_pagamento x WHERE x.sequencial_titulo_pagar = p_titulo)
         THEN 'Acerto de Pecuária' END,
    CASE WHEN EXISTS (SELECT 1 FROM xelpa_ven.adiantamento_viagem x WHERE x.sequencial_titulo_pagar = p_titulo)
         THEN 'Adiantamento de Viagem' END,
    CASE WHEN EXISTS (SELECT 1 FROM xelpa_ven.conta_corrente_entidade x WHERE x.sequencial_titulo_pagar = p_titulo)
         THEN 'Conta Corrente de Entidade' END], ', ');
$$;
REVOKE ALL ON FUNCTION xelpa_fin.documentos_do_titulo(numeric, numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa_fin.documentos_do_titulo(numeric, numeric) TO xelpa_user;
