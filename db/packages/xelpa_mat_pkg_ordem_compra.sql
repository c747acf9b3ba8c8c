-- Purchase orders.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_ordem_compra;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_ordem_compra TO xelpa_user;

-- The payment terms of an order from its payment plan: the days of each line, in order, joined by
-- '/' ("30/60/90"); Null for an order without a plan.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_ordem_compra.concatena_forma_pagamento(p_numero_ordem_compra numeric,
                                                                               p_ano_ordem_compra numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
  SELECT string_agg(f.dias::text, '/' ORDER BY f.dias, f.id_forma_pagamento)
    FROM xelpa_mat.pagamento_compra p
    JOIN xelpa_mat.forma_pagamento f ON f.id_forma_pagamento = p.id_forma_pagamento
   WHERE p.numero_ordem_compra = p_numero_ordem_compra AND p.ano_ordem_compra = p_ano_ordem_compra;
$$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_mat_pkg_ordem_compra TO xelpa_user;
