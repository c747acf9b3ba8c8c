-- The delivery receipts of the console: a company may add the traceability of the slaughter lots
-- its orders were cut from and a payment receipt at the foot of each page; a production box
-- remembers the slaughter lot it came from, and a lot its species.
ALTER TABLE xelpa_ven.parametros
  ADD COLUMN IF NOT EXISTS imp_rastreab_comprov_entrega numeric(1),
  ADD COLUMN IF NOT EXISTS imprime_recibo_pgto_entrega  numeric(1);
ALTER TABLE xelpa_pcp.lote_entrada ADD COLUMN IF NOT EXISTS id_lote_abate numeric(12);
ALTER TABLE xelpa_pec.lote_abate ADD COLUMN IF NOT EXISTS id_especie numeric(12);
