-- The description of a recipient-manifest event code, one table for the register's list, its
-- inbox of received documents and the manifest history: 1/CO confirmation, 2/CC awareness,
-- 3/DO unknown operation, 4/OR operation not performed, X disagreement (CT-e). The cancellation of
-- a disagreement (CX) has a text only where `p_cancelamento` is 1 (the inbox); any other code none.
CREATE OR REPLACE FUNCTION xelpa_nfe.descricao_evento_manifesto(p_evento varchar, p_cancelamento numeric DEFAULT 0)
RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE upper(btrim(p_evento))
           WHEN '1' THEN 'Confirmação da Operação' WHEN 'CO' THEN 'Confirmação da Operação'
           WHEN '2' THEN 'Ciência da Operação' WHEN 'CC' THEN 'Ciência da Operação'
           WHEN '3' THEN 'Desconhecimento' WHEN 'DO' THEN 'Desconhecimento'
           WHEN '4' THEN 'Operação não Realizada' WHEN 'OR' THEN 'Operação não Realizada'
           WHEN 'X' THEN 'Desacordo'
           WHEN 'CX' THEN CASE WHEN p_cancelamento = 1 THEN 'Cancelamento Desacordo' END
         END::varchar;
$$;
GRANT EXECUTE ON FUNCTION xelpa_nfe.descricao_evento_manifesto(varchar, numeric) TO xelpa_user;
