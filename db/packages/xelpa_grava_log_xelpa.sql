-- One audit row, written with the server's user and time. A failing insert is swallowed, as the
-- original anonymous block does; the caller commits the session afterwards.
CREATE OR REPLACE FUNCTION xelpa.grava_log_xelpa(p_form varchar, p_action varchar, p_log varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
  INSERT INTO xelpa.log_xelpa (usuario, data, form, action, observacao)
  VALUES (upper(session_user), localtimestamp(0), p_form, p_action, p_log);
EXCEPTION WHEN others THEN
  NULL;
END;
$$;
GRANT EXECUTE ON FUNCTION xelpa.grava_log_xelpa(varchar, varchar, varchar) TO xelpa_user;
