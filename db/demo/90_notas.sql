-- The demo invoices. Their number is the setting xelpa.demo_notas when the loader gives one
-- (PGOPTIONS='-c xelpa.demo_notas=100000' for a benchmark database), else 400.
DO $$
BEGIN
  PERFORM xelpa_demo.gera_notas(coalesce(nullif(current_setting('xelpa.demo_notas', true), '')::integer, 400));
END;
$$;
