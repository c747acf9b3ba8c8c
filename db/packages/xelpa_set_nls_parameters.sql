-- The session's national formats, for connections the application opens itself.
-- Dates are read day first and written ISO; the numeric and monetary locale is Brazilian, so
-- that to_char's G, D and L masks give "1.234,56" and "R$". A server without a pt_BR locale
-- keeps its own numeric locale (the first name the server knows wins).
CREATE OR REPLACE FUNCTION xelpa.set_nls_parameters()
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_locale text;
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
  FOREACH v_locale IN ARRAY ARRAY['pt_BR.UTF-8', 'pt_BR.utf8', 'pt_BR'] LOOP
    BEGIN
      PERFORM set_config('lc_numeric', v_locale, false);
      PERFORM set_config('lc_monetary', v_locale, false);
      RETURN;
    EXCEPTION WHEN invalid_parameter_value THEN
      NULL; -- locale not installed on the server: try the next spelling
    END;
  END LOOP;
END;
$$;
