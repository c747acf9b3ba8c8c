-- Removes the session-private rows (xelpa.xelpa_session, xelpa.clausula_in,
-- xelpa_fis.inconsistencia_contabilizacao) and the accounting-problem pipes left by sessions that
-- have ended. A session's own
-- rows are the only ones it can reach, so this runs as the owner; it fires once per statement
-- that writes hand-over rows, which happens at every login.
CREATE OR REPLACE FUNCTION xelpa.limpa_sessoes_encerradas()
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  DELETE FROM xelpa.xelpa_session_dados d
   WHERE d.sessao NOT IN (SELECT xelpa.chave_sessao(a.pid, a.backend_start)
                            FROM pg_stat_get_activity(NULL) a
                           WHERE a.backend_start IS NOT NULL);
  DELETE FROM xelpa.clausula_in_dados d
   WHERE d.sessao NOT IN (SELECT xelpa.chave_sessao(a.pid, a.backend_start)
                            FROM pg_stat_get_activity(NULL) a
                           WHERE a.backend_start IS NOT NULL);
  DELETE FROM xelpa_fis.inconsistencia_contabilizacao_dados d
   WHERE d.sessao NOT IN (SELECT xelpa.chave_sessao(a.pid, a.backend_start)
                            FROM pg_stat_get_activity(NULL) a
                           WHERE a.backend_start IS NOT NULL);
  PERFORM dbms_pipe.remove_pipe(p.name)
     FROM dbms_pipe.db_pipes p
    WHERE p.name LIKE 'xelpa\_ctb\_%'
      AND substr(p.name, 11) NOT IN (SELECT xelpa.chave_sessao(a.pid, a.backend_start)
                                       FROM pg_stat_get_activity(NULL) a
                                      WHERE a.backend_start IS NOT NULL);
END;
$$;
REVOKE ALL ON FUNCTION xelpa.limpa_sessoes_encerradas() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa.limpa_sessoes_encerradas() TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa.limpa_sessoes_encerradas_trg()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  PERFORM xelpa.limpa_sessoes_encerradas();
  RETURN NULL;
END;
$$;

CREATE TRIGGER xelpa_session_limpa_sessoes
AFTER INSERT ON xelpa.xelpa_session_dados
FOR EACH STATEMENT EXECUTE FUNCTION xelpa.limpa_sessoes_encerradas_trg();
