-- The approval authority of a purchase order, as purchasing recorded it on the order: its kind
-- ('E' special, 'N' normal) and its key (usuario_alcada_especial.sequencial_alcada_especial or
-- usuario_alcada.sequencial_alcada). Null for an order without one, or no such order. The
-- materials receipt lists the users of the authorities of the orders an invoice delivers.
CREATE OR REPLACE FUNCTION xelpa_mat.tipo_alcada(p_ano numeric, p_numero numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT o.tipo_alcada::varchar(1)
    FROM xelpa_mat.ordem_compra o
   WHERE o.ano_ordem_compra = p_ano AND o.numero_ordem_compra = p_numero;
$$;

CREATE OR REPLACE FUNCTION xelpa_mat.sequencial_alcada(p_ano numeric, p_numero numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT o.sequencial_alcada
    FROM xelpa_mat.ordem_compra o
   WHERE o.ano_ordem_compra = p_ano AND o.numero_ordem_compra = p_numero;
$$;

GRANT EXECUTE ON FUNCTION xelpa_mat.tipo_alcada(numeric, numeric), xelpa_mat.sequencial_alcada(numeric, numeric)
  TO xelpa_user;
