  -- The item's two-digit situation codes (the defaults when it has none).
  CROSS JOIN LATERAL (
       SELECT COALESCE(RIGHT(LPAD(NULLIF(TRIM(I.SITUACAO_TRIBUTARIA_ICMS), ''), 3, '0'), 2), '40') ICMS,
              COALESCE(RIGHT(LPAD(NULLIF(TRIM(I.SITUACAO_TRIBUTARIA_IPI), ''), 3, '0'), 2), '52') IPI,
              COALESCE(RIGHT(LPAD(NULLIF(TRIM(I.SITUACAO_TRIBUTARIA_PIS), ''), 3, '0'), 2), '07') PIS,
              COALESCE(RIGHT(LPAD(NULLIF(TRIM(I.SITUACAO_TRIBUTARIA_COFINS), ''), 3, '0'), 2), '07') COFINS) S
