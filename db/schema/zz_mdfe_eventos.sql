-- The events of an authorised MDF-e: each driver inclusion keeps its event sequence with the driver
-- it added (the drivers the manifest was issued with have none), so that the next inclusion is
-- numbered after the earlier ones.
ALTER TABLE xelpa_fis.mdfe_motorista
  ADD COLUMN IF NOT EXISTS sequencia_evento numeric(2);
