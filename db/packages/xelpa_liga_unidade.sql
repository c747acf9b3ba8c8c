-- Links this database to another unit's database for the traceability export: the foreign server
-- named after the link, one login for every local user, and the unit's slaughter, purchase, farm,
-- city and company tables as foreign tables in schemas "<link>_xelpa_pec", "<link>_xelpa_fin",
-- "<link>_xelpa_fis" and "<link>_xelpa_ven". The link name is the one stored in XELPA.UNIDADE.DBLINK
-- and must be a plain lower-case identifier. Run by the installation (a superuser); running it
-- again replaces the link.
CREATE EXTENSION IF NOT EXISTS postgres_fdw;

CREATE OR REPLACE FUNCTION xelpa.liga_unidade(p_ligacao text, p_host text, p_porta text, p_banco text,
                                              p_usuario text, p_senha text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  s text;
BEGIN
  IF p_ligacao IS NULL OR p_ligacao !~ '^[a-z][a-z0-9_]{0,30}$' OR p_ligacao = 'master' THEN
    RAISE EXCEPTION 'Nome de ligação inválido: %', p_ligacao;
  END IF;
  FOREACH s IN ARRAY ARRAY['xelpa_pec', 'xelpa_fin', 'xelpa_fis', 'xelpa_ven'] LOOP
    EXECUTE format('DROP SCHEMA IF EXISTS %I CASCADE', p_ligacao || '_' || s);
  END LOOP;
  EXECUTE format('DROP SERVER IF EXISTS %I CASCADE', p_ligacao);
  EXECUTE format('CREATE SERVER %I FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host %L, port %L, dbname %L)',
                 p_ligacao, p_host, p_porta, p_banco);
  EXECUTE format('CREATE USER MAPPING FOR PUBLIC SERVER %I OPTIONS (user %L, password %L)',
                 p_ligacao, p_usuario, p_senha);
  FOREACH s IN ARRAY ARRAY['xelpa_pec', 'xelpa_fin', 'xelpa_fis', 'xelpa_ven'] LOOP
    EXECUTE format('CREATE SCHEMA %I', p_ligacao || '_' || s);
  END LOOP;
  EXECUTE format('IMPORT FOREIGN SCHEMA xelpa_pec LIMIT TO (registro_abate, carcaca_pesagem, qualidade_carcaca, '
                 'lote_abate, ordem_compra_gado, propriedade_rural, recebimento_gado, nota_fiscal_produtor, gta, '
                 'grupo_especie) FROM SERVER %I INTO %I', p_ligacao, p_ligacao || '_xelpa_pec');
  EXECUTE format('IMPORT FOREIGN SCHEMA xelpa_fin LIMIT TO (cep, cidade) FROM SERVER %I INTO %I',
                 p_ligacao, p_ligacao || '_xelpa_fin');
  EXECUTE format('IMPORT FOREIGN SCHEMA xelpa_fis LIMIT TO (empresa) FROM SERVER %I INTO %I',
                 p_ligacao, p_ligacao || '_xelpa_fis');
  EXECUTE format('IMPORT FOREIGN SCHEMA xelpa_ven LIMIT TO (entidade) FROM SERVER %I INTO %I',
                 p_ligacao, p_ligacao || '_xelpa_ven');
  FOREACH s IN ARRAY ARRAY['xelpa_pec', 'xelpa_fin', 'xelpa_fis', 'xelpa_ven'] LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO xelpa_user', p_ligacao || '_' || s);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO xelpa_user', p_ligacao || '_' || s);
  END LOOP;
END $$;
REVOKE ALL ON FUNCTION xelpa.liga_unidade(text, text, text, text, text, text) FROM PUBLIC;
