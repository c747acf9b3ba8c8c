-- One audit row, written with the session's login user and the server's time. The application
-- role may not add audit rows itself (see zz_seguranca.sql): this routine runs with its owner's
-- rights, and a caller cannot choose the user it records (a SET ROLE changes current_user, never
-- session_user). A failing insert is swallowed: the audit never undoes the caller's work; the
-- caller commits the session afterwards.
CREATE OR REPLACE FUNCTION xelpa.grava_log_xelpa(p_form varchar, p_action varchar, p_log varchar)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  INSERT INTO xelpa.log_xelpa (usuario, data, form, action, observacao)
  VALUES (upper(session_user), localtimestamp(0), p_form, p_action, p_log);
EXCEPTION WHEN others THEN
  NULL;
END;
$$;
REVOKE ALL ON FUNCTION xelpa.grava_log_xelpa(varchar, varchar, varchar) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION xelpa.grava_log_xelpa(varchar, varchar, varchar) TO xelpa_user;
