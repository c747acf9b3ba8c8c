-- The payment history of a payable: an invoice settlement awaiting approval carries what the
-- settlement will carry once approved (xelpa_fin.pagamento_fatura), so that the history lists it.
ALTER TABLE xelpa_ger.pagamento_fatura_wf
  ADD COLUMN IF NOT EXISTS codigo_especie varchar(5),
  ADD COLUMN IF NOT EXISTS numero_titulo varchar(30),
  ADD COLUMN IF NOT EXISTS data timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario varchar(30),
  ADD COLUMN IF NOT EXISTS valor_liquido numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_bruto numeric(15,2);

CREATE INDEX IF NOT EXISTS pagamento_fatura_wf_titulo ON xelpa_ger.pagamento_fatura_wf (sequencial_titulo_pagar);
