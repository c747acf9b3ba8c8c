-- The sales order's card-checkout routines that the payment links call. The sales module owns the
-- pre-authorisation rules and the customer's link notification; these stand in for them: the
-- pre-authorised amount is the order's value, and the refresh and the notification write nothing.
CREATE SCHEMA IF NOT EXISTS xelpa_ven_pkg_pedido;
GRANT USAGE ON SCHEMA xelpa_ven_pkg_pedido TO xelpa_user;

-- The amount the card is pre-authorised for (currency units); Null for an unknown order.
CREATE OR REPLACE FUNCTION xelpa_ven_pkg_pedido.busca_valor_pre_autorizacao(p_sequencial_pedido numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT p.valor FROM xelpa_ven.pedido p WHERE p.sequencial_pedido = p_sequencial_pedido;
$$;

-- Refreshes the order's pre-authorisation percentage before a link is created.
CREATE OR REPLACE FUNCTION xelpa_ven_pkg_pedido.atualiza_perc_pre_autorizacao(p_sequencial_pedido numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT NULL::void WHERE p_sequencial_pedido IS NOT NULL;
$$;

-- Tells the customer of the order's new payment link (the sales module's notification).
CREATE OR REPLACE FUNCTION xelpa_ven_pkg_pedido.inserir_notificacao_link_pgto(p_sequencial_pedido numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT NULL::void WHERE p_sequencial_pedido IS NOT NULL;
$$;
