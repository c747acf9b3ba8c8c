-- What the newest supplier-XML importer reads beyond the other schemas: the materials as its
-- searches offer them, with the product code a supplier's document may carry.

ALTER TABLE xelpa_mat.material ADD COLUMN IF NOT EXISTS codigo_produto_importacao varchar(60);

-- Materials as the importers search them: the stored unit is the material's main unit.
CREATE OR REPLACE VIEW xelpa_mat.v_material WITH (security_invoker = true) AS
SELECT m.codigo_material, m.nome, m.codigo_unidade_medida,
       m.codigo_unidade_medida AS unidade_medida_principal, m.situacao, m.codigo_produto_importacao,
       m.destaca_ipi_base_calculo_icms
  FROM xelpa_mat.material m;

GRANT SELECT ON xelpa_mat.v_material TO xelpa_user;
REVOKE INSERT, UPDATE, DELETE ON xelpa_mat.v_material FROM xelpa_user;
