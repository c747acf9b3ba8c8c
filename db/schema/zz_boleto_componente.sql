-- Accounts that print their slips through the outside slip component, its image folder per
-- company and a bank's optional HTML template of the slip receipt.
ALTER TABLE xelpa_fin.conta_corrente ADD COLUMN IF NOT EXISTS utiliza_cobrebemx numeric(1);
ALTER TABLE xelpa_fin.parametros ADD COLUMN IF NOT EXISTS caminho_imagens_cobrebemx varchar;
ALTER TABLE xelpa_fin.banco ADD COLUMN IF NOT EXISTS html_boleto_cobrebemx text;
