-- Stand-in for the document package that talks to the document manager: the state of an access
-- key at the tax authority and the recording of a recipient-manifest request. The document manager
-- is not reached from here: the answers it gave are rows of retorno_situacao_chave, and a request
-- is recorded in xelpa_nfe.historico_manifesto for the console that sends it.
CREATE SCHEMA IF NOT EXISTS xelpa_fis_pkg_mde;
GRANT USAGE ON SCHEMA xelpa_fis_pkg_mde TO xelpa_user;

-- The tax authority's answer per key ("<code>|<situation>"); a key without a row is authorised.
CREATE TABLE IF NOT EXISTS xelpa_fis_pkg_mde.retorno_situacao_chave (
  chave_acesso varchar(44) PRIMARY KEY,
  retorno      varchar NOT NULL
);
GRANT SELECT ON xelpa_fis_pkg_mde.retorno_situacao_chave TO xelpa_user;

CREATE SEQUENCE IF NOT EXISTS xelpa_nfe.sq_historico_manifesto;
GRANT USAGE, SELECT ON SEQUENCE xelpa_nfe.sq_historico_manifesto TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_fis_pkg_mde.fn_situacao_chave(pn_cod_empresa varchar, pv_tipo_consulta varchar,
                                                               pv_chave varchar)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT r.retorno FROM xelpa_fis_pkg_mde.retorno_situacao_chave r
                    WHERE r.chave_acesso = pv_chave), '100|AUTORIZADA')
$$;

-- Records one manifest event of the key (1 confirmation of the operation); an event already
-- recorded for the key is not recorded again.
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_mde.manifesto_mde_individual(pv_manifesto_tipo varchar,
    pv_tipo_consulta varchar, pv_chave varchar, pv_codigo_empresa numeric, pv_justificativa varchar)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v_id bigint;
BEGIN
  IF COALESCE(pv_chave, '') = '' THEN
    RAISE EXCEPTION 'Chave de acesso não informada';
  END IF;
  IF EXISTS (SELECT 1 FROM xelpa_nfe.historico_manifesto h
              WHERE h.chave_acesso = pv_chave AND h.evento = pv_manifesto_tipo) THEN
    RETURN;
  END IF;
  -- Rows written before the sequence existed keep their keys.
  v_id := greatest(nextval('xelpa_nfe.sq_historico_manifesto'),
                   (SELECT coalesce(max(h.id_historico_manifesto), 0)::bigint + 1 FROM xelpa_nfe.historico_manifesto h));
  PERFORM setval('xelpa_nfe.sq_historico_manifesto'::regclass, v_id);
  INSERT INTO xelpa_nfe.historico_manifesto (id_historico_manifesto, chave_acesso, evento, data_evento,
                                             usuario, justificativa, webservice_retorno)
  VALUES (v_id, pv_chave, pv_manifesto_tipo, localtimestamp(0),
          upper(session_user), NULLIF(pv_justificativa, ''), 'PENDENTE');
END $$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_fis_pkg_mde TO xelpa_user;
