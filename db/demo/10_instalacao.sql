-- Demo installation: name and global switches.
INSERT INTO xelpa.parameters (name) VALUES ('xelpa_demo');

-- The register opens, the audit log is on (0 switches it on), the plant is in Brazil (country 55)
-- and pays in reais; every other switch stays off.
UPDATE xelpa.config_xelpa
   SET ativa_nota_entrada_unificada = 1,
       ativa_log_auditoria = 0,
       codigo_pais_empresa = 55,
       moeda_nacional = 1;
