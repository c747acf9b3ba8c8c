-- Numbers of the NF-e a company issues itself for an inbound invoice.
--
-- An NF-e number belongs to the issuer's series: each (company, series) draws from its own
-- sequence, xelpa_mat.sq_numero_nfe_<company>_<series>, and xelpa_mat.numeracao_nfe tells
-- which series each kind of own invoice uses ('NE' own entry, 'DS' return, 'NEP' rural
-- producer's entry), so two kinds on the same series share one run of numbers. A sequence is
-- not rolled back: a number drawn by a save that fails stays used, and sessions saving at the
-- same time never draw the same number nor wait for each other.

-- The sequence of a company's series ('002' and '2' are the same series).
CREATE OR REPLACE FUNCTION xelpa_mat.sequencia_numero_nfe(p_codigo_empresa numeric, p_serie varchar)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT format('xelpa_mat.%I', 'sq_numero_nfe_' || p_codigo_empresa::bigint || '_' || btrim(p_serie)::integer);
$$;

-- The next number of an own NF-e of the company: p_tipo_nota 'NE', 'DS' or 'NEP'. Refused when
-- the company's numbering of that kind was never set up.
CREATE OR REPLACE FUNCTION xelpa_mat.gerar_numero_nfe(p_codigo_empresa numeric, p_tipo_nota varchar)
RETURNS numeric
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_serie     varchar;
  v_sequencia regclass;
BEGIN
  SELECT n.serie INTO v_serie
    FROM xelpa_mat.numeracao_nfe n
   WHERE n.codigo_empresa = p_codigo_empresa
     AND n.tipo_nota = upper(btrim(p_tipo_nota));
  IF v_serie IS NOT NULL THEN
    v_sequencia := to_regclass(xelpa_mat.sequencia_numero_nfe(p_codigo_empresa, v_serie));
  END IF;
  IF v_sequencia IS NULL THEN
    RAISE EXCEPTION 'A numeração da NF-e própria (tipo %) não está configurada para a empresa %.',
      coalesce(upper(btrim(p_tipo_nota)), '-'), coalesce(p_codigo_empresa::text, '-');
  END IF;
  RETURN nextval(v_sequencia);
END;
$$;

-- Administration: the series a kind of own NF-e of the company uses, and optionally the last
-- number already issued on that series outside this system. The series' sequence is created
-- when missing; it never moves back, so no number is issued twice.
CREATE OR REPLACE FUNCTION xelpa_mat.define_numeracao_nfe(p_codigo_empresa numeric, p_tipo_nota varchar,
                                                          p_serie varchar, p_ultimo_numero numeric DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_tipo      varchar := upper(btrim(p_tipo_nota));
  v_serie     varchar := btrim(p_serie);
  v_nome      text;
  v_ultimo    bigint;
  v_chamada   boolean;
BEGIN
  IF p_codigo_empresa IS NULL OR p_codigo_empresa <= 0 OR p_codigo_empresa <> trunc(p_codigo_empresa) THEN
    RAISE EXCEPTION 'Empresa inválida para a numeração da NF-e: %.', coalesce(p_codigo_empresa::text, '-');
  END IF;
  IF v_tipo IS NULL OR v_tipo NOT IN ('NE', 'DS', 'NEP') THEN
    RAISE EXCEPTION 'Tipo de NF-e própria inválido: %.', coalesce(p_tipo_nota, '-');
  END IF;
  IF v_serie IS NULL OR v_serie !~ '^[0-9]{1,3}$' THEN
    RAISE EXCEPTION 'Série de NF-e inválida: %.', coalesce(p_serie, '-');
  END IF;
  IF p_ultimo_numero IS NOT NULL
     AND (p_ultimo_numero < 0 OR p_ultimo_numero > 999999999 OR p_ultimo_numero <> trunc(p_ultimo_numero)) THEN
    RAISE EXCEPTION 'Último número de NF-e inválido: %.', p_ultimo_numero;
  END IF;
  v_serie := v_serie::integer::text;
  v_nome := xelpa_mat.sequencia_numero_nfe(p_codigo_empresa, v_serie);

  IF to_regclass(v_nome) IS NULL THEN
    EXECUTE format('CREATE SEQUENCE %s AS bigint MINVALUE 1 MAXVALUE 999999999 NO CYCLE', v_nome);
    EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE %s TO xelpa_user', v_nome);
  END IF;
  IF p_ultimo_numero > 0 THEN
    EXECUTE format('SELECT last_value, is_called FROM %s', v_nome) INTO v_ultimo, v_chamada;
    IF NOT v_chamada THEN
      v_ultimo := v_ultimo - 1;
    END IF;
    IF p_ultimo_numero > v_ultimo THEN
      PERFORM setval(v_nome::regclass, p_ultimo_numero::bigint);
    END IF;
  END IF;

  INSERT INTO xelpa_mat.numeracao_nfe AS n (codigo_empresa, tipo_nota, serie)
  VALUES (p_codigo_empresa, v_tipo, v_serie)
  ON CONFLICT (codigo_empresa, tipo_nota) DO UPDATE SET serie = excluded.serie;
END;
$$;
REVOKE EXECUTE ON FUNCTION xelpa_mat.define_numeracao_nfe(numeric, varchar, varchar, numeric) FROM PUBLIC, xelpa_user;
