-- Oracle catalogue names that statements use without a schema, found through the search path
-- ("$user", public, oracle) ahead of orafce's own objects.

-- DUAL: orafce's dual is a read-only view, but the browse forms run UPDATE DUAL SET DUMMY = DUMMY
-- as a no-op modify statement. This one reads and updates the one row of xelpa.dual.
CREATE VIEW public.dual AS
SELECT dummy FROM xelpa.dual;

-- Database users, compared in upper case.
CREATE VIEW public.all_users AS
SELECT upper(r.rolname)::varchar(63) AS username
  FROM pg_catalog.pg_roles r
 WHERE r.rolcanlogin;

-- Columns of the tables and views the session user may reach, names upper case.
CREATE VIEW public.all_tab_columns AS
SELECT upper(c.table_schema)::varchar(63) AS owner,
       upper(c.table_name)::varchar(63) AS table_name,
       upper(c.column_name)::varchar(63) AS column_name
  FROM information_schema.columns c
 WHERE c.table_schema NOT IN ('pg_catalog', 'information_schema');

GRANT SELECT, UPDATE ON public.dual TO xelpa_user;
REVOKE INSERT, DELETE ON public.dual FROM xelpa_user;
GRANT SELECT ON public.all_users, public.all_tab_columns TO xelpa_user;
REVOKE INSERT, UPDATE, DELETE ON public.all_users, public.all_tab_columns FROM xelpa_user;
