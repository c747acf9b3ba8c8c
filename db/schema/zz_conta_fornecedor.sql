-- The supplier's bank account and PIX key written from a payment modality: a right of its own
-- (xelpa_rh.funcionario.permite_alterar_conta_fornecedor of the login user), checked here for every
-- client, and an audit row with the old and new values in xelpa.log_xelpa. Agency and account are
-- texts: their leading zeros are kept.
ALTER TABLE xelpa_rh.funcionario ADD COLUMN IF NOT EXISTS permite_alterar_conta_fornecedor numeric(1) NOT NULL DEFAULT 0;

CREATE OR REPLACE FUNCTION xelpa_mat.permite_alterar_conta_fornecedor()
RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT EXISTS (SELECT 1 FROM xelpa_rh.funcionario f
                  WHERE f.username = upper(session_user) AND f.permite_alterar_conta_fornecedor = 1)
$$;
REVOKE ALL ON FUNCTION xelpa_mat.permite_alterar_conta_fornecedor() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa_mat.permite_alterar_conta_fornecedor() TO xelpa_user;

-- Writes the bank account (p_pix false) or the PIX key (p_pix true) of a supplier; the number of
-- rows changed (0 when the supplier is unknown or already holds these values).
CREATE OR REPLACE FUNCTION xelpa_mat.atualiza_conta_fornecedor(
  p_codigo_fornecedor numeric, p_pix boolean,
  p_banco numeric, p_agencia varchar, p_digito_agencia varchar, p_conta varchar, p_digito_conta varchar,
  p_tipo_chave varchar, p_chave_pix varchar)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_antes xelpa_mat.fornecedor%ROWTYPE;
  v_depois xelpa_mat.fornecedor%ROWTYPE;
BEGIN
  IF NOT xelpa_mat.permite_alterar_conta_fornecedor() THEN
    RAISE EXCEPTION 'Usuário "%" não tem permissão para alterar a conta do fornecedor.', upper(session_user);
  END IF;
  SELECT * INTO v_antes FROM xelpa_mat.fornecedor f WHERE f.codigo_fornecedor = p_codigo_fornecedor FOR UPDATE;
  IF NOT FOUND THEN
    RETURN 0;
  END IF;
  IF p_pix THEN
    UPDATE xelpa_mat.fornecedor f SET tipo_chave = p_tipo_chave, chave_pix = p_chave_pix
     WHERE f.codigo_fornecedor = p_codigo_fornecedor
       AND (f.tipo_chave, f.chave_pix) IS DISTINCT FROM (p_tipo_chave, p_chave_pix)
    RETURNING * INTO v_depois;
  ELSE
    UPDATE xelpa_mat.fornecedor f
       SET codigo_banco = p_banco, codigo_agencia = p_agencia, digito_agencia = p_digito_agencia,
           conta_corrente_fornecedor = p_conta, digito_conta_corrente = p_digito_conta
     WHERE f.codigo_fornecedor = p_codigo_fornecedor
       AND (f.codigo_banco, f.codigo_agencia, f.digito_agencia, f.conta_corrente_fornecedor, f.digito_conta_corrente)
           IS DISTINCT FROM (p_banco, p_agencia, p_digito_agencia, p_conta, p_digito_conta)
    RETURNING * INTO v_depois;
  END IF;
  IF v_depois.codigo_fornecedor IS NULL THEN
    RETURN 0;
  END IF;
  INSERT INTO xelpa.log_xelpa (usuario, data, form, action, observacao)
  VALUES (upper(session_user), localtimestamp(0), 'F_Titulo_Pagar_Detalhe_Modalidade', 'update',
          CASE WHEN p_pix THEN
            format('Fornecedor %s - Chave PIX antiga: %s/%s - nova: %s/%s', p_codigo_fornecedor,
                   v_antes.tipo_chave, v_antes.chave_pix, v_depois.tipo_chave, v_depois.chave_pix)
          ELSE
            format('Fornecedor %s - Conta antiga: banco %s ag. %s-%s c/c %s-%s - nova: banco %s ag. %s-%s c/c %s-%s',
                   p_codigo_fornecedor, v_antes.codigo_banco, v_antes.codigo_agencia, v_antes.digito_agencia,
                   v_antes.conta_corrente_fornecedor, v_antes.digito_conta_corrente, v_depois.codigo_banco,
                   v_depois.codigo_agencia, v_depois.digito_agencia, v_depois.conta_corrente_fornecedor,
                   v_depois.digito_conta_corrente)
          END);
  RETURN 1;
END;
$$;
REVOKE ALL ON FUNCTION xelpa_mat.atualiza_conta_fornecedor(numeric, boolean, numeric, varchar, varchar, varchar,
  varchar, varchar, varchar) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa_mat.atualiza_conta_fornecedor(numeric, boolean, numeric, varchar, varchar, varchar,
  varchar, varchar, varchar) TO xelpa_user;
