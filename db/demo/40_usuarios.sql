-- Demo users: the employee rows, companies and role membership of the login roles xelpa_demo
-- (an ordinary user) and xelpa (the schema owner). The roles themselves, and their passwords,
-- are created by the installation from its settings; membership is granted here only when the
-- role already exists.
INSERT INTO xelpa_rh.funcionario
  (codigo_funcionario, nome, username, id_entidade, cte_permitir_faturar, permite_cliente_dev_romaneio,
   permite_excluir_distrib_fin, alterar_distribuicao, visualizar_titulo_pagar, permite_excluir_ocorrencia,
   modo_emissao_documento_edoc)
VALUES
  (1, 'Usuário Demonstração', 'XELPA_DEMO', 201, 1, 1, 1, 1, 1, 1, NULL),
  (2, 'Administrador do Sistema', 'XELPA', 202, 1, 1, 1, 1, 1, 1, NULL);

-- The demo user works for Toledo, Cascavel and Campo Grande, not for Chapecó.
INSERT INTO xelpa.usuario_empresa (usuario, codigo_empresa) VALUES
  ('XELPA_DEMO', 1),
  ('XELPA_DEMO', 2),
  ('XELPA_DEMO', 3);

DO $$
DECLARE
  v_role text;
BEGIN
  FOREACH v_role IN ARRAY ARRAY['xelpa_demo', 'xelpa'] LOOP
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_role)
       AND NOT pg_has_role(v_role, 'xelpa_user', 'MEMBER') THEN
      -- Membership is the cluster's: a demo loading at the same time into another database may
      -- grant it between the check and the grant.
      BEGIN
        EXECUTE format('GRANT xelpa_user TO %I', v_role);
      EXCEPTION WHEN unique_violation OR duplicate_object THEN
        NULL;
      END;
    END IF;
  END LOOP;
END;
$$;
