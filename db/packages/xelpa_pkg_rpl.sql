-- Replication mode of the session: writes to payables raised by an invoice run between the two
-- calls. The flag is local to the transaction, so a rolled-back save leaves it off.
CREATE SCHEMA IF NOT EXISTS xelpa_pkg_rpl;
GRANT USAGE ON SCHEMA xelpa_pkg_rpl TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_pkg_rpl.enable_replication_mode()
RETURNS void LANGUAGE sql AS $$ SELECT set_config('xelpa.replicacao', 'S', true) $$;

CREATE OR REPLACE FUNCTION xelpa_pkg_rpl.disable_replication_mode()
RETURNS void LANGUAGE sql AS $$ SELECT set_config('xelpa.replicacao', 'N', true) $$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_pkg_rpl TO xelpa_user;
