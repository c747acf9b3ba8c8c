-- p_valor / p_divisor rounded to p_casas decimals, halves to the even neighbour: 0.125 -> 0.12,
-- 0.135 -> 0.14, -2.5 -> -2 at 0 decimals; a negative count rounds to tens, hundreds, ... The
-- quotient is exact and rounded once (PostgreSQL's `/` keeps about 16 significant digits, which a
-- second rounding to cents could move onto a half), so an apportionment `value x share / total`
-- passes the total as p_divisor. This is the rule of every apportionment and the client's
-- RoundingMode::HalfEven; PostgreSQL's own round(numeric), halves away from zero, stays for the
-- roundings that are the database's. Null in, Null out; a zero divisor raises.
CREATE OR REPLACE FUNCTION xelpa.arredonda_par(p_valor numeric, p_casas integer, p_divisor numeric DEFAULT 1)
RETURNS numeric
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
  n numeric := p_valor;
  d numeric := p_divisor;
  q numeric;
  resto numeric;
BEGIN
  IF p_valor IS NULL OR p_casas IS NULL OR p_divisor IS NULL THEN
    RETURN NULL;
  END IF;
  -- Whole units of the last place kept: n / d.
  IF p_casas >= 0 THEN
    n := n * power(10::numeric, p_casas);
  ELSE
    d := d * power(10::numeric, -p_casas);
  END IF;
  q := div(n, d); -- exact, toward zero
  resto := abs(2 * (n - q * d));
  IF resto > abs(d) OR (resto = abs(d) AND mod(q, 2) <> 0) THEN
    q := q + sign(n) * sign(d);
  END IF;
  IF p_casas >= 0 THEN
    -- The divisor's own scale keeps every decimal of the division.
    RETURN round(q / round(power(10::numeric, p_casas), p_casas), p_casas);
  END IF;
  RETURN round(q * power(10::numeric, -p_casas));
END;
$$;
GRANT EXECUTE ON FUNCTION xelpa.arredonda_par(numeric, integer, numeric) TO xelpa_user;
