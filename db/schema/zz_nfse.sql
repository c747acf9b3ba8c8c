-- What the service invoice's RPS text reads beyond the first schema: the taker's municipal
-- registration and the federal withholdings of a service item (percentages of the item's total).
ALTER TABLE xelpa_ven.entidade
  ADD COLUMN IF NOT EXISTS inscricao_municipal varchar(20);

ALTER TABLE xelpa_mat.item_nota_servico
  ADD COLUMN IF NOT EXISTS percentual_csll numeric(7,4),
  ADD COLUMN IF NOT EXISTS percentual_irrf numeric(7,4),
  ADD COLUMN IF NOT EXISTS percentual_inss numeric(7,4);

CREATE INDEX IF NOT EXISTS item_nota_servico_item ON xelpa_mat.item_nota_servico (id_item_nota);

-- The document model an order category issues (a service invoice's model when its own is not set).
ALTER TABLE xelpa_ven.categoria_pedido
  ADD COLUMN IF NOT EXISTS id_modelo_documento_efd numeric(12);

-- A number of the RPS text as the module shows it: decimal comma, no trailing zeros ("9,75").
CREATE OR REPLACE FUNCTION xelpa_nfe.tx2_numero_br(p_valor numeric)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$
  SELECT replace(trim_scale(p_valor)::text, '.', ',');
$$;
GRANT EXECUTE ON FUNCTION xelpa_nfe.tx2_numero_br(numeric) TO xelpa_user;
