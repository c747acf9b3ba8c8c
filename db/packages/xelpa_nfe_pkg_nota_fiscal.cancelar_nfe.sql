-- The database side of an NF-e's cancellation, run by the console inside the transaction that also
-- holds the document manager's cancellation. It records the justification and the cancellation
-- date (kept when already recorded) and an audit line naming the reason, the physical reception and
-- the destination order it was handed; the stock, receivable and order rows other modules hang off
-- a cancelled invoice are theirs to release. An unknown NF-e raises. The caller commits.
CREATE SCHEMA IF NOT EXISTS xelpa_nfe_pkg_nota_fiscal;
GRANT USAGE ON SCHEMA xelpa_nfe_pkg_nota_fiscal TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_nfe_pkg_nota_fiscal.cancelar_nfe(
  p_id_nota_fiscal numeric, p_reimprime numeric, p_justificativa varchar, p_data timestamp,
  p_motivo varchar, p_id_recepcao_produto numeric, p_sequencial_pedido_destino numeric)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  UPDATE xelpa_nfe.nota_fiscal
     SET justificativa_cancelamento = p_justificativa,
         data_cancelamento = coalesce(data_cancelamento, p_data)
   WHERE id_nota_fiscal = p_id_nota_fiscal;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Nota fiscal % não encontrada.', p_id_nota_fiscal;
  END IF;
  PERFORM xelpa.grava_log_xelpa('PKG_NOTA_FISCAL', 'CANCELAR_NFE',
    'NFe ' || p_id_nota_fiscal || ' motivo ' || coalesce(p_motivo, '') || ' reimprime ' ||
    coalesce(p_reimprime::text, '') || ' recepcao ' || coalesce(p_id_recepcao_produto::text, 'nula') ||
    ' pedido ' || coalesce(p_sequencial_pedido_destino::text, 'nulo'));
END;
$$;
GRANT EXECUTE ON FUNCTION xelpa_nfe_pkg_nota_fiscal.cancelar_nfe(numeric, numeric, varchar, timestamp,
  varchar, numeric, numeric) TO xelpa_user;
