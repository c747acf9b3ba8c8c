-- Inconsistencies of the online accounting, shown by the error dialog after an accounting
-- failure ("CTB_ONLINE" in the error text).
--
-- Rule: the accounting calls registra_inconsistencia for each problem it finds and then raises
-- its error. The error rolls the transaction back, so the problems are kept outside it, in a
-- session-private orafce pipe (pipes are not transactional). grava_inconsistencia moves what the
-- pipe holds into xelpa_fis.inconsistencia_contabilizacao (the session's own rows, see
-- xelpa_fis.sql); zera_inconsistencia empties both. The server holds a few dozen pipes for all
-- sessions together, so a pipe is removed as soon as it is emptied (reading an absent pipe creates
-- one), and the pipes of sessions that ended go with their other rows (limpa_sessoes_encerradas).
-- The pipes are the server's, shared by every session: only the owner may use them (see
-- zz_seguranca.sql), so these routines run with the owner's rights and each reaches only the pipe
-- of its own session, whose name the caller cannot choose.
CREATE SCHEMA IF NOT EXISTS xelpa_fis_pkg_inconsistencia_contabil;
GRANT USAGE ON SCHEMA xelpa_fis_pkg_inconsistencia_contabil TO xelpa_user;

-- The session's pipe name.
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_inconsistencia_contabil.nome_pipe()
RETURNS text
LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT 'xelpa_ctb_' || xelpa.sessao_atual(); $$;

-- Records one problem of the accounting run; it survives the rollback of the failed run.
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_inconsistencia_contabil.registra_inconsistencia(
  p_codigo_empresa numeric, p_data timestamp, p_chave varchar, p_especie varchar, p_documento varchar,
  p_descricao_erro varchar)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  PERFORM dbms_pipe.pack_message(json_build_object(
    'codigo_empresa', p_codigo_empresa, 'data', p_data, 'chave', p_chave, 'especie', p_especie,
    'documento', p_documento, 'descricao_erro', p_descricao_erro)::text);
  IF dbms_pipe.send_message(xelpa_fis_pkg_inconsistencia_contabil.nome_pipe(), 0) <> 0 THEN
    RAISE WARNING 'inconsistência contábil não registrada (fila cheia): %', p_descricao_erro;
  END IF;
END;
$$;

-- Stores the problems recorded since the last call in xelpa_fis.inconsistencia_contabilizacao.
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_inconsistencia_contabil.grava_inconsistencia()
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_pipe text := xelpa_fis_pkg_inconsistencia_contabil.nome_pipe();
  v_item json;
BEGIN
  WHILE dbms_pipe.receive_message(v_pipe, 0) = 0 LOOP
    v_item := dbms_pipe.unpack_message_text()::json;
    INSERT INTO xelpa_fis.inconsistencia_contabilizacao
      (codigo_empresa, data, chave, especie, documento, descricao_erro)
    VALUES ((v_item->>'codigo_empresa')::numeric, (v_item->>'data')::timestamp, v_item->>'chave',
            v_item->>'especie', v_item->>'documento', v_item->>'descricao_erro');
  END LOOP;
  PERFORM dbms_pipe.remove_pipe(v_pipe);
END;
$$;

-- Forgets the session's problems: those still pending and those stored.
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_inconsistencia_contabil.zera_inconsistencia()
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  PERFORM dbms_pipe.remove_pipe(xelpa_fis_pkg_inconsistencia_contabil.nome_pipe());
  DELETE FROM xelpa_fis.inconsistencia_contabilizacao;
END;
$$;

REVOKE ALL ON FUNCTION xelpa_fis_pkg_inconsistencia_contabil.registra_inconsistencia(numeric, timestamp, varchar,
  varchar, varchar, varchar), xelpa_fis_pkg_inconsistencia_contabil.grava_inconsistencia(),
  xelpa_fis_pkg_inconsistencia_contabil.zera_inconsistencia() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa_fis_pkg_inconsistencia_contabil.registra_inconsistencia(numeric, timestamp, varchar,
  varchar, varchar, varchar), xelpa_fis_pkg_inconsistencia_contabil.grava_inconsistencia(),
  xelpa_fis_pkg_inconsistencia_contabil.zera_inconsistencia() TO xelpa_user;
