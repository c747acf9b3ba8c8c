-- Links of the traceability export: a shipped box's lot → its production table; the table's
-- production orders → their deboning weighings → the quarter lots each weighing took in → the
-- carcass quarters → their slaughter register, and from the register the carcass weighing, the
-- finish, the slaughter lot, the cattle purchase order (farm, reception, producer invoices, transit
-- guides) and the slaughtering company.

ALTER TABLE xelpa_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS id_tabela_pcp numeric(12);
-- The production family the order deboned: the name of the quarter.
ALTER TABLE xelpa_pcp.ordem_producao ADD COLUMN IF NOT EXISTS id_tabela_pcp numeric(12),
  ADD COLUMN IF NOT EXISTS codigo_familia numeric(12);
-- The deboning weighing that took the lot in.
ALTER TABLE xelpa_pcp.lote_entrada ADD COLUMN IF NOT EXISTS id_pesagem_desossa numeric(12);
ALTER TABLE xelpa_pcp.quarteio ADD COLUMN IF NOT EXISTS id_registro_abate numeric(12);

-- The slaughtering company is not the register's owner: a register is read by the company that
-- deboned the carcass, so it carries no company column of the isolation rule.
ALTER TABLE xelpa_pec.registro_abate ADD COLUMN IF NOT EXISTS id_registro_abate numeric(12),
  ADD COLUMN IF NOT EXISTS id_lote_abate numeric(12),
  ADD COLUMN IF NOT EXISTS id_ordem_compra_gado numeric(12),
  ADD COLUMN IF NOT EXISTS id_qualidade_carcaca numeric(12),
  ADD COLUMN IF NOT EXISTS codigo_empresa_abate numeric(12);
ALTER TABLE xelpa_pec.carcaca_pesagem ADD COLUMN IF NOT EXISTS id_registro_abate numeric(12);
ALTER TABLE xelpa_pec.qualidade_carcaca ADD COLUMN IF NOT EXISTS id_qualidade_carcaca numeric(12);
ALTER TABLE xelpa_pec.grupo_especie ADD COLUMN IF NOT EXISTS id_grupo_especie numeric(12);
ALTER TABLE xelpa_pec.recebimento_gado ADD COLUMN IF NOT EXISTS id_grupo_especie numeric(12);
ALTER TABLE xelpa_pec.gta ADD COLUMN IF NOT EXISTS id_recebimento_gado numeric(12);

CREATE INDEX IF NOT EXISTS ordem_producao_tabela ON xelpa_pcp.ordem_producao (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS pesagem_desossa_ordem ON xelpa_pec.pesagem_desossa (id_ordem_producao);
CREATE INDEX IF NOT EXISTS lote_entrada_pesagem_desossa ON xelpa_pcp.lote_entrada (id_pesagem_desossa);
CREATE INDEX IF NOT EXISTS quarteio_caixa ON xelpa_pcp.quarteio (numero_caixa);
CREATE INDEX IF NOT EXISTS registro_abate_id ON xelpa_pec.registro_abate (id_registro_abate);
CREATE INDEX IF NOT EXISTS carcaca_pesagem_registro ON xelpa_pec.carcaca_pesagem (id_registro_abate);
