-- UID: a stable integer per database user. The login role's oid (session_user, so that
-- SET ROLE does not change it); the same user gives the same number in every database of the
-- cluster.
CREATE OR REPLACE FUNCTION xelpa.uid()
RETURNS integer
LANGUAGE sql STABLE
AS $$ SELECT r.oid::integer FROM pg_catalog.pg_roles r WHERE r.rolname = session_user; $$;
