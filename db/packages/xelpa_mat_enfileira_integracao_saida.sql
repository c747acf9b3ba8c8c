-- Queues a message for an outside service: the service (XELPA_MAT.INTEGRACAO_API.NOME), its
-- resource (INTEGRACAO_RECURSO.NOME_RECURSO), the row the message is about and the message
-- itself. Runs inside the caller's transaction, so a save that rolls back leaves no message.
-- Returns the message's id.
CREATE OR REPLACE FUNCTION xelpa_mat.enfileira_integracao_saida(p_nome_api varchar, p_nome_recurso varchar,
                                                                p_tabela varchar, p_chave varchar,
                                                                p_conteudo jsonb)
RETURNS numeric
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_id numeric;
BEGIN
  IF nullif(btrim(p_nome_api), '') IS NULL OR nullif(btrim(p_nome_recurso), '') IS NULL THEN
    RAISE EXCEPTION 'Mensagem de integração sem serviço ou recurso de destino.';
  END IF;
  IF p_conteudo IS NULL THEN
    RAISE EXCEPTION 'Mensagem de integração sem conteúdo.';
  END IF;
  INSERT INTO xelpa_mat.integracao_saida (nome_api, nome_recurso, tabela, chave, conteudo)
  VALUES (btrim(p_nome_api), btrim(p_nome_recurso), upper(btrim(p_tabela)), btrim(p_chave), p_conteudo)
  RETURNING id_integracao_saida INTO v_id;
  RETURN v_id;
END;
$$;
