-- The our number ("nosso número") of a receivable's bank slip. A title that already has one (not
-- Null and not ".") keeps it. Otherwise the next number of the counter that numbers the title's
-- slips: the bank's own (NUMERO_BOLETO of the bank, TIPO_NUMERACAO_BOLETO 'B') or the collecting
-- account's (its NUMERO_BOLETO, starting at NOSSO_NUMERO_INI). The collecting account is the
-- correspondent account when the title has one, else its default account, else its own. The
-- counter is read and advanced by one UPDATE, so two sessions never draw the same number; the
-- caller commits.
CREATE SCHEMA IF NOT EXISTS xelpa_fin_pkg_titulo_receber;
GRANT USAGE ON SCHEMA xelpa_fin_pkg_titulo_receber TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_receber.geranossonumero(p_sequencial_titulo_receber numeric)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
  v_atual  varchar;
  v_conta  numeric;
  v_banco  numeric;
  v_tipo   varchar;
  v_numero numeric;
BEGIN
  SELECT t.numero_titulo_banco,
         coalesce(t.seq_conta_correspondente, t.seq_conta_corrente_default, t.sequencial_conta_corrente)
    INTO v_atual, v_conta
    FROM xelpa_fin.titulo_receber t
   WHERE t.sequencial_titulo_receber = p_sequencial_titulo_receber
     FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Título a receber % não encontrado!', p_sequencial_titulo_receber;
  END IF;
  IF nullif(trim(v_atual), '') IS NOT NULL AND trim(v_atual) <> '.' THEN
    RETURN;
  END IF;
  IF v_conta IS NULL THEN
    RAISE EXCEPTION 'Título a receber % sem conta de cobrança para o nosso número!', p_sequencial_titulo_receber;
  END IF;

  SELECT a.codigo_banco, b.tipo_numeracao_boleto
    INTO v_banco, v_tipo
    FROM xelpa_fin.conta_corrente c
    LEFT JOIN xelpa_fin.agencia a ON a.sequencial_agencia = c.sequencial_agencia
    LEFT JOIN xelpa_fin.banco b ON b.codigo_banco = a.codigo_banco
   WHERE c.sequencial_conta_corrente = v_conta;

  IF v_tipo = 'B' THEN
    UPDATE xelpa_fin.banco
       SET numero_boleto = coalesce(numero_boleto, 0) + 1
     WHERE codigo_banco = v_banco
    RETURNING numero_boleto INTO v_numero;
  ELSE
    UPDATE xelpa_fin.conta_corrente
       SET numero_boleto = greatest(coalesce(numero_boleto, 0), coalesce(nosso_numero_ini, 1) - 1) + 1
     WHERE sequencial_conta_corrente = v_conta
    RETURNING numero_boleto INTO v_numero;
  END IF;
  IF v_numero IS NULL THEN
    RAISE EXCEPTION 'Conta de cobrança % não encontrada para o nosso número!', v_conta;
  END IF;

  UPDATE xelpa_fin.titulo_receber
     SET numero_titulo_banco = v_numero::text
   WHERE sequencial_titulo_receber = p_sequencial_titulo_receber;
END;
$$;

GRANT EXECUTE ON FUNCTION xelpa_fin_pkg_titulo_receber.geranossonumero(numeric) TO xelpa_user;
