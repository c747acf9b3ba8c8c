-- The outbound-invoice package: the undo of an order's invoicing on a load. A stand-in of the
-- database's own routine: the order goes back to approved ('A') and stays on its load (the load's
-- reclassification webhook, posted after it, reads the load's orders and lots), with an audit
-- line. An order that is not on the load raises, so nothing is undone for it.
CREATE SCHEMA IF NOT EXISTS xelpa_ven_pkg_nota_saida;
GRANT USAGE ON SCHEMA xelpa_ven_pkg_nota_saida TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_ven_pkg_nota_saida.desfazer_faturamento(p_seq_romaneio numeric,
                                                                         p_sequencial_pedido numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  UPDATE xelpa_ven.pedido SET situacao = 'A', data_alteracao = localtimestamp(0)
   WHERE sequencial_pedido = p_sequencial_pedido AND sequencial_romaneio = p_seq_romaneio;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Pedido % não pertence ao romaneio %', p_sequencial_pedido, p_seq_romaneio;
  END IF;
  PERFORM xelpa.grava_log_xelpa('PKG_NOTA_SAIDA', 'DESFAZER_FATURAMENTO',
                                'Romaneio ' || p_seq_romaneio || ' pedido ' || p_sequencial_pedido);
END;
$$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_ven_pkg_nota_saida TO xelpa_user;
