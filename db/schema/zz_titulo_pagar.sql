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
