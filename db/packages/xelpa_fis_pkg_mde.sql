-- Stand-in for the document package that talks to the tax authority through the company's
-- document manager: the state of an access key, the recipient-manifest events and the request to
-- fetch a received document's XML again. The document manager is not reached from here: what it
-- would answer is driven by rows (the inbox itself, and the three tables below, which the demo and
-- the tests fill), so every answer is deterministic.
CREATE SCHEMA IF NOT EXISTS xelpa_fis_pkg_mde;
GRANT USAGE ON SCHEMA xelpa_fis_pkg_mde TO xelpa_user;

-- The tax authority's answer per key ("<code>|<situation>"), over what the inbox says of it.
CREATE TABLE IF NOT EXISTS xelpa_fis_pkg_mde.retorno_situacao_chave (
  chave_acesso varchar(44) PRIMARY KEY,
  retorno      varchar NOT NULL
);
GRANT SELECT ON xelpa_fis_pkg_mde.retorno_situacao_chave TO xelpa_user;

-- The reply the tax authority gives to one event of a key, over the stand-in's own rules below.
CREATE TABLE IF NOT EXISTS xelpa_fis_pkg_mde.retorno_manifesto (
  chave_acesso varchar(44) NOT NULL,
  evento       varchar(2)  NOT NULL,
  retorno      varchar     NOT NULL,
  PRIMARY KEY (chave_acesso, evento)
);
GRANT SELECT ON xelpa_fis_pkg_mde.retorno_manifesto TO xelpa_user;

-- The XML the document manager holds of a received document and has not delivered yet: a request
-- to fetch it again stores it.
CREATE TABLE IF NOT EXISTS xelpa_fis_pkg_mde.xml_gerenciador (
  chave       varchar(44) PRIMARY KEY,
  arquivo_xml text NOT NULL
);
GRANT SELECT ON xelpa_fis_pkg_mde.xml_gerenciador TO xelpa_user;

CREATE SEQUENCE IF NOT EXISTS xelpa_nfe.sq_historico_manifesto;
GRANT USAGE, SELECT ON SEQUENCE xelpa_nfe.sq_historico_manifesto TO xelpa_user;

-- The key's state: the row of retorno_situacao_chave; else cancelled when the company's inbox holds
-- the key as cancelled; else authorised.
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_mde.fn_situacao_chave(pn_cod_empresa varchar, pv_tipo_consulta varchar,
                                                               pv_chave varchar)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT r.retorno FROM xelpa_fis_pkg_mde.retorno_situacao_chave r
                    WHERE r.chave_acesso = pv_chave),
                  (SELECT '101|CANCELADA' FROM xelpa_fis.mde_consultaretorno m
                    WHERE m.chave = pv_chave AND m.codigo_empresa::varchar = pn_cod_empresa
                      AND upper(m.situacao_nfe) = 'CANCELADA' LIMIT 1),
                  '100|AUTORIZADA')
$$;

-- Sends one manifest event of the key and records it, with the reply, in
-- xelpa_nfe.historico_manifesto. The event recorded is the type sent for an NF-e (1 confirmation,
-- 2 awareness, 3 unknown operation, 4 not performed) and, for a CT-e, X (1: disagreement) or CX
-- (2: its cancellation). The reply, fields separated by the company's delimiter: a row of
-- retorno_manifesto; else a rejection for a key cancelled at the tax authority, for an event 4 or X
-- whose justification is shorter than 15 characters, a duplicate for an event already authorised
-- for the key; else authorised, and then the document manager counts the awareness as confirmed on
-- the company's inbox row.
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_mde.manifesto_mde_individual(pv_manifesto_tipo varchar,
    pv_tipo_consulta varchar, pv_chave varchar, pv_codigo_empresa numeric, pv_justificativa varchar)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v_id      bigint;
  v_d       varchar;
  v_evento  varchar(2);
  v_retorno varchar;
BEGIN
  IF COALESCE(pv_chave, '') = '' THEN
    RAISE EXCEPTION 'Chave de acesso não informada';
  END IF;
  v_d := COALESCE((SELECT NULLIF(p.edoc_delimitador, '') FROM xelpa_nfe.parametros p
                    WHERE p.codigo_empresa = pv_codigo_empresa), '|');
  v_evento := CASE WHEN upper(pv_tipo_consulta) = 'CTE'
                   THEN CASE pv_manifesto_tipo WHEN '1' THEN 'X' WHEN '2' THEN 'CX' ELSE pv_manifesto_tipo END
                   ELSE pv_manifesto_tipo END;
  v_retorno := (SELECT r.retorno FROM xelpa_fis_pkg_mde.retorno_manifesto r
                 WHERE r.chave_acesso = pv_chave AND r.evento = v_evento);
  IF v_retorno IS NULL THEN
    v_retorno := CASE
      WHEN xelpa_fis_pkg_mde.fn_situacao_chave(pv_codigo_empresa::varchar, pv_tipo_consulta, pv_chave)
             LIKE '%CANCELADA%'
        THEN '650' || v_d || 'Rejeicao: Evento para documento cancelado' || v_d || 'REJEITADA'
      WHEN v_evento IN ('4', 'X') AND length(btrim(COALESCE(pv_justificativa, ''))) < 15
        THEN '215' || v_d || 'Rejeicao: Justificativa com menos de 15 caracteres' || v_d || 'REJEITADA'
      WHEN EXISTS (SELECT 1 FROM xelpa_nfe.historico_manifesto h
                    WHERE h.chave_acesso = pv_chave AND h.evento = v_evento
                      AND h.webservice_retorno LIKE '%AUTORIZADA' || v_d || '%')
        THEN '573' || v_d || 'Duplicidade de evento'
      ELSE '135' || v_d || 'Evento registrado e vinculado ao documento' || v_d || 'AUTORIZADA' || v_d
    END;
  END IF;
  -- Rows written with keys of their own (the demo, the tests) are never met again.
  v_id := greatest(nextval('xelpa_nfe.sq_historico_manifesto'),
                   (SELECT coalesce(max(h.id_historico_manifesto), 0)::bigint + 1 FROM xelpa_nfe.historico_manifesto h));
  INSERT INTO xelpa_nfe.historico_manifesto (id_historico_manifesto, chave_acesso, evento, data_evento,
                                             usuario, justificativa, webservice_retorno)
  VALUES (v_id, pv_chave, v_evento, localtimestamp(0), upper(session_user), NULLIF(pv_justificativa, ''),
          v_retorno);
  IF v_retorno LIKE '%AUTORIZADA' || v_d || '%' THEN
    UPDATE xelpa_fis.mde_consultaretorno m SET cienciaoperacao_confirmada = 1
     WHERE m.chave = pv_chave AND m.codigo_empresa = pv_codigo_empresa
       AND m.cienciaoperacao_confirmada IS DISTINCT FROM 1;
  END IF;
END $$;

-- Asks the document manager for the received document's XML again: when it holds the XML, the
-- XML is stored for the key and the company's inbox row says it is downloaded; else nothing changes.
CREATE OR REPLACE FUNCTION xelpa_fis_pkg_mde.pr_exporta_xml(pn_codigo_empresa numeric, pv_tipo_consulta varchar,
    pv_dhemi varchar, pv_nnf varchar, pv_chave varchar, pv_nsu varchar, pv_handle varchar)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF COALESCE(pv_chave, '') = '' THEN
    RAISE EXCEPTION 'Chave de acesso não informada';
  END IF;
  INSERT INTO xelpa_fis.mde_xmlnfe (chave, arquivo_xml)
  SELECT g.chave, g.arquivo_xml FROM xelpa_fis_pkg_mde.xml_gerenciador g WHERE g.chave = pv_chave
  ON CONFLICT (chave) DO UPDATE SET arquivo_xml = EXCLUDED.arquivo_xml;
  IF FOUND THEN
    UPDATE xelpa_fis.mde_consultaretorno m SET xml_download = 'S'
     WHERE m.chave = pv_chave AND m.codigo_empresa = pn_codigo_empresa;
  END IF;
END $$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_fis_pkg_mde TO xelpa_user;
