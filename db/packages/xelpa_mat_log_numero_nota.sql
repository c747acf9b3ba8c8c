-- The audit line of an inbound invoice whose number changes, written by the change itself: the old
-- and new numbers are the row's, the user is the session's login user and the date the server's,
-- so no caller composes a line that names a user. Written, as the register always did, only while
-- the installation's switch ativa_log_auditoria reads 0 and the session is not the schema owner's.
-- The first number of an invoice (none before) and the module's own layouts numbering an invoice
-- (USO_INTERNO becoming 'I') change no number a clerk typed, and write none.
CREATE OR REPLACE FUNCTION xelpa_mat.log_numero_nota_entrada()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  IF OLD.nota_entrada IS NULL
     OR (NEW.uso_interno IS NOT DISTINCT FROM 'I' AND OLD.uso_interno IS DISTINCT FROM 'I')
     OR upper(session_user) = 'XELPA'
     OR NOT EXISTS (SELECT 1 FROM xelpa.config_xelpa c WHERE c.ativa_log_auditoria = 0) THEN
    RETURN NULL;
  END IF;
  INSERT INTO xelpa.log_xelpa (usuario, data, form, action, observacao)
  VALUES (upper(session_user), localtimestamp(0), 'F_Nota_Entrada_Detalhe', 'update',
          '(Alteração) Numero Antigo da Nota: ' || OLD.nota_entrada || ' - Numero Novo da Nota: '
          || coalesce(NEW.nota_entrada::text, '') || ' - Usuário: ' || upper(session_user)
          || ' - Data: ' || to_char(localtimestamp(0), 'DD/MM/YYYY'));
  RETURN NULL;
END;
$$;
REVOKE ALL ON FUNCTION xelpa_mat.log_numero_nota_entrada() FROM PUBLIC;

DROP TRIGGER IF EXISTS log_numero_nota_entrada ON xelpa_mat.nota_entrada;
CREATE TRIGGER log_numero_nota_entrada
  AFTER UPDATE OF nota_entrada ON xelpa_mat.nota_entrada
  FOR EACH ROW WHEN (OLD.nota_entrada IS DISTINCT FROM NEW.nota_entrada)
  EXECUTE FUNCTION xelpa_mat.log_numero_nota_entrada();
