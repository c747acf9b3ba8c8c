-- A state registration completed for its state: the digits left-padded with zeros to the length
-- the state gives its registrations ("ISENTO" stays as it is). A rural producer's registration
-- (person type "P") keeps the letter "P" that São Paulo puts before its twelve digits. Null (or a
-- text without digits) gives Null; a state without a known length keeps the digits as they are.
CREATE OR REPLACE FUNCTION xelpa.completar_ie(p_ie varchar, p_uf varchar, p_tipo varchar)
RETURNS varchar
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
  v_digitos varchar := xelpa.so_numero(p_ie);
  v_uf      varchar := upper(trim(p_uf));
  v_tamanho integer;
BEGIN
  IF upper(trim(p_ie)) = 'ISENTO' THEN
    RETURN 'ISENTO';
  END IF;
  IF v_digitos IS NULL THEN
    RETURN NULL;
  END IF;
  v_tamanho := CASE v_uf
    WHEN 'AC' THEN 13 WHEN 'AL' THEN 9 WHEN 'AP' THEN 9 WHEN 'AM' THEN 9 WHEN 'BA' THEN 9
    WHEN 'CE' THEN 9 WHEN 'DF' THEN 13 WHEN 'ES' THEN 9 WHEN 'GO' THEN 9 WHEN 'MA' THEN 9
    WHEN 'MT' THEN 11 WHEN 'MS' THEN 9 WHEN 'MG' THEN 13 WHEN 'PA' THEN 9 WHEN 'PB' THEN 9
    WHEN 'PR' THEN 10 WHEN 'PE' THEN 9 WHEN 'PI' THEN 9 WHEN 'RJ' THEN 8 WHEN 'RN' THEN 9
    WHEN 'RS' THEN 10 WHEN 'RO' THEN 14 WHEN 'RR' THEN 9 WHEN 'SC' THEN 9 WHEN 'SP' THEN 12
    WHEN 'SE' THEN 9 WHEN 'TO' THEN 9 END;
  IF v_tamanho IS NOT NULL AND length(v_digitos) < v_tamanho THEN
    v_digitos := lpad(v_digitos, v_tamanho, '0');
  END IF;
  IF upper(trim(p_tipo)) = 'P' AND v_uf = 'SP' AND upper(trim(p_ie)) LIKE 'P%' THEN
    RETURN 'P' || v_digitos;
  END IF;
  RETURN v_digitos;
END;
$$;

GRANT EXECUTE ON FUNCTION xelpa.completar_ie(varchar, varchar, varchar) TO xelpa_user;
