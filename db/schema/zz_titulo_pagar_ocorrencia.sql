-- Occurrences of a payable: who may use which type, and what the database itself keeps of the
-- editor's rules for every client of the application role (the owner of the tables, who installs
-- and migrates, is not bound; nor is a delete that follows the payable or the invoice). Loaded
-- after the company policies (zz_seguranca.sql).

-- An occurrence is seen and written through its payable; the invoice of an occurrence that the
-- invoice's due-date rule raised is checked too, but most occurrences have none.
DROP POLICY IF EXISTS empresa_permitida ON xelpa_fin.historico_ocorrencia;
CREATE POLICY empresa_permitida ON xelpa_fin.historico_ocorrencia USING (
  EXISTS (SELECT 1 FROM xelpa_fin.titulo_pagar p
           WHERE p.sequencial_titulo_pagar = historico_ocorrencia.sequencial_titulo_pagar)
  AND (historico_ocorrencia.sequencial_nota_entrada IS NULL
       OR EXISTS (SELECT 1 FROM xelpa_mat.nota_entrada n
                   WHERE n.sequencial_nota_entrada = historico_ocorrencia.sequencial_nota_entrada)));

-- The users of an occurrence type: a type with rows here is for the users listed only; a type
-- without rows is for every user.
CREATE TABLE IF NOT EXISTS xelpa_fin.ocorrencia_pagar_usuario (
  id_ocorrencia_pagar numeric(12) NOT NULL REFERENCES xelpa_fin.ocorrencia_pagar ON DELETE CASCADE,
  username            varchar(30) NOT NULL,
  PRIMARY KEY (id_ocorrencia_pagar, username)
);
GRANT SELECT ON xelpa_fin.ocorrencia_pagar_usuario TO xelpa_user;

CREATE INDEX IF NOT EXISTS ocorrencia_logistica_historico
  ON xelpa_fin.ocorrencia_logistica (id_historico_ocorrencia);

CREATE SCHEMA IF NOT EXISTS xelpa_fin_pkg_ocorrencia_pagar;
GRANT USAGE ON SCHEMA xelpa_fin_pkg_ocorrencia_pagar TO xelpa_user;

-- 1 when the session's login user may use the type, else 0.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_ocorrencia_pagar.permissao_usuario(p_id_ocorrencia_pagar numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM xelpa_fin.ocorrencia_pagar_usuario u
                                WHERE u.id_ocorrencia_pagar = p_id_ocorrencia_pagar)
                OR EXISTS (SELECT 1 FROM xelpa_fin.ocorrencia_pagar_usuario u
                            WHERE u.id_ocorrencia_pagar = p_id_ocorrencia_pagar
                              AND upper(u.username) = upper(session_user)) THEN 1 ELSE 0 END
$$;
GRANT EXECUTE ON FUNCTION xelpa_fin_pkg_ocorrencia_pagar.permissao_usuario(numeric) TO xelpa_user;

-- The rights and the order of undoing that the editor checks, checked again on every write.
CREATE OR REPLACE FUNCTION xelpa_fin.verifica_historico_ocorrencia()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  v_tipo   xelpa_fin.ocorrencia_pagar%ROWTYPE;
  v_linha  xelpa_fin.historico_ocorrencia%ROWTYPE;
  v_ultima timestamp;
BEGIN
  IF pg_has_role(current_user, (SELECT c.relowner FROM pg_class c WHERE c.oid = TG_RELID), 'MEMBER')
     OR pg_trigger_depth() > 1 THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  v_linha := CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  SELECT * INTO v_tipo FROM xelpa_fin.ocorrencia_pagar o WHERE o.id_ocorrencia_pagar = v_linha.id_ocorrencia_pagar;
  IF TG_OP = 'DELETE' AND NOT EXISTS (SELECT 1 FROM xelpa_rh.funcionario f
                                       WHERE f.username = upper(session_user)
                                         AND f.permite_excluir_ocorrencia = 1) THEN
    RAISE EXCEPTION 'Usuário não possui permissão para excluir a Ocorrência !';
  END IF;
  IF xelpa_fin_pkg_ocorrencia_pagar.permissao_usuario(v_linha.id_ocorrencia_pagar) = 0 THEN
    RAISE EXCEPTION 'Operação não permitida! Usuário: "%", não tem permissão na Ocorrência à pagar.  Por favor, verifique!',
      upper(session_user);
  END IF;
  IF TG_OP <> 'DELETE' THEN
    RETURN NEW;
  END IF;
  IF EXISTS (SELECT 1 FROM xelpa_fin.ocorrencia_logistica l WHERE l.id_historico_ocorrencia = OLD.id_historico_ocorrencia) THEN
    RAISE EXCEPTION 'Operação não permitida! A Ocorrência pertence a Ocorrência de Logística. Por favor, efetue a exclusão pela tela de Ocorrência de Logística.';
  END IF;
  IF OLD.sequencial_nota_entrada IS NOT NULL AND OLD.origem = 'A' AND OLD.observacao LIKE '(CVF)%' THEN
    RAISE EXCEPTION 'Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de Vencimento em dias Fixo. Por favor verifique.';
  END IF;
  IF v_tipo.atualiza_titulo = 1 THEN
    SELECT max(h.data_criacao) INTO v_ultima
      FROM xelpa_fin.historico_ocorrencia h
      JOIN xelpa_fin.ocorrencia_pagar o ON o.id_ocorrencia_pagar = h.id_ocorrencia_pagar
     WHERE h.sequencial_titulo_pagar = OLD.sequencial_titulo_pagar AND o.atualiza_titulo = 1;
    IF v_ultima IS DISTINCT FROM OLD.data_criacao THEN
      RAISE EXCEPTION 'Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo devem ser excluídas de acordo com a ordem de criação das mesmas, a última criada deverá ser a primeira a ser excluída.';
    END IF;
  END IF;
  RETURN OLD;
END;
$$;

DROP TRIGGER IF EXISTS historico_ocorrencia_verifica ON xelpa_fin.historico_ocorrencia;
CREATE TRIGGER historico_ocorrencia_verifica BEFORE INSERT OR DELETE ON xelpa_fin.historico_ocorrencia
  FOR EACH ROW EXECUTE FUNCTION xelpa_fin.verifica_historico_ocorrencia();
