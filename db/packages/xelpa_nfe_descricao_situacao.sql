-- State texts shown in the lists.
--
-- With one argument, or with any p_tipo but 'NE' (the callers pass 'NF'): the state of an own
-- electronic document (XELPA_NFE.NOTA_FISCAL.SITUACAO). With p_tipo 'NE': the state of an
-- inbound invoice (XELPA_MAT.NOTA_ENTRADA.SITUACAO), where a state the register does not know
-- reads as closed. Null gives Null. Plain expressions, so the planner inlines them into the
-- list query.
CREATE OR REPLACE FUNCTION xelpa_nfe.descricao_situacao(p_situacao varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT (CASE
            WHEN p_situacao IS NULL THEN NULL
            WHEN upper(btrim(p_situacao)) = 'D' THEN 'EM DIGITAÇÃO'
            WHEN upper(btrim(p_situacao)) = 'P' THEN 'EM PROCESSAMENTO'
            WHEN upper(btrim(p_situacao)) = 'A' THEN 'AUTORIZADA'
            WHEN upper(btrim(p_situacao)) = 'G' THEN 'DENEGADA'
            WHEN upper(btrim(p_situacao)) = 'C' THEN 'CANCELADA'
            WHEN upper(btrim(p_situacao)) = 'E' THEN 'ENCERRADA'
            ELSE 'DESCONHECIDA'
          END)::varchar;
$$;

CREATE OR REPLACE FUNCTION xelpa_nfe.descricao_situacao(p_situacao varchar, p_tipo varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT (CASE
            WHEN p_situacao IS NULL THEN NULL
            WHEN upper(btrim(p_tipo)) IS DISTINCT FROM 'NE' THEN xelpa_nfe.descricao_situacao(p_situacao)
            WHEN upper(btrim(p_situacao)) = 'A' THEN 'ABERTA'
            WHEN upper(btrim(p_situacao)) = 'D' THEN 'DIVERGÊNCIAS'
            WHEN upper(btrim(p_situacao)) = 'V' THEN 'ADVERTÊNCIAS'
            WHEN upper(btrim(p_situacao)) = 'O' THEN 'AG. ANÁLISE'
            WHEN upper(btrim(p_situacao)) = 'L' THEN 'ANALISADO'
            WHEN upper(btrim(p_situacao)) = 'C' THEN 'CANCELADA'
            WHEN upper(btrim(p_situacao)) = 'R' THEN 'DENEGADA'
            ELSE 'FECHADA'
          END)::varchar;
$$;
