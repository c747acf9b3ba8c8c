-- A supplier blocked for payables while it stays active (a dispute, a registration to review):
-- xelpa_mat.situacao_fornecedor reads 'B' and the payable editor refuses it.
ALTER TABLE xelpa_mat.fornecedor ADD COLUMN IF NOT EXISTS bloqueado numeric(1) NOT NULL DEFAULT 0;
