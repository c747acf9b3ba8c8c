-- The documents of an invoiced load: the delivery-receipt number of an outbound invoice (an invoice
-- without one is a receipt still missing from its customer).
ALTER TABLE xelpa_mat.nota_saida ADD COLUMN IF NOT EXISTS numero_canhoto varchar(20);
